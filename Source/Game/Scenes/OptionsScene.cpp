/*
 * Runs the options screen on one focus context. The constructor builds labels, sliders and
 * pointer, links them into a vertical ring and then activates the root. HandleInput turns actions
 * into navigation on that context, which calls back into the lambdas set here: a gained focus
 * moves the pointer, and an accepted arrow or a sideways press on a volume row ends in Step, which
 * moves the slider and writes its value to the audio parameter.
 */
#include "Game/Scenes/OptionsScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Renderer/Window.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Game/Scenes/MenuParts.h"
#include "Game/Scenes/ScenesContent.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPrompt.h"
#include "Game/UI/UISlider.h"
#include "Game/UI/UIVirtualCursor.h"

#include <cmath>
#include <string>

// A row's index here is also its index in m_labels, m_sliders and the ups and downs of the focus
// ring, so a new row needs all of them extended. The heights fall by 0.18 a row, in the order the
// ring runs.
const std::array<OptionsScene::VolumeRow, 3> OptionsScene::kVolumeRows = {{
    {"MASTER", "Master", "SliderMaster", Audio::kMasterVolumeParameter, 0.28f},
    {"MUSIC", "Music", "SliderMusic", Audio::kMusicVolumeParameter, 0.1f},
    {"SFX", "Sfx", "SliderSfx", Audio::kSfxVolumeParameter, -0.08f},
}};

namespace
{
// Half extents, as CUICollider takes them: the box is 210 by 16 units.
constexpr glm::vec2 kEntryHitSize{105.0f, 8.0f};
constexpr glm::vec2 kLabelScale{0.12f, 0.08f}; // normalised
constexpr float kLabelX = -0.55f;              // signed
constexpr float kLabelSize = 16.0f;
constexpr glm::vec2 kSliderScale{0.4f, 0.4f}; // normalised

// A text whose lines start at the left edge of its box.
X::Entity LeftText(X::Space& space, const std::string& text, const std::string& name, glm::vec2 scale,
                   glm::vec2 position, float size, bool normalised)
{
    const X::Entity entity = space.CreateEntity();
    UI::AddNode(space, entity, X::NullEntity);
    UI::CreateText(space, entity, text, name, scale, position, {1.0f, size}, normalised);
    space.GetComponent<CTextBox>(entity).alignment = 0;
    return entity;
}
} // namespace

// Expects a value of 0 or more: a negative one would wrap to a huge number in the unsigned cast.
// 0.5 gives 50.
uint32_t OptionsScene::ToPercent(float value)
{
    return static_cast<uint32_t>(std::lround(value * 100.0f));
}

OptionsScene::OptionsScene() : m_skeleton(this, world, "UIContext")
{
    X::Space& s = world;
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(ScenesContent::kOptionsPackage);

    m_contextRoot = s.CreateEntity();
    FrontEnd::BuildContextRoot(s, m_contextRoot);
    FrontEnd::BuildBackground(s, s.CreateEntity(), ScenesContent::kOptionsPackage);

    LeftText(s, "OPTIONS", "Options", {0.2f, 0.12f}, {-0.7f, 0.8f}, 30.0f, true);
    const X::Entity flair = s.CreateEntity();
    UI::CreateSprite(s, flair, "FlairRight", textures, "FlairRight", {256.0f, 30.0f}, {300.0f, 324.0f}, false);
    LeftText(s, "AUDIO", "Audio", kLabelScale, {-0.65f, 0.5f}, 20.0f, true);

    for (size_t row = 0; row < kVolumeRows.size(); ++row)
    {
        const VolumeRow& volume = kVolumeRows[row];
        m_labels[row] = LeftText(s, volume.label, volume.entityName, kLabelScale, {kLabelX, volume.y}, kLabelSize, true);
        m_sliders[row] = UISlider::Create(s, volume.sliderName, UI::NormalisedToScreen(kSliderScale),
                                          UI::SignedToScreen({0.0f, volume.y}), 0.5f, 0.1f);
        // The inverse of ToPercent: a stored 80 sets the slider to 0.8.
        m_sliders[row]->SetValue(Audio::GetRTPC(volume.parameter) / 100.0f);
    }

    LeftText(s, "VIDEO", "Video", {76.8f, 28.8f}, {112.0f, 126.0f}, 20.0f, false);
    m_fullScreen = LeftText(s, "TOGGLE FULL SCREEN", "FullScreen", {76.8f, 28.8f}, {144.0f, 86.4f}, kLabelSize, false);
    m_particles = LeftText(s, "PARTICLES", "Particles", kLabelScale, {kLabelX, -0.7f}, kLabelSize, true);

    m_pointer = s.CreateEntity();
    // Starts where the OnSelect handler would put it for MASTER: signed x -0.75 is 80 units on a
    // screen 640 wide, which is kPointerX.
    UI::CreateSprite(s, m_pointer, "WhiteArrow", textures, "WhiteArrow", {0.01f, 0.03f}, {-0.75f, 0.28f}, true);

    // The focus ring, top to bottom; a row's label and arrows share its links.
    const X::Entity master = m_labels[0];
    const X::Entity music = m_labels[1];
    const X::Entity sfx = m_labels[2];
    // Neighbours by row: MUSIC is row 1, so up leads to master and down to sfx. MASTER goes up to
    // m_particles, and that row goes down to master, which closes the ring.
    const std::array<X::Entity, 3> ups = {m_particles, master, music};
    const std::array<X::Entity, 3> downs = {music, sfx, m_fullScreen};
    for (size_t row = 0; row < kVolumeRows.size(); ++row)
    {
        const int index = static_cast<int>(row);
        Focusable(m_labels[row], ups[row], downs[row]);
        s.GetComponent<CUISelectable>(m_labels[row]).SetOnAccept([](X::Space&, X::Entity)
                                                                  { UI::PlaySound(UI::kSoundAccepted); });
        // The flag is the direction for Step: the left arrow lowers, the right one raises.
        for (auto [arrow, up] : {std::pair{m_sliders[row]->GetLeftArrow(), false},
                                 std::pair{m_sliders[row]->GetRightArrow(), true}})
        {
            s.AddComponent<CUICollider>(arrow, s, arrow, kEntryHitSize);
            Focusable(arrow, ups[row], downs[row]);
            s.GetComponent<CUISelectable>(arrow).SetOnAccept(
                [this, index, up](X::Space&, X::Entity)
                {
                    UI::PlaySound(UI::kSoundAccepted);
                    Step(index, up);
                });
        }
    }
    s.AddComponent<CUICollider>(m_fullScreen, s, m_fullScreen, kEntryHitSize);
    Focusable(m_fullScreen, sfx, m_particles);
    s.GetComponent<CUISelectable>(m_fullScreen)
        .SetOnAccept(
            [](X::Space&, X::Entity)
            {
                UI::PlaySound(UI::kSoundAccepted);
                Engine::Get()->window->ToggleFullscreen();
            });
    s.AddComponent<CUICollider>(m_particles, s, m_particles, kEntryHitSize);
    Focusable(m_particles, m_fullScreen, master);
    s.GetComponent<CUISelectable>(m_particles).SetOnAccept([](X::Space&, X::Entity)
                                                          { UI::PlaySound(UI::kSoundAccepted); });

    m_cursor = FrontEnd::MakeCursor(s, kCursorDepth);
    m_prompt = UIPrompt::Create(s, {1.0f, 1.0f}, {510.0f, 20.0f}, 0.0f);

    // The default must be set before Activate, which selects it; that runs its OnSelect and so
    // needs m_pointer in place.
    s.GetComponent<CUISelectable>(master).SetAsDefault();
    s.GetComponent<CUIContext>(m_contextRoot).Activate();
    UI::SetVisible(s, m_particles, false);
    // The row keeps its links: Move walks through a disabled entry, so Down from TOGGLE FULL
    // SCREEN passes it and lands on MASTER.
    s.GetComponent<CUISelectable>(m_particles).SetEnabled(false);
}

// Links are only stored here, so up and down may name entities that get their own selectable
// later, as m_particles does for the first row. Left and right stay unset, which sends sideways
// moves to the edge callbacks.
void OptionsScene::Focusable(X::Entity entry, X::Entity up, X::Entity down)
{
    X::Space& s = world;
    CUISelectable& selectable = s.AddComponent<CUISelectable>(entry, s, entry, m_contextRoot);
    selectable.SetUp(up);
    selectable.SetDown(down);
    selectable.SetOnSelect(
        [this](X::Space& on, X::Entity selected)
        {
            UI::PlaySound(UI::kSoundFocusMoved);
            const float y = TransformHandle::MakeInWorld(on, selected).GetWorldPosition().y;
            TransformHandle::MakeInWorld(on, m_pointer).SetWorldPosition({kPointerX, y});
        });
    // Builds an edge handler for one direction. It captures by value, as it runs long after this
    // function's locals are gone.
    const auto step = [this](bool up)
    {
        return [this, up](X::Space&, X::Entity edge)
        {
            // TOGGLE FULL SCREEN gives -1, so a sideways press there does nothing.
            const int row = RowOf(edge);
            if (row >= 0)
                Step(row, up);
        };
    };
    selectable.SetOnEdgeLeft(step(false));
    selectable.SetOnEdgeRight(step(true));
}

int OptionsScene::RowOf(X::Entity entry) const
{
    for (size_t row = 0; row < kVolumeRows.size(); ++row)
        if (entry == m_labels[row] || entry == m_sliders[row]->GetLeftArrow() ||
            entry == m_sliders[row]->GetRightArrow())
            return static_cast<int>(row);
    return -1;
}

// row must be a valid index. The value is read after the slider has moved, so the parameter gets
// what the slider now holds: 0.5 stepped up by 0.1 stores 60.
void OptionsScene::Step(int row, bool up)
{
    UI::PlaySound(UI::kSoundAccepted);
    UISlider& slider = *m_sliders[static_cast<size_t>(row)];
    if (up)
        slider.StepUp();
    else
        slider.StepDown();
    (void)Audio::SetRTPC(kVolumeRows[static_cast<size_t>(row)].parameter, ToPercent(slider.value));
}

// At most one action is taken per call, the first match in the order below: with both Down and
// Accept present, it only navigates.
void OptionsScene::HandleInput(const Input::MappedInput& input)
{
    CUIContext& context = world.GetComponent<CUIContext>(m_contextRoot);
    if (input.HasAction("ACTION_Down"))
        context.NavigateDown();
    else if (input.HasAction("ACTION_Up"))
        context.NavigateUp();
    else if (input.HasAction("ACTION_left"))
        context.NavigateLeft();
    else if (input.HasAction("ACTION_Right"))
        context.NavigateRight();
    else if (input.HasAction("ACTION_Accept"))
        context.Accept();
    else if (input.HasAction("ACTION_Back"))
        m_skeleton.Leave(
            []
            {
                // The lambda captures nothing, so it does not depend on this scene still existing
                // when it runs.
                UI::PlaySound(UI::kSoundAccepted);
                GameMainMenuScene::ReplaceAllWithNew();
            });
}

void OptionsScene::Update(float dt)
{
    if (!m_skeleton.Step(dt))
        return;
    m_prompt->Update(dt);
    // A second reference keeps the cursor alive through its own Update, even if a callback from it
    // drops m_cursor.
    std::shared_ptr<UIVirtualCursor> cursor = m_cursor;
    cursor->Update(dt);
}
