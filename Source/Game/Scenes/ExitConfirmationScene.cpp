/*
 * Builds a yes-or-no question as a scene of its own, laid over the menu that pushed it. Input goes
 * to the UI context, which moves the focus between the two answers or accepts one, and the
 * callbacks set in the constructor do the rest. Quitting only raises the engine's flag, while
 * closing runs through the skeleton, which is given the pop of this scene.
 */
#include "Game/Scenes/ExitConfirmationScene.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Scenes/MenuParts.h"
#include "Game/Scenes/ScenesContent.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIVirtualCursor.h"

namespace
{
constexpr glm::vec2 kAnswerHitSize{15.0f, 10.0f};
} // namespace

ExitConfirmationScene::ExitConfirmationScene() : m_skeleton(this, world, "UIContext", kTransitionDepth)
{
    X::Space& s = world;
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(ScenesContent::kExitConfirmationPackage);

    m_contextRoot = s.CreateEntity();
    FrontEnd::BuildContextRoot(s, m_contextRoot);

    // Above the menu it covers, tinted down so the menu's colours recede.
    const X::Entity background = s.CreateEntity();
    FrontEnd::BuildBackground(s, background, ScenesContent::kExitConfirmationPackage);
    s.GetComponent<CTransform>(background).SetLayer(0.9f);
    s.GetComponent<CUniformsForward>(background).colour = {0.6f, 0.6f, 0.6f, 1.0f};

    const X::Entity title = s.CreateEntity();
    UI::CreateText(s, title, "ARE YOU SURE?", "AreYouSure", {1.0f, 1.0f}, {320.0f, 270.0f}, {292.0f, 40.0f}, false);
    s.GetComponent<CTransform>(title).SetLayer(kLayer);

    // Both answers exist before the loop, because each one names the other as its neighbour.
    m_yes = s.CreateEntity();
    m_no = s.CreateEntity();
    // The answers lie 140 units either side of the centre, x 320.
    for (auto [entity, text, name, x] : {std::tuple{m_yes, "YES", "Yes", 180.0f}, std::tuple{m_no, "NO", "No", 460.0f}})
    {
        UI::AddNode(s, entity, X::NullEntity);
        UI::CreateText(s, entity, text, name, {1.0f, 1.0f}, {x, 130.0f}, {100.0f, 30.0f}, false);
        s.GetComponent<CTransform>(entity).SetLayer(kLayer);
        s.AddComponent<CUICollider>(entity, s, entity, kAnswerHitSize);
        CUISelectable& selectable = s.AddComponent<CUISelectable>(entity, s, entity, m_contextRoot);
        const X::Entity other = entity == m_yes ? m_no : m_yes;
        // Left and right both lead to the other answer, so either key moves the focus from either
        // side.
        selectable.SetLeft(other);
        selectable.SetRight(other);
        // The callback captures the scene, not the pointer entity, which is still null at this
        // point. The pointer has to be made before the focus is first set, further down.
        selectable.SetOnSelect(
            [this](X::Space& on, X::Entity selected)
            {
                UI::PlaySound(UI::kSoundFocusMoved);
                UI::PlaceRelativeTo(on, m_pointer, selected, kPointerOffset);
            });
    }
    s.GetComponent<CUISelectable>(m_yes).SetOnAccept(
        [](X::Space&, X::Entity)
        {
            UI::PlaySound(UI::kSoundAccepted);
            Engine::Get()->quit = true;
        });
    s.GetComponent<CUISelectable>(m_no).SetOnAccept([this](X::Space&, X::Entity) { Close(); });

    m_pointer = s.CreateEntity();
    UI::CreateSprite(s, m_pointer, "Arrow", textures, "WhiteArrow", {16.0f, 16.0f}, {260.0f, 130.0f}, false);
    s.GetComponent<CTransform>(m_pointer).SetLayer(kLayer);

    m_cursor = FrontEnd::MakeCursor(s, kCursorDepth);

    // These two calls come last, since giving NO the focus may run its select callback, and that
    // places the pointer. With NO as the default, a hasty Accept does not end the program.
    s.GetComponent<CUISelectable>(m_no).SetAsDefault();
    s.GetComponent<CUIContext>(m_contextRoot).Activate();
}

void ExitConfirmationScene::Close()
{
    UI::PlaySound(UI::kSoundAccepted);
    // A pop rather than a replacement, so the menu underneath is uncovered as it was and not built
    // anew.
    m_skeleton.Leave([] { SceneManager::PopScene(&Engine::Get()->sceneManager); });
}

void ExitConfirmationScene::HandleInput(const Input::MappedInput& input)
{
    if (m_skeleton.IsEntering())
        return;
    CUIContext& context = world.GetComponent<CUIContext>(m_contextRoot);
    // The four tests are independent and their order counts: with Right and Accept in one frame,
    // the focus moves first and the newly focused answer is accepted.
    if (input.HasAction("ACTION_Left"))
        context.NavigateLeft();
    if (input.HasAction("ACTION_Right"))
        context.NavigateRight();
    if (input.HasAction("ACTION_Accept"))
        context.Accept();
    if (input.HasAction("ACTION_BACK"))
        Close();
}

void ExitConfirmationScene::Update(float dt)
{
    if (!m_skeleton.Step(dt))
        return;
    // The local copy holds the cursor until its Update returns, even if something done in there
    // releases the member.
    std::shared_ptr<UIVirtualCursor> cursor = m_cursor;
    cursor->Update(dt);
}
