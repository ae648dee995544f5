#pragma once
// "SELECT YOUR CHARACTER", the first step of every match: up to four players
// join on any device, one panel each in slot order, pick a robot and its
// colours and mark ready. When everyone joined is ready, two or more, and no
// two share their first colour, a one-second countdown runs and the scene
// leaves forwards; the mode then reads the panels. Holding Back for a second
// on a device that has not joined leaves backwards: to the game-mode select,
// or to the level editor while a level is being test played, both by their
// registered names.
//
// Input comes through one SceneInputListener with a handler that keeps the
// device id, so each device is bound once and exactly its "UIContext" goes
// when the scene does, whatever other listeners pushed in between. The
// scene's own device event only frees the panel of a device unplugged.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/MenuSkeleton.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

class UIPlayerSelect;
class UIPrompt;

class PlayerSelectScene : public Scene<PlayerSelectScene>
{
  public:
    static constexpr const char* kModeSelectScene = "GameMode Select Scene";
    static constexpr const char* kLevelEditorScene = "Level Editor";
    static constexpr float kCountdownLength = 1.0f;
    static constexpr float kBackHoldLength = 1.0f;

    PlayerSelectScene();
    ~PlayerSelectScene() override;

    // The first free panel in slot order takes the device; nothing when all
    // four are taken.
    void AssignDeviceToFreePanel(int32_t deviceId);
    void OnDeviceDisconnected(int32_t deviceId);
    void HandleInput(int32_t deviceId, const Input::MappedInput& input);
    void Update(float dt) override;

    const std::array<std::shared_ptr<UIPlayerSelect>, 4>& GetPanels() const { return m_panels; }
    // The device's panel, or null.
    UIPlayerSelect* FindPanel(int32_t deviceId) const;
    size_t GetJoinedCount() const { return m_devicePanels.size(); }
    bool IsCountdownRunning() const { return m_countdownRunning; }
    float GetCountdownRemaining() const { return m_countdownRemaining; }
    bool IsWarningShown() const { return m_warningShown; }
    float GetBackHold() const { return m_backHold; }
    bool IsLeaving() const { return m_skeleton.IsLeaving(); }
    bool IsGoingBack() const { return m_goBack; }
    X::Entity GetBackground() const { return m_background; }
    X::Entity GetWarning() const { return m_warning; }
    X::Entity GetBar() const { return m_bar; }

  private:
    static void OnDeviceInput(void* listener, int32_t deviceId, Input::MappedInput input);
    void Build();
    void StartExit(bool goBack);
    void LeaveBackwards();
    void UpdateCountdown(float dt);

    std::array<std::shared_ptr<UIPlayerSelect>, 4> m_panels;
    std::unordered_map<int32_t, std::shared_ptr<UIPlayerSelect>> m_devicePanels;
    X::Entity m_background;
    X::Entity m_root;
    X::Entity m_warning;
    X::Entity m_bar;
    MenuSkeleton<PlayerSelectScene> m_skeleton;
    Delegate::EventHandle m_deviceDisconnected;
    float m_countdownRemaining = kCountdownLength;
    float m_countdownLength = kCountdownLength;
    float m_backHold = 0.0f;
    bool m_warningShown = false;
    bool m_goBack = false;
    bool m_backHeldThisFrame = false;
    bool m_countdownRunning = false;
    bool m_left = false;
    std::shared_ptr<UIPrompt> m_prompt;
};
