#pragma once
// Two-player Pong to ten points. The ball's rules are PongRules; this scene
// holds the entities, the scores and the input. Every device connected now
// or later gets "PongSceneContext" through the listener, which takes the
// context off again only where it put it; device 1 moves the left paddle,
// devices 0 and 2 the right one. Back and the end of a game return to the
// main menu by its registered name.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/SceneInputListener.h"
#include "Game/ExtraGames/PongRules.h"

#include <cstdint>

class PongScene : public Scene<PongScene>
{
  public:
    static constexpr uint32_t kPaddleHitEvent = 0xD6BCC403;
    static constexpr uint32_t kPointEvent = 0x1932B33A;
    static constexpr uint32_t kMusicEvent = 0x83BB4F85;
    static constexpr uint32_t kMenuMusicEvent = 0x84CEEE2B;
    static constexpr float kGameOverSeconds = 5.0f;

    PongScene();
    ~PongScene() override;

    void Update(float dt) override;
    void HandleInput(int32_t deviceId, const Input::MappedInput& input);

    float lastDt = 0.0f;
    X::Entity ball;
    X::Entity spare;
    X::Entity leftPaddle;
    X::Entity rightPaddle;
    Pong::Bounds bounds;
    X::Entity leftScoreText;
    X::Entity rightScoreText;
    int leftScore = 0;
    int rightScore = 0;
    bool gameOver = false;
    float gameOverTime = 0.0f;

  private:
    static void OnDeviceInput(void* listener, int32_t deviceId, Input::MappedInput input);
    void Score(int& score, X::Entity text);

    SceneInputListener<PongScene> inputListener;
};
