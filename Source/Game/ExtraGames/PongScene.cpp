/*
 * Runs a Pong match on a 640 by 360 field. The constructor builds the paddles, ball and score
 * texts and switches the music; Update then passes the ball through Pong::StepBall each frame and
 * turns the result into sounds and points. Paddles move outside Update, when the listener hands
 * device input to HandleInput, which scales it by the dt that the last Update stored. Score sets
 * gameOver at the winning score, after which input is ignored and Update only times the return to
 * the main menu.
 */
#include "Game/ExtraGames/PongScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/ExtraGames/SceneByName.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/SetTextureFromAsset.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"

#include <string>

namespace
{
constexpr const char* kWhiteTexture = "PongTextures:WhiteTexture";
// Paddles and ball get different bits. The hits in this scene are found by Pong::StepBall, which
// does not consult the colliders.
constexpr uint64_t kPaddleLayer = 2;
constexpr uint64_t kBallLayer = 4;

// Callers pass the half-size constants that StepBall tests with, so the transform, the collider
// and the rules share one size.
void MakeBox(X::Space& space, X::Entity entity, glm::vec2 position, glm::vec2 scale, uint64_t layer)
{
    space.AddComponent<CTransform>(entity, position, scale);
    space.AddComponent<CRender>(entity, SharedMeshes::Quad);
    space.AddComponent<AABBCollider>(entity, TransformHandle::Make(space, entity), layer, layer, scale);
    SetTextureByName(space.AddComponent<CUniformsForward>(entity), kWhiteTexture);
}

// Starts at "0" to match the initial scores; the entity is returned so that Score can rewrite its
// text.
X::Entity MakeScoreText(X::Space& space, glm::vec2 position)
{
    const X::Entity text = space.CreateEntity();
    space.AddComponent<CTransform>(text, position, glm::vec2(50.0f, 50.0f), UI::kTextLayer);
    space.AddComponent<CRender>(text, SharedMeshes::Quad);
    space.AddComponent<CTextBox>(text, FontOperationalAmplifier().GetAssetName(), "0", 1).fontSize = 50.0f;
    space.AddComponent<CName>(text, "Textbox");
    return text;
}
} // namespace

// inputListener is the last member declared, so the other fields are initialised before it exists
// and it is destroyed before them.
PongScene::PongScene() : inputListener(this, "PongSceneContext", &PongScene::OnDeviceInput)
{
    ball = world.CreateEntity();
    spare = world.CreateEntity();
    leftPaddle = world.CreateEntity();
    rightPaddle = world.CreateEntity();
    const X::Entity background = world.CreateEntity();
    UI::CreateSprite(world, background, "Background", UI::GetPackage("UI:Textures:MainMenu"), "Background",
                     {UI::kScreenWidth, UI::kScreenHeight}, {UI::kScreenWidth / 2, UI::kScreenHeight / 2}, false);
    world.GetComponent<CTransform>(background).SetLayer(-0.1f);

    MakeBox(world, leftPaddle, {160.0f, 180.0f}, Pong::kPaddleHalfSize, kPaddleLayer);
    MakeBox(world, rightPaddle, {480.0f, 180.0f}, Pong::kPaddleHalfSize, kPaddleLayer);
    MakeBox(world, ball, Pong::kCentre, {Pong::kBallHalfSize, Pong::kBallHalfSize}, kBallLayer);
    // The first serve keeps its raw direction: its speed varies with its length.
    const float directionX = Pong::RandomUnit();
    const float directionY = Pong::RandomUnit();
    // With a draw of (0.3, 0.4) the length is 0.5, so the ball runs at 50 units a second until the
    // first paddle hit normalises it.
    world.AddComponent<CBall>(ball, CBall{directionX, directionY, Pong::kServeSpeed});

    leftScoreText = MakeScoreText(world, {160.0f, 270.0f});
    rightScoreText = MakeScoreText(world, {480.0f, 270.0f});

    Audio::ExecuteActionOnEvent(kMenuMusicEvent);
    Audio::startMenuMusicFlag = false;
    Audio::PostEvent(kMusicEvent);
}

PongScene::~PongScene()
{
    // Mirrors the constructor's call for the menu music, here for the event that the constructor
    // posted.
    Audio::ExecuteActionOnEvent(kMusicEvent);
}

// A static function fits the listener's plain callback; OwnerOf turns the listener pointer back
// into the scene.
void PongScene::OnDeviceInput(void* listener, int32_t deviceId, Input::MappedInput input)
{
    SceneInputListener<PongScene>::OwnerOf(listener)->HandleInput(deviceId, input);
}

void PongScene::Update(float dt)
{
    // Stored before the game-over branch for HandleInput, which receives no dt; until the first
    // Update it is 0 and the paddles stay put.
    lastDt = dt;
    if (gameOver)
    {
        gameOverTime += dt;
        if (gameOverTime >= kGameOverSeconds)
            ExtraGames::ReplaceScenesByName(Engine::Get()->sceneManager, ExtraGames::kMainMenuSceneName);
        return;
    }
    const glm::vec2 left = world.GetComponent<CTransform>(leftPaddle).GetPosition();
    const glm::vec2 right = world.GetComponent<CTransform>(rightPaddle).GetPosition();
    X::Internal::Query<CBall, CTransform>::ForEach(world,
                                                   [&](X::Entity, CBall& motion, CTransform& transform)
                                                   {
                                                       glm::vec2 position = transform.GetPosition();
                                                       switch (
                                                           Pong::StepBall(motion, position, left, right, bounds, dt))
                                                       {
                                                       case Pong::StepResult::LeftHit:
                                                       case Pong::StepResult::RightHit:
                                                           Audio::PostEvent(kPaddleHitEvent);
                                                           break;
                                                       case Pong::StepResult::LeftScored:
                                                           Score(leftScore, leftScoreText);
                                                           break;
                                                       case Pong::StepResult::RightScored:
                                                           Score(rightScore, rightScoreText);
                                                           break;
                                                       case Pong::StepResult::Moved:
                                                           break;
                                                       }
                                                       // StepBall changed only the local copy, so every
                                                       // result is written back here, including the
                                                       // recentring after a point.
                                                       transform.SetPosition(position);
                                                   });
}

// The score and the text must belong to the same player; nothing here checks the pairing.
void PongScene::Score(int& score, X::Entity text)
{
    Audio::PostEvent(kPointEvent);
    // Going from 9 to 10 ends the game without needing a lead; the next Update starts the timer.
    ++score;
    world.GetComponent<CTextBox>(text).SetText(std::to_string(score), glm::vec4(1.0f));
    if (score >= Pong::kWinningScore)
        gameOver = true;
}

void PongScene::HandleInput(int32_t deviceId, const Input::MappedInput& input)
{
    // Back is ignored here too, so after the last point only Update's timer leaves the scene.
    if (gameOver)
        return;
    // Built once: an input event runs this on every device each frame.
    static const Input::MappedName kMoveY("Range_MoveY");
    static const Input::MappedName kBack("ACTION_Back");
    if (const auto range = input.ranges.find(kMoveY); range != input.ranges.end())
    {
        const float value = static_cast<float>(range->second);
        // Device 1 has the left paddle, devices 0 and 2 the right; others none.
        X::Entity paddle = X::NullEntity;
        if (deviceId == 1)
            paddle = leftPaddle;
        else if (deviceId == 0 || deviceId == 2)
            paddle = rightPaddle;
        if (!paddle.IsNull())
        {
            CTransform& transform = world.GetComponent<CTransform>(paddle);
            const glm::vec2 position = transform.GetPosition();
            // Only y changes. Several inputs before the next Update each move the paddle by value
            // * lastDt: 100 at 0.02 seconds is 2 units down.
            transform.SetPosition({position.x, Pong::MovePaddle(position.y, value, lastDt, bounds)});
        }
    }
    if (input.HasAction(kBack))
        ExtraGames::ReplaceScenesByName(Engine::Get()->sceneManager, ExtraGames::kMainMenuSceneName);
}
