/*
 * Plays four pictures in turn and then goes to the main menu. A timeline counts through segments
 * in groups of four: fade-in, hold, fade-out and gap. Its callback decides which picture is
 * visible, while Update sets the alpha during the fades. A press jumps the timeline ahead to a
 * hold, or leaves once the last picture is fully up.
 */
#include "Game/Scenes/IntroScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/InputManager.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Game/Scenes/MenuParts.h"
#include "Game/Scenes/ScenesContent.h"
#include "Game/UI/UIHelpers.h"

#include <string>

namespace
{
// The normalised flag says which units size and position are in: pixels or normalised screen
// units.
struct Picture
{
    const char* texture;
    glm::vec2 size;
    glm::vec2 position;
    bool normalised;
};
constexpr std::array<Picture, IntroScene::kPictures> kPictureLayout = {{
    {"Collegium", {400.0f, 96.0f}, {320.0f, 180.0f}, false},
    {"SoundKit", {304.5f, 270.0f}, {320.0f, 180.0f}, false},
    {"QRT", {1.0f, 1.0f}, {0.0f, 0.0f}, true},
    {"Controls", {400.0f, 277.0f}, {320.0f, 180.0f}, false},
}};

// Segment 4k is picture k's fade-in, 4k + 1 its hold, 4k + 2 its fade-out.
int PictureOf(int segment)
{
    // Segment 6 gives picture 1 and segment 7, a gap, gives -1. The test for negative segments
    // matters because -1 / 4 is 0 in C++, which would name the first picture.
    return segment >= 0 && segment % 4 != 3 ? segment / 4 : -1;
}
} // namespace

IntroScene::IntroScene() : m_skeleton(this, world, "UIContext")
{
    m_skeleton.SkipEnter();
    X::Space& s = world;
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(ScenesContent::kIntroPackage);

    FrontEnd::BuildBackground(s, s.CreateEntity(), ScenesContent::kIntroPackage);

    for (int i = 0; i < kPictures; ++i)
    {
        const Picture& picture = kPictureLayout[static_cast<size_t>(i)];
        const X::Entity entity = s.CreateEntity();
        UI::CreateSprite(s, entity, picture.texture, textures, picture.texture, picture.size, picture.position,
                         picture.normalised);
        m_pictures[static_cast<size_t>(i)] = entity;
        UI::SetVisible(s, entity, false);
        SetAlpha(i, 0.0f);
    }

    // Created after the pictures because the callback indexes m_pictures. In a gap PictureOf
    // returns -1, which matches no index, so all of them are hidden.
    m_timeline = std::make_shared<SimpleTimeline>(std::vector<float>(kSegments.begin(), kSegments.end()),
                                                  [this](int segment)
                                                  {
                                                      const int shown = PictureOf(segment);
                                                      for (int i = 0; i < kPictures; ++i)
                                                          UI::SetVisible(world, m_pictures[static_cast<size_t>(i)],
                                                                         i == shown);
                                                  });
    Audio::StartMenuMusic();
}

void IntroScene::SetAlpha(int picture, float alpha)
{
    world.GetComponent<CUniformsForward>(m_pictures[static_cast<size_t>(picture)]).colour = {1.0f, 1.0f, 1.0f, alpha};
}

void IntroScene::HandleInput(const Input::MappedInput& input)
{
    // Lets one skip through per frame: further calls before the next Update are ignored, so one
    // press cannot jump two pictures.
    if (m_skippedThisFrame)
        return;
    // Mouse buttons are asked for directly; without an input manager only the mapped actions can
    // skip.
    Input::InputManager* manager = Input::InputManager::Get();
    const bool clicked =
        manager != nullptr && (manager->IsMouseButtonPressed(kLeftMouse) || manager->IsMouseButtonPressed(kRightMouse));
    if (clicked || input.HasAction("ACTION_Accept") || input.HasAction("ACTION_Back") ||
        input.HasAction("ACTION_Start"))
    {
        m_skippedThisFrame = true;
        Skip();
    }
}

void IntroScene::Skip()
{
    const int segment = m_timeline->GetCurrent();
    if (m_timeline->IsFinished() || segment > 12)
    {
        Leave();
        return;
    }
    // Up to picture B's gap goes to B's hold, and so on for C and D.
    const int next = segment <= 4 ? 1 : segment <= 8 ? 2 : 3;
    // Lands on a hold, segment 4k + 1. From 4, picture 1's fade-in, it goes to 5 and only
    // completes that picture; from 5 it goes on to 9.
    m_timeline->Reset(4 * next + 1);
    // The jump passes over the fade-in that would have raised the alpha, and Update leaves alpha
    // alone during a hold.
    SetAlpha(next, 1.0f);
}

void IntroScene::Leave()
{
    // Update calls this for as long as the timeline reports a negative segment, and a press can
    // call it too. The check keeps the leave from being started again each time.
    if (m_skeleton.IsLeaving())
        return;
    m_skeleton.Leave(&GameMainMenuScene::ReplaceAllWithNew);
}

void IntroScene::Update(float dt)
{
    m_skippedThisFrame = false;
    const int segment = m_timeline->Update(dt);
    const float progress = m_timeline->GetProgress();
    const int picture = PictureOf(segment);
    // The fade-out runs the same curve backwards: a quarter of the way in, its alpha is
    // Ease(0.75).
    if (picture >= 0 && segment % 4 == 0)
        SetAlpha(picture, Ease(progress));
    else if (picture >= 0 && segment % 4 == 2)
        SetAlpha(picture, Ease(1.0f - progress));
    else if (segment < 0)
        Leave();
    // Comes last so that a leave requested above is already known to the skeleton, and so that no
    // member is used after the step.
    m_skeleton.Step(dt);
}
