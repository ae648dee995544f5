#pragma once
// The roulette that shows a newly drawn modifier before the next round of a
// Neo deathmatch. The modifiers in force stand as a stack of labelled blocks
// on a grey base; a new block hangs above them and hops through the names
// still in the pool, ever slower (RouletteWheel), stops on the drawn one and
// falls onto the stack under the physics step (its entities live in the
// scene's world, the space the step moves for the top scene). The landing
// shakes the camera, pulses the colour fringe and shows the description;
// then Accept, Back or Start covers the screen and the scene raises its back
// event, on which the mode returns to the arena.
//
// A block's name is a child text of unit world scale: a text box scales its
// glyphs by its transform, and the block's transform is the block's size.
// Given an empty list of applied modifiers there is nothing to show, and the
// scene leaves at once.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/Match/RouletteWheel.h"
#include "Game/UI/MenuSkeleton.h"

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

class UIPrompt;

class ModifierScene : public Scene<ModifierScene>
{
  public:
    static constexpr const char* kTextures = "UI:Textures:ModifierScene";
    static constexpr uint32_t kMatchMusicEvent = 0xFCEE180Au;
    static constexpr uint32_t kHopEvent = 0x604DF0D8u;
    static constexpr uint32_t kLandingEvent = 0x87415551u;
    static constexpr float kBlockTextSize = 15.0f;
    static constexpr float kDescriptionSize = 12.0f;
    static constexpr float kShakeStrength = 10.0f;
    static constexpr float kShakeSeconds = 0.25f;
    static constexpr float kAberrationSeconds = 0.25f;
    static constexpr float kAberrationStrength = 1.5f;

    ModifierScene();
    ~ModifierScene() override;

    void SetModifierTable(std::vector<std::string> modifierNames, std::vector<std::string> modifierDescriptions);
    // The applied list (newest last) and the pool; an empty applied list
    // leaves at once.
    void SpawnModifierBlock(std::vector<int32_t> applied, std::vector<int32_t> pool);
    X::Entity BuildModifierBlock(int32_t index, glm::vec2 position);
    // On a block its name child, on a text the text itself: the text in white
    // at the size of a block-wide 14 characters, names over 14 characters
    // shrunk to keep that width; an empty name takes the full size.
    void SetModifierText(X::Entity entity, const std::string& text);
    static float TextSizeFor(size_t length);
    // The block's name text (its child), or the entity itself when it is a text.
    X::Entity TextOf(X::Entity entity) const;

    void UpdateRoulette(float dt);
    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;

    bool IsLanded() const { return landed; }
    bool IsDropping() const { return dropping; }
    bool IsLeaving() const { return m_skeleton.IsLeaving(); }
    int32_t GetHopCount() const { return m_hops; }
    const std::shared_ptr<UIPrompt>& GetPrompt() const { return prompt; }

    std::vector<std::string> names;
    std::vector<std::string> descriptions;
    X::Entity modifierText;
    bool landed = false;
    int32_t chosenIndex = 0;
    glm::vec2 stackOrigin{320.0f, 30.0f};
    float dropHeight = 300.0f;
    glm::vec2 blockSize{150.0f, 40.0f};
    X::Entity fallingBlock;
    float landingHeight = 0.0f;
    bool dropping = false;
    std::vector<int32_t> candidates;
    int32_t candidateIndex = 0;
    RouletteWheel wheel;

  private:
    void BuildUI();
    void ShakeCameras();
    void Land();
    void PostOnBlock(uint32_t event) const;

    MenuSkeleton<ModifierScene> m_skeleton;
    std::shared_ptr<UIPrompt> prompt;
    int32_t m_hops = 0;
};
