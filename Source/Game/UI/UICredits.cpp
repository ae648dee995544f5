#include "Game/UI/UICredits.h"

#include "Game/UI/UIHelpers.h"

UICredits::Travel UICredits::Measure(int width, int height, glm::vec2 anchor, glm::vec2 extra)
{
    // In floating point: a tall image has a width-to-height ratio below 1.
    float imageHeight = UI::kScreenHeight;
    if (width > 0 && height > 0)
    {
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        imageHeight = UI::kScreenWidth / aspect;
    }
    const float startY = anchor.y - imageHeight / 2.0f;
    return {imageHeight, startY, startY + imageHeight + extra.y};
}

std::optional<float> UICredits::Clock::Step(float dt)
{
    if (!running)
        return std::nullopt;
    if (timer <= 0.0f)
    {
        // A scroll started with no time (SetDuration(0)) ends here; left
        // running it would never report finished.
        running = false;
        return std::nullopt;
    }
    const float progress = duration == 0.0f ? 0.0f : 1.0f - timer / duration;
    timer -= dt;
    if (timer <= 0.0f)
        running = false;
    return progress;
}
