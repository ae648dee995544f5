#pragma once
// Neo deathmatch: Classic's deathmatch with three twists. Modifiers are drawn
// between rounds from a pool shuffled once the players are known and stay for
// the rest of the match; a roulette (ModifierScene) shows each new one before
// the next round. Survivors build streaks, wear a crown from a streak of 3
// and are worth more when eliminated. A keyboard cheat (M, O, D and two
// digits) applies any modifier at once.
//
// The sequence puts the roulette between arena and tally: on the way from the
// arena it is skipped forward at once, on the way back from the tally it shows
// the new modifier or steps straight back to the arena. A skip made inside the
// push runs in the same scene-queue pass, so a skipped roulette is never
// updated. At most one draw happens per tally.
//
// The cheat's input binding is the mode's own, made at Start and kept until
// the mode is deleted (so also after a test play, until another mode is made);
// its texts live in the UI space of the bottom scene and are made anew each
// time a scene becomes the bottom one.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Core/SceneId.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/EntityRef.h"
#include "Engine/Source/Input/SceneInputListener.h"
#include "Game/Match/IModifier.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/UI/InputSequence.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct CTextBox;

class DeathmatchNeoGameMode : public KorvaneGameMode
{
  public:
    using CheatInputContext = SceneInputListener<DeathmatchNeoGameMode>;
    static constexpr float kCheatTextTime = 5.0f;
    static constexpr float kCheatTextSize = 17.0f;
    static constexpr const char* kCheatTextName = "ModifierCheatText";
    static constexpr const char* kCheatHelpName = "ModifierPrefixCheatText";
    static constexpr const char* kAlreadyApplied = "ALREADY APPLIED";

    explicit DeathmatchNeoGameMode(SceneManager* sceneManager);
    ~DeathmatchNeoGameMode() override;

    void Start() override;
    void Stop() override;
    void Update(float dt) override;
    int GetModeIndex() const override { return 1; }
    void BuildSceneSequence() override;

    // False when the index is already applied.
    bool ApplyModifier(int index);
    void RemoveFromModifierPool(int index);
    bool IsModifierApplied(int index) const;
    IModifier* GetModifier(int index) const;

    void OnPlayerKilled(X::EntityRef killer, X::EntityRef victim, int32_t killerId);
    void OnSceneEntered(IScene* scene);
    // Acts when the player select leaves: the players are known then.
    void BuildModifierPool(IScene* popped);
    // Appends the pool of the joined players and shuffles the whole pool.
    void FillModifierPool();
    // A tally's streaks, match point, winner and at most one draw.
    void OnTallyEntered();
    // The cheat, for every mapped input of every device.
    void HandleInput(const Input::MappedInput& input) { OnCheatInput(input); }
    void OnCheatInput(const Input::MappedInput& input);

    // The first scene of the stack above NoScene, or null.
    IScene* GetBottomScene() const;
    // The cheat text entity's box in the bottom scene, or null.
    CTextBox* GetCheatText() const;
    CTextBox* GetCheatHelp() const;

    std::vector<std::string> modifierNames;
    std::vector<std::string> modifierDescriptions;
    std::unique_ptr<CheatInputContext> cheatInput;
    bool matchPointReached = false;
    int32_t pot = 0;
    int32_t selfDeathCount = 0;
    std::vector<int> appliedModifiers;
    std::vector<int> modifierPool;
    std::unordered_map<int, std::unique_ptr<IModifier>> modifiers{8};
    bool roulettePending = false;
    SceneId lastSceneType;
    bool halfwayDrawDone = false;
    // The survivor the last tally found already on match point; -1 for none.
    int32_t tallyWinnerId = -1;
    // The pool's shuffle seed: the calendar time in seconds, unless a test
    // sets another source.
    uint32_t (*poolSeed)() = nullptr;
    InputSequence cheatPrefix;
    std::vector<std::pair<InputSequence, int>> cheatCodes;
    X::Entity cheatTextEntity;
    float cheatTextTimer = kCheatTextTime;
    float cheatTextTime = kCheatTextTime;
    X::Entity cheatHelpEntity;
    std::string cheatHelpText;

  private:
    void BuildCheatSequences();
    void CreateCheatTexts(IScene& scene);
    void OnArenaEntered(ArenaScene& arena);
    void OnRouletteEntered(IScene& roulette);
    CTextBox* FindText(X::Entity entity) const;

    Delegate::EventHandle m_scenePopped;
    Delegate::EventHandle m_scenePushed;
    Delegate::EventHandle m_kills;
};
