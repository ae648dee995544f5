#pragma once
// The menu over a paused round. While it is on top the arena is not updated,
// and it freezes every animation, camera, particle emitter, particle body and
// post effect of the program; on destruction it thaws exactly those it froze.
//
// The freeze keeps (space, entity, kind) rather than flag pointers: a player
// killed in the pausing frame is destroyed at that frame's end, and a column
// grown while paused moves its components, so a kept pointer could dangle.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/Input/SceneInputListener.h"
#include "Game/UI/SceneTransition.h"
#include "Game/UI/UISelectableGroup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ArenaScene;
class UIGameVersion;
class UIVirtualCursor;

namespace X
{
class Space;
}

class PauseScene : public Scene<PauseScene>
{
  public:
    static constexpr const char* kPackage = "UI:Textures:PauseScreen";
    static constexpr float kLayer = 0.51f;

    struct MenuEntry
    {
        std::string text;
        std::string name;
        std::function<void()> action;
    };

    PauseScene();
    ~PauseScene() override;

    void Update(float dt) override;
    // Every device's mapped input (the device decides who may close).
    void HandleInput(int32_t device, const Input::MappedInput& input);
    static void OnDeviceInput(void* listener, int32_t device, Input::MappedInput input);

    // The arena under the pause: the second scene from the top, if an arena.
    ArenaScene* GetArena() const;
    // CONFIRM: the exit slide, then a new match of the same mode and players.
    void Confirm();
    bool IsLeaving() const { return m_exit.active; }

    X::Entity Find(const char* name) const;

    // Pops the pause once: later calls, and any after CONFIRM, do nothing.
    void Close();
    bool IsClosing() const { return m_closed; }

    enum class Frozen : uint8_t
    {
        Animation,
        Camera,
        Emitter,
        ParticleBody,
    };
    struct FrozenFlag
    {
        X::Space* space;
        X::Entity entity;
        Frozen kind;
    };
    const std::vector<FrozenFlag>& GetFrozen() const { return m_frozen; }

  private:
    void Build();
    void BuildEntry(size_t index);
    void Freeze();
    void Thaw();
    void Leave();
    void UpdatePausedBy();

    SceneInputListener<PauseScene> m_input{this, "UIContext", &PauseScene::OnDeviceInput};
    X::Entity m_root;
    X::Entity m_exitContext;
    X::Entity m_keepPlaying;
    X::Entity m_confirm;
    X::Entity m_arrow;
    X::Entity m_keyboard;
    X::Entity m_controller;
    X::Entity m_black;
    X::Entity m_pausedBy;
    UISelectableGroup m_menu{world};
    std::shared_ptr<UIVirtualCursor> m_cursor;
    std::vector<MenuEntry> m_entries;
    SceneTransitionExit m_exit{world, kLayer + 0.1f};
    std::shared_ptr<UIGameVersion> m_version;
    float m_blackAlpha = 0.0f;
    std::vector<FrozenFlag> m_frozen;
    std::vector<bool*> m_frozenEffects;
    bool m_closed = false;
    bool m_left = false;
};
