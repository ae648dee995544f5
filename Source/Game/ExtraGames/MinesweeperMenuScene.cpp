/*
 * Builds a two-button menu and drives it by polling. The constructor creates the context root, the
 * pictures, the buttons with their callbacks and the flair group, and activates the context last.
 * Each frame Update turns a key or pad press into one call on the context; the selection callback
 * comes back through OnButtonSelected, which moves the flairs and plays the focus sound. Accepting
 * a button runs its own lambda, which asks the scene manager for the next scene.
 */
#include "Game/ExtraGames/MinesweeperMenuScene.h"

#include "Engine/Source/Assets/CSerializedData.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/InputManager.h"
#include "Game/ExtraGames/MinesweeperGameScene.h"
#include "Game/ExtraGames/SceneByName.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"

namespace Minesweeper
{
namespace
{
// Any device's press of the button this frame (device -1: every device).
bool Pressed(Input::InputManager& input, int32_t key, int32_t button)
{
    return input.IsKeyPressed(key) || input.IsButtonPressed(button, -1);
}

// Attaches the component only; the caller runs Read<CTransform> on it once the entity's sprite is
// set up.
void AddSavedPlacement(IScene& scene, X::Entity entity, const char* name)
{
    scene.world.AddComponent<CSerializedData>(entity, name, Engine::Get()->sceneManager, scene, entity);
}
} // namespace

MenuScene::MenuScene()
{
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage("UI:Textures:MainMenu");

    contextRoot = world.CreateEntity();
    UI::AddNode(world, contextRoot, X::NullEntity);
    world.AddComponent<CUIContext>(contextRoot, world, contextRoot);
    world.AddComponent<CName>(contextRoot, "Context Root");

    const X::Entity background = world.CreateEntity();
    AddSavedPlacement(*this, background, "Background");
    UI::CreateSpriteFromPath(world, background, "Background", "Minesweeper:Background", {0.5f, 0.5f}, {0.0f, 0.0f},
                             true);
    world.GetComponent<CTransform>(background).SetLayer(-0.1f);
    // Read follows the sprite and layer setup so that the built-in values are already there to
    // fall back on.
    world.GetComponent<CSerializedData>(background).Read<CTransform>();

    const X::Entity logo = world.CreateEntity();
    AddSavedPlacement(*this, logo, "Logo");
    UI::CreateSpriteFromPath(world, logo, "Logo", "Minesweeper:Logo", {0.35f, 0.35f}, {0.0f, 0.55f}, true);
    world.GetComponent<CSerializedData>(logo).Read<CTransform>();

    const X::Entity play = world.CreateEntity();
    UI::AddNode(world, play, X::NullEntity);
    UI::CreateSprite(world, play, "Play Button", textures, "StartGame", {0.115f, 0.04f}, {0.0f, 0.0f}, true);
    world.AddComponent<CUISelectable>(play, world, play, contextRoot, true);

    const X::Entity exit = world.CreateEntity();
    UI::AddNode(world, exit, X::NullEntity);
    UI::CreateSprite(world, exit, "Exit Button", textures, "ExitGame", {0.115f, 0.04f}, {0.0f, -0.8f}, true);
    world.AddComponent<CUISelectable>(exit, world, exit, contextRoot);

    const auto selected = [this](X::Space& space, X::Entity entity) { OnButtonSelected(space, entity); };
    // With two buttons, Up and Down both lead to the other one, so the focus wraps at either end.
    for (auto [selectable, other] : {std::pair{play, exit}, std::pair{exit, play}})
    {
        CUISelectable& component = world.GetComponent<CUISelectable>(selectable);
        component.SetUp(other);
        component.SetDown(other);
        component.SetOnSelect(selected);
    }
    // Play replaces the scenes by class id, while Exit pushes the confirmation on top, so this
    // menu stays on the stack beneath it.
    world.GetComponent<CUISelectable>(play).SetOnAccept(
        [](X::Space&, X::Entity)
        {
            Audio::PostEvent(UI::kAcceptedEvent);
            SceneManager::ReplaceScenes(&Engine::Get()->sceneManager, SceneId::Of<GameScene>());
        });
    world.GetComponent<CUISelectable>(exit).SetOnAccept(
        [](X::Space&, X::Entity)
        {
            Audio::PostEvent(UI::kAcceptedEvent);
            ExtraGames::PushSceneByName(Engine::Get()->sceneManager, ExtraGames::kExitConfirmationSceneName);
        });

    flairRoot = UI::CreateGroup(world, X::NullEntity, "Flair Root", UI::SignedToScreen({0.0f, -0.2f}));
    // The x offsets are relative to flairRoot, so moving that one group carries both flairs, 134.4
    // to each side.
    for (auto [name, texture, x] :
         {std::tuple{"Flair Left", "FlairLeft", -134.4f}, std::tuple{"Flair Right", "FlairRight", 134.4f}})
    {
        const X::Entity flair = world.CreateEntity();
        UI::AddNode(world, flair, flairRoot);
        UI::CreateSprite(world, flair, name, textures, texture, {64.0f, 5.4f}, {x, 0.0f}, false);
    }

    // Activated last: OnButtonSelected uses flairRoot, so the group and the callbacks must exist
    // before the context can select anything.
    world.GetComponent<CUIContext>(contextRoot).Activate();
}

void MenuScene::OnButtonSelected(X::Space& space, X::Entity entity)
{
    // The first selection is silent and only places the flairs; the sound starts with the second.
    if (firstSelect)
        firstSelect = false;
    else
        Audio::PostEvent(UI::kFocusMovedEvent);
    UI::PlaceRelativeTo(space, flairRoot, entity, {0.0f, 0.0f});
}

void MenuScene::Update(float)
{
    Input::InputManager* input = Input::InputManager::Get();
    if (input == nullptr)
        return;
    CUIContext& context = world.GetComponent<CUIContext>(contextRoot);
    // The else chain allows one action a frame: Down wins over Up, and Accept is passed over when
    // either is pressed.
    if (Pressed(*input, kKeyDown, kPadDown))
        context.NavigateDown();
    else if (Pressed(*input, kKeyUp, kPadUp))
        context.NavigateUp();
    else if (Pressed(*input, kKeyReturn, kPadA))
        context.Accept();
}
} // namespace Minesweeper
