/*
 * Shows one instruction page at a time, with the focused radio button deciding which. The
 * constructor fills two groups in step, so page i and radio i share an index, and then makes one
 * animation clip per page from a common sheet. Selecting a radio lights it, shows its page and
 * copies that page's clip into the single animation entity; deselecting it undoes the light and
 * the page. The page shown is therefore not stored anywhere else: it follows from the focus in the
 * UI context.
 */
#include "Game/Scenes/HowToPlayScene.h"

#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Game/Scenes/MenuParts.h"
#include "Game/Scenes/ScenesContent.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPrompt.h"
#include "Game/UI/UIVirtualCursor.h"

#include <string>

namespace
{
constexpr glm::vec2 kRadioSize{0.03f, 0.052f}; // normalised
constexpr glm::vec2 kRadioHitSize{5.0f, 5.0f};
constexpr float kRadioY = -0.825f; // signed
// The radio texture holds its two states stacked: off above, on below.
constexpr float kRadioOnOffset = 0.5f;

// The same string names the page's sprite, its texture and its clip in the animation library, for
// example "HowTo2" for page 2, so changing it here changes all three.
std::string PageTexture(int page)
{
    return "HowTo" + std::to_string(page);
}
} // namespace

// Cuts one page's range of cells out of the shared sheet. The page must be from 0 to kPages - 1,
// as the table lookup is not checked.
CAnimation HowToPlayScene::MakeClip(int page, int32_t textureIndex)
{
    const ScenesContent::CellRange cells = ScenesContent::kHowToPageCells[static_cast<size_t>(page)];
    CAnimation clip;
    clip.textureIndex = textureIndex;
    clip.columns = ScenesContent::kHowToAnimationColumns;
    clip.rows = ScenesContent::kHowToAnimationRows;
    clip.startFrame = cells.first;
    // Both ends of the range are included: cells 4 to 6 give 3 frames.
    clip.frameCount = cells.last - cells.first + 1;
    for (int32_t frame = 0; frame < clip.frameCount; ++frame)
    {
        // The two tests are separate so that both can apply. Three frames last 80, 20 and 80 ms,
        // while a single frame is multiplied twice and lasts 320 ms.
        int32_t ms = kFrameMs;
        if (frame == 0)
            ms *= kEndFrameFactor;
        if (frame == clip.frameCount - 1)
            ms *= kEndFrameFactor;
        clip.frameDurationsMs[static_cast<size_t>(frame)] = ms;
    }
    return clip;
}

HowToPlayScene::HowToPlayScene() : m_skeleton(this, world, "UIContext"), m_pages(world), m_radios(world)
{
    X::Space& s = world;
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(ScenesContent::kHowToPlayPackage);

    m_contextRoot = s.CreateEntity();
    const X::Entity background = s.CreateEntity();
    // Adding to both groups in one loop is what keeps page and radio indices equal, and the
    // callbacks rely on that.
    for (int page = 0; page < kPages; ++page)
    {
        m_pages.Add(s.CreateEntity());
        m_radios.Add(s.CreateEntity());
    }
    m_animation = s.CreateEntity();

    FrontEnd::BuildContextRoot(s, m_contextRoot);
    FrontEnd::BuildBackground(s, background, ScenesContent::kHowToPlayPackage);

    // Page 0 is placed in pixels and stays visible, so a page is up from the start. The others use
    // normalised units and begin hidden until their radio is selected.
    m_pages.ForEach(
        [&textures](X::Space& space, X::Entity entity, int page)
        {
            const std::string name = PageTexture(page);
            if (page == 0)
                UI::CreateSprite(space, entity, name, textures, name, {354.0f, 190.0f}, {367.0f, 228.0f}, false);
            else
            {
                UI::CreateSprite(space, entity, name, textures, name, {0.7f, 0.7f}, {0.0f, 0.1f}, true);
                UI::SetVisible(space, entity, false);
            }
        });

    m_radios.ForEach([this](X::Space& space, X::Entity entity, int index) { BuildRadio(space, entity, index); });
    m_radios.LinkNeighbours(true, false);
    s.GetComponent<CUISelectable>(m_radios.GetMembers().front()).SetAsDefault();

    UI::CreateSprite(s, m_animation, "Animations", textures, "Animations", {180.0f, 160.0f}, {320.0f, 200.0f}, false);
    // Added empty for now, because the clips need the sprite's texture index. The select callback
    // assigns to this component, so it must exist before the context is activated.
    s.AddComponent<CAnimation>(m_animation);

    m_cursor = FrontEnd::MakeCursor(s, kCursorDepth);
    m_prompt = UIPrompt::Create(s, {1.0f, 1.0f}, {510.0f, 20.0f}, 0.0f);
    m_prompt->SetShowKeyboard(false);

    // Readable only after CreateSprite above has given the animation entity its uniforms. All five
    // clips share this one sheet.
    const int32_t sheet = s.GetComponent<CUniformsForward>(m_animation).textureIndex;
    for (int page = 0; page < kPages; ++page)
        m_clips[static_cast<size_t>(page)] = AnimationLibrary::Add(PageTexture(page), MakeClip(page, sheet));

    // The clips must be in m_clips by now, since selecting a radio copies from that array.
    s.GetComponent<CAnimation>(m_animation) = m_clips.front();
    s.GetComponent<CUIContext>(m_contextRoot).Activate();
}

void HowToPlayScene::BuildRadio(X::Space& space, X::Entity entity, int index)
{
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(ScenesContent::kHowToPlayPackage);
    UI::AddNode(space, entity, X::NullEntity);
    // The x positions are centred on the screen: index 0 is at -0.25, index 2 at 0 and index 4 at
    // 0.25. A different page count needs a new start offset.
    UI::CreateSprite(space, entity, "Radio" + std::to_string(index), textures, "RadioButton", kRadioSize,
                     {0.125f * static_cast<float>(index) - 0.25f, kRadioY}, true);
    // Shows half of the texture's height, so moving uvOffset.y between 0 and kRadioOnOffset
    // switches the state without changing the texture.
    space.GetComponent<CUniformsForward>(entity).uvScale.y = 0.5f;
    space.AddComponent<CUICollider>(entity, space, entity, kRadioHitSize);
    CUISelectable& selectable = space.AddComponent<CUISelectable>(entity, space, entity, m_contextRoot);
    selectable.SetOnSelect(
        [this](X::Space& on, X::Entity radio)
        {
            UI::PlaySound(UI::kSoundFocusMoved);
            on.GetComponent<CUniformsForward>(radio).uvOffset.y = kRadioOnOffset;
            const int page = m_radios.IndexOf(radio);
            ShowPage(page, true);
            // A fresh copy, so the page's clip starts over.
            on.GetComponent<CAnimation>(m_animation) = m_clips[static_cast<size_t>(page)];
        });
    // Touches only its own radio and page, so the result is the same whether the old radio is
    // deselected before or after the new one is selected.
    selectable.SetOnDeselect(
        [this](X::Space& on, X::Entity radio)
        {
            on.GetComponent<CUniformsForward>(radio).uvOffset.y = 0.0f;
            ShowPage(m_radios.IndexOf(radio), false);
        });
}

void HowToPlayScene::ShowPage(int page, bool shown)
{
    // A negative page would turn into a huge index in the cast below, so it is ignored. There is
    // no upper check: callers must stay below kPages.
    if (page < 0)
        return;
    UI::SetVisible(world, m_pages.GetMembers()[static_cast<size_t>(page)], shown);
}

void HowToPlayScene::HandleInput(const Input::MappedInput& input)
{
    CUIContext& context = world.GetComponent<CUIContext>(m_contextRoot);
    if (input.HasAction("ACTION_Left"))
        context.NavigateLeft();
    if (input.HasAction("ACTION_right"))
        context.NavigateRight();
    if (input.HasAction("ACTION_back"))
        m_skeleton.Leave(
            []
            {
                UI::PlaySound(UI::kSoundAccepted);
                GameMainMenuScene::ReplaceAllWithNew();
            });
}

void HowToPlayScene::Update(float dt)
{
    // A false result ends the frame here, before the prompt and the cursor are used.
    if (!m_skeleton.Step(dt))
        return;
    m_prompt->Update(dt);
    // Holds a second reference so that the cursor outlives its own Update, even if the scene lets
    // go of it meanwhile.
    std::shared_ptr<UIVirtualCursor> cursor = m_cursor;
    cursor->Update(dt);
}
