/*
 * Runs a deathmatch in which modifiers gather from round to round. Events drive it: the player
 * select's leaving fills the pool, kills change scores, streak-based points and the pot, and each
 * pushed scene is sent to the handler for its type. A tally may draw from the pool, which sets
 * roulettePending; the roulette then shows the new modifier, and the next arena gets every applied
 * one. Keyboard codes reach the same ApplyModifier. The applied list gives the order, while the
 * map owns the modifier objects.
 */
#include "Game/Match/DeathmatchNeoGameMode.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/Query.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/ControlsScene.h"
#include "Game/Match/DeathmatchClassicGameMode.h"
#include "Game/Match/ModifierScene.h"
#include "Game/Match/NeoRules.h"
#include "Game/Match/PlayerSelectScene.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/Stats.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/UIHelpers.h"

#include <algorithm>
#include <ctime>
#include <random>

namespace
{
// Compares the scene's own id with that of T, which is what the static casts in this code rely on.
// The scene must not be null.
template <typename T> bool Is(const IScene* scene)
{
    return scene->GetSceneId() == SceneId::Of<T>();
}

// Whole seconds, so two pools of the same content shuffled within one second come out in the same
// order.
uint32_t CalendarSeconds()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

const std::vector<std::string> kPrefix = {"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_D"};
// D is also move right: its press, hold and release neither advance nor break a code.
const std::vector<std::string> kTolerated = {"ACTION_MoveRightReleased", "STATE_MoveRightHeld",
                                             "ACTION_MoveRightPressed"};

// Takes one decimal digit, 0 to 9; larger numbers have to be split by the caller.
std::string DigitAction(int digit)
{
    return "ACTION_Key_" + std::to_string(digit);
}
} // namespace

DeathmatchNeoGameMode::DeathmatchNeoGameMode(SceneManager* sceneManager)
    : KorvaneGameMode(sceneManager),
      modifierNames(NeoRules::kModifierNames.begin(), NeoRules::kModifierNames.end()),
      modifierDescriptions(NeoRules::kModifierDescriptions.begin(), NeoRules::kModifierDescriptions.end()),
      poolSeed(&CalendarSeconds)
{
    modifiers.max_load_factor(1.0f);
    const IScene* top = sceneManager->GetTopScene();
    // Starts from the scene that is on top already, so that the first push has a predecessor to
    // compare with.
    lastSceneType = top != nullptr ? top->GetSceneId() : SceneId::Of<NoScene>();
}

// Modifiers and input binding both hold a pointer to this mode, so they go first, while its
// members and base are still whole.
DeathmatchNeoGameMode::~DeathmatchNeoGameMode()
{
    modifiers.clear();
    cheatInput.reset();
}

void DeathmatchNeoGameMode::BuildSceneSequence()
{
    sceneSequence.insert(sceneSequence.end(),
                         {SceneId::Of<PlayerSelectScene>(), SceneId::Of<ControlsScene>(), SceneId::Of<ArenaScene>(),
                          SceneId::Of<ModifierScene>(), SceneId::Of<ScoreTallyScene>(), SceneId::Of<WinnerScene>(),
                          SceneId::Of<NoScene>()});
}

void DeathmatchNeoGameMode::Start()
{
    KorvaneGameMode::Start();
    // Done before the input binding exists, because the first input already walks these codes.
    BuildCheatSequences();
    // Without this the new binding would be made while the old one still lives, since the
    // assignment frees the old one last.
    cheatInput.reset();
    cheatInput = std::make_unique<CheatInputContext>(this, "ArenaContext");
    m_kills = PlayerKilledEvent.Subscribe(
        this,
        +[](DeathmatchNeoGameMode* mode, X::EntityRef killer, X::EntityRef victim, int32_t killerId)
        { mode->OnPlayerKilled(killer, victim, killerId); },
        1);
    SceneManager* manager = GetSceneManager();
    // The pool hangs on the popping event, the other scene work on the pushed one: it has to be
    // ready before any tally can draw.
    m_scenePopped = manager->onScenePopping.Subscribe(
        this, +[](DeathmatchNeoGameMode* mode, IScene* scene) { mode->BuildModifierPool(scene); }, 1);
    m_scenePushed = manager->onScenePushed.Subscribe(
        this, +[](DeathmatchNeoGameMode* mode, IScene* scene) { mode->OnSceneEntered(scene); }, 1);
}

void DeathmatchNeoGameMode::Stop()
{
    PlayerKilledEvent.Unsubscribe(m_kills);
    GetSceneManager()->onScenePopping.Unsubscribe(m_scenePopped);
    GetSceneManager()->onScenePushed.Unsubscribe(m_scenePushed);
    m_kills = m_scenePopped = m_scenePushed = {};
    KorvaneGameMode::Stop();
}

void DeathmatchNeoGameMode::Update(float dt)
{
    KorvaneGameMode::Update(dt);
    // Runs in the order of application. A modifier's Update must not call ApplyModifier, which
    // appends to the list being walked here.
    for (const int index : appliedModifiers)
        if (IModifier* modifier = GetModifier(index))
            modifier->Update(dt);
    if (cheatTextTimer > 0.0f)
    {
        cheatTextTimer -= dt;
        // Reached once per message: afterwards the timer is no longer above 0 and the outer test
        // fails.
        if (cheatTextTimer <= 0.0f)
            if (CTextBox* text = GetCheatText())
                text->SetText("");
    }
}

void DeathmatchNeoGameMode::BuildModifierPool(IScene* popped)
{
    if (Is<PlayerSelectScene>(popped))
        FillModifierPool();
}

// The order fixed here is the order of the draws, taken from the back. The same seed and the same
// pool repeat it, which is what a replaced poolSeed is for.
void DeathmatchNeoGameMode::FillModifierPool()
{
    const std::vector<int> base = NeoRules::BasePool(players.size());
    modifierPool.insert(modifierPool.end(), base.begin(), base.end());
    std::mt19937 twister(poolSeed != nullptr ? poolSeed() : CalendarSeconds());
    std::shuffle(modifierPool.begin(), modifierPool.end(), twister);
}

// The one way in for both draws and cheats. It records the modifier, takes its opposite out of the
// pool and applies it to an arena that is already there; without one, OnArenaEntered does that
// later. The index itself is not taken from the pool, so a modifier applied by cheat can still be
// drawn and is then refused.
bool DeathmatchNeoGameMode::ApplyModifier(int index)
{
    if (IsModifierApplied(index))
        return false;
    std::unique_ptr<IModifier> modifier = MakeModifier(index, this);
    // Nothing has been recorded yet, so an index for which no modifier can be made leaves the mode
    // unchanged.
    if (!modifier)
        return false;
    appliedModifiers.push_back(index);
    roulettePending = true;
    // Kept because the move below empties the local pointer; the object itself stays where it is,
    // owned by the map.
    IModifier* made = modifier.get();
    modifiers[index] = std::move(modifier);
    // Only the pool is changed: a cheat can still apply the excluded modifier.
    if (const int excluded = NeoRules::ExcludedBy(index); excluded >= 0)
        RemoveFromModifierPool(excluded);
    if (ArenaScene* arena = GetArenaScene())
        made->Apply(arena);
    return true;
}

void DeathmatchNeoGameMode::RemoveFromModifierPool(int index)
{
    NeoRules::RemoveFromPool(modifierPool, index);
}

bool DeathmatchNeoGameMode::IsModifierApplied(int index) const
{
    return std::find(appliedModifiers.begin(), appliedModifiers.end(), index) != appliedModifiers.end();
}

// Gives null for an index that was never applied; the map keeps ownership.
IModifier* DeathmatchNeoGameMode::GetModifier(int index) const
{
    const auto found = modifiers.find(index);
    return found != modifiers.end() ? found->second.get() : nullptr;
}

// Scores one death. The points depend on the victim's streak and go to the killer, or into the pot
// if the victim caused the death. The victim is then marked dead, and if at most one player is
// left, the pot is paid out.
void DeathmatchNeoGameMode::OnPlayerKilled(X::EntityRef, X::EntityRef victim, int32_t killerId)
{
    const int32_t victimId = victim.GetComponent<CPlayer>().playerId;
    if (killerId == victimId)
    {
        ++selfDeathCount;
        // Equality makes this fire once as the count passes the number of players: with four
        // records, on the fourth death of a player's own doing.
        if (selfDeathCount == static_cast<int32_t>(scores.size()))
            Stats::OnHazardDeath();
    }
    ArenaScene* arena = GetArenaScene();
    // A death while the round is ending scores nothing and feeds no pot; it only clears the count
    // of own deaths.
    if (arena != nullptr && arena->IsRoundEnding())
    {
        selfDeathCount = 0;
        return;
    }
    Stats::OnPlayerDied(victimId);
    const auto record = scores.find(victimId);
    // A victim without a record is worth the points of a streak of 0.
    const int32_t points = NeoRules::KillPoints(record != scores.end() ? record->second.streak : 0);
    if (killerId != victimId)
    {
        // A killer without a record gets nothing, and the points do not go to the pot either.
        if (const auto killer = scores.find(killerId); killer != scores.end())
            killer->second.score += static_cast<uint32_t>(points);
    }
    else
    {
        pot += points;
    }
    // Must come before the payout below, or the player who just died would collect the pot too.
    if (record != scores.end())
        record->second.alive = false;

    int living = 0;
    CountLivingPlayers(*victim.space, living);
    // The second test keeps a match with a single record from ending its round here.
    if (living <= 1 && scores.size() > 1)
    {
        // Every record still alive gets the whole pot, not a share: with a pot of 3 the survivor
        // gains 3. If none is alive, the pot is simply emptied.
        for (auto& [id, score] : scores)
            if (score.alive)
                score.score += static_cast<uint32_t>(pot);
        pot = 0;
        if (arena != nullptr)
            arena->SetTimeLimit(-1.0f);
    }
}

// Sends a pushed scene to its handler and then, if it is the bottom scene, gives it the cheat
// texts and remembers its type.
void DeathmatchNeoGameMode::OnSceneEntered(IScene* scene)
{
    if (Is<ScoreTallyScene>(scene))
    {
        OnTallyEntered();
        // The tally leaves for the winner screen with the player it names.
        if (tallyWinnerId != -1)
            static_cast<ScoreTallyScene*>(scene)->winnerId = tallyWinnerId;
    }
    else if (Is<ArenaScene>(scene))
        OnArenaEntered(*static_cast<ArenaScene*>(scene));
    else if (Is<ModifierScene>(scene))
        OnRouletteEntered(*scene);

    if (scene == GetBottomScene())
    {
        CreateCheatTexts(*scene);
        // Written last, so that the handlers above still see the scene before this one;
        // OnRouletteEntered needs it to tell an arrival from the arena from one from the tally.
        lastSceneType = scene->GetSceneId();
    }
}

void DeathmatchNeoGameMode::OnTallyEntered()
{
    // Reads the records once; match point, winner and draw below all follow from this one reading.
    const NeoRules::TallyReading reading = NeoRules::ReadTally(scores, targetScore);
    matchPointReached = matchPointReached || reading.matchPoint;
    tallyWinnerId = reading.winnerId;
    if (NeoRules::ShouldDraw(reading, halfwayDrawDone, appliedModifiers.empty()) && !modifierPool.empty())
    {
        // Taken from the back of the shuffled pool: {4, 1, 7} gives 7 and leaves {4, 1}.
        const int drawn = modifierPool.back();
        modifierPool.pop_back();
        // A refused duplicate still counts as played.
        (void)ApplyModifier(drawn);
        Stats::OnModifierPlayed(drawn, NeoRules::kModifierCount);
    }
    // Updated after ShouldDraw, which has to see the state before this tally; otherwise the tally
    // that crosses the half would count its own draw as done.
    halfwayDrawDone = halfwayDrawDone || reading.crossedHalf;
}

// Brings what the match has gathered into a fresh arena: the match point sound state, the crowns
// and the applied modifiers.
void DeathmatchNeoGameMode::OnArenaEntered(ArenaScene& arena)
{
    if (matchPointReached)
        Audio::SetState(MatchRules::kMatchStateGroup, MatchRules::kMatchPointState);
    X::Space& world = arena.world;
    X::Internal::Query<CHierarchy, CPlayer>::ForEach(world,
                                                     [&](X::Entity, CHierarchy& node, CPlayer& player)
                                                     {
                                                         // The return below skips only this player; the query
                                                         // goes on with the next one.
                                                         const auto record = scores.find(player.playerId);
                                                         if (record == scores.end() ||
                                                             !NeoRules::WearsCrown(record->second))
                                                             return;
                                                         const X::Entity crown = node.GetChild(2);
                                                         // The crown is already a child of the player and is
                                                         // only made visible by its alpha.
                                                         if (!crown.IsNull() &&
                                                             world.HasComponent<CUniformsForward>(crown))
                                                             world.GetComponent<CUniformsForward>(crown).colour.a =
                                                                 1.0f;
                                                     });
    // The modifier objects outlive the arenas, so each one is applied again to the new arena, in
    // the order of application.
    for (const int index : appliedModifiers)
        if (IModifier* modifier = GetModifier(index))
            modifier->Apply(&arena);
}

void DeathmatchNeoGameMode::OnRouletteEntered(IScene& roulette)
{
    // Arrival from the arena and a pending modifier decide between moving on, showing and going
    // back.
    switch (NeoRules::RouteRoulette(lastSceneType == SceneId::Of<ArenaScene>(), roulettePending))
    {
    case NeoRules::RouletteStep::Forward:
        NextScene();
        break;
    case NeoRules::RouletteStep::Show:
    {
        auto& scene = static_cast<ModifierScene&>(roulette);
        scene.SetModifierTable(modifierNames, modifierDescriptions);
        scene.SpawnModifierBlock(appliedModifiers, modifierPool);
        // Cleared once shown, so that a later roulette without a new modifier does not stop here
        // again.
        roulettePending = false;
        break;
    }
    case NeoRules::RouletteStep::Back:
        PreviousScene();
        break;
    }
}

IScene* DeathmatchNeoGameMode::GetBottomScene() const
{
    for (IScene* scene : GetSceneManager()->GetStack())
        if (!Is<NoScene>(scene))
            return scene;
    return nullptr;
}

// Looks the box up anew on each call, because the entity belongs to the UI space of whichever
// scene is at the bottom. A null result means there is nothing to write to, and callers skip the
// text.
CTextBox* DeathmatchNeoGameMode::FindText(X::Entity entity) const
{
    IScene* bottom = GetBottomScene();
    if (bottom == nullptr || entity.IsNull() || !bottom->ui.IsValid(entity) ||
        !bottom->ui.HasComponent<CTextBox>(entity))
        return nullptr;
    return &bottom->ui.GetComponent<CTextBox>(entity);
}

CTextBox* DeathmatchNeoGameMode::GetCheatText() const
{
    return FindText(cheatTextEntity);
}

CTextBox* DeathmatchNeoGameMode::GetCheatHelp() const
{
    return FindText(cheatHelpEntity);
}

// Both texts start empty, so nothing shows until a code is typed. The stored entities are
// overwritten, and from then on the lookups reach only this scene's texts.
void DeathmatchNeoGameMode::CreateCheatTexts(IScene& scene)
{
    X::Space& ui = scene.ui;
    cheatTextEntity = ui.CreateEntity();
    UI::CreateText(ui, cheatTextEntity, "", kCheatTextName, {1.0f, 1.0f}, {320.0f, 180.0f},
                   {kCheatTextSize, kCheatTextSize}, false);
    CTextBox& text = ui.GetComponent<CTextBox>(cheatTextEntity);
    text.alignment = 1;
    text.fontSize = kCheatTextSize;
    cheatHelpEntity = ui.CreateEntity();
    UI::CreateText(ui, cheatHelpEntity, "", kCheatHelpName, {1.0f, 1.0f}, {320.0f, 330.0f},
                   {kCheatTextSize, kCheatTextSize}, false);
    CTextBox& help = ui.GetComponent<CTextBox>(cheatHelpEntity);
    help.alignment = 0;
    help.fontSize = kCheatTextSize;
}

void DeathmatchNeoGameMode::BuildCheatSequences()
{
    cheatPrefix.SetSequence(kPrefix);
    cheatPrefix.SetIgnoredActions(kTolerated);
    // Start may run more than once, and the loop below only appends.
    cheatCodes.clear();
    cheatHelpText.clear();
    for (int i = 0; i < NeoRules::kModifierCount; ++i)
    {
        std::vector<std::string> code = kPrefix;
        // Two digits for every index: 3 becomes 0 and 3, 12 becomes 1 and 2, and the help line
        // starts with the same pair. This holds for up to 100 modifiers.
        code.push_back(DigitAction(i / 10));
        code.push_back(DigitAction(i % 10));
        InputSequence sequence;
        sequence.SetSequence(std::move(code));
        sequence.SetIgnoredActions(kTolerated);
        cheatCodes.emplace_back(std::move(sequence), i);
        cheatHelpText += std::to_string(i / 10) + std::to_string(i % 10) + " - " + modifierNames[static_cast<size_t>(i)] +
                         "\n";
    }
}

// Feeds one input to the prefix and to every full code. The codes contain the prefix themselves,
// so they advance beside it and need no hand-over once it is complete.
void DeathmatchNeoGameMode::OnCheatInput(const Input::MappedInput& input)
{
    if (cheatPrefix.Update(input))
    {
        if (CTextBox* help = GetCheatHelp())
            help->SetText(cheatHelpText, glm::vec4(1.0f));
        if (CTextBox* text = GetCheatText())
            text->SetText("");
        // Stops the countdown, since the message it would clear has just been emptied.
        cheatTextTimer = 0.0f;
    }
    bool partlyTyped = false;
    // No early exit after a match: each code must see every input to keep its progress right.
    for (auto& [sequence, index] : cheatCodes)
    {
        if (sequence.Update(input))
        {
            const bool applied = ApplyModifier(index);
            if (CTextBox* text = GetCheatText())
                text->SetText(applied ? modifierNames[static_cast<size_t>(index)] : kAlreadyApplied,
                              glm::vec4(1.0f));
            // Update counts this down and then clears the message.
            cheatTextTimer = cheatTextTime;
            if (CTextBox* help = GetCheatHelp())
                help->SetText("");
        }
        partlyTyped = partlyTyped || sequence.GetProgress() >= 1;
    }
    // Judged after all codes took this input. On the prefix's last key they have progress, so the
    // help just shown stays; once no code has any, it is cleared.
    if (!partlyTyped)
        if (CTextBox* help = GetCheatHelp())
            help->SetText("");
}
