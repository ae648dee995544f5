/*
 * Steps a sprite clip through its frames and turns the shown one into texture coordinates.
 * StepFrames moves currentFrame, UpdateShownFrame derives shownFrame from it, and
 * GetCellCoordinates works from shownFrame. A newly loaded clip therefore keeps its own shownFrame
 * until the next update.
 */
#include "Engine/Source/Core/CAnimation.h"

#include "Engine/Source/Core/AnimationLibrary.h"

#include <string>

bool CAnimation::HasPlayableClip() const
{
    return frameCount >= 1 && frameCount <= kMaxFrames && currentFrame >= 0 && currentFrame < frameCount;
}

void CAnimation::StepFrames(float dt)
{
    if (paused || !HasPlayableClip())
        return;

    // With a 50 ms frame and a dt of 0.02 the timer stands near 0, 20, 40 and 60 ms at successive
    // steps, so the fourth step advances.
    const int64_t elapsedMs = static_cast<int64_t>(frameTimer * 1000.0f);
    if (elapsedMs > frameDurationsMs[currentFrame])
    {
        if (currentFrame == frameCount - 1 && !loop)
        {
            if (finished)
                return;
            // Set before the callback, so a clip loaded there brings its own cleared flag and is
            // not marked finished afterwards.
            finished = true;
            if (onFinished)
            {
                // The callback often loads the next clip into this component,
                // which replaces `onFinished` while it runs; call a copy.
                std::function<void(CAnimation&)> callback = onFinished;
                callback(*this);
                UpdateShownFrame();
            }
            return;
        }
        currentFrame = (currentFrame + 1) % frameCount;
        frameTimer = 0.0f;
    }
    else
    {
        frameTimer += dt;
    }
    UpdateShownFrame();
}

void CAnimation::UpdateShownFrame()
{
    if (!HasPlayableClip())
        return;
    // With startFrame 8 and frameCount 4, currentFrame 1 shows cell 9 forwards and cell 10
    // reversed.
    shownFrame = reversed ? startFrame + frameCount - 1 - currentFrame : startFrame + currentFrame;
}

void CAnimation::LoadPreset(std::string_view name)
{
    *this = AnimationLibrary::Get(AnimationKey{std::string(name), textureIndex});
}

bool CAnimation::GetCellCoordinates(CellCoordinates& out) const
{
    if (!IsValidGrid(columns, rows))
        return false;
    const float columnStep = 1.0f / static_cast<float>(columns);
    const float rowStep = 1.0f / static_cast<float>(rows);
    out.scale = {frameScale.x * columnStep, frameScale.y * rowStep};
    // In a grid of 4 columns and 2 rows, cell 6 is column 2 of row 1, which gives an offset of
    // (0.5, 0.5) when cellOffset is zero.
    out.offset = {(static_cast<float>(shownFrame % columns) + cellOffset.x) * columnStep,
                  (static_cast<float>(shownFrame / columns) + cellOffset.y) * rowStep};
    return true;
}
