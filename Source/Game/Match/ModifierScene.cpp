/*
 * Builds the modifier screen and drives its one-shot sequence: spin, stop, fall, land, leave. The
 * constructor builds the fixed UI with the prompt hidden; after that SetModifierTable has to run
 * before SpawnModifierBlock, because blocks take their names from the table as they are built.
 * Update then advances the sequence through UpdateRoulette, where dropping marks the switch from
 * hopping to falling, and Land sets landed, which opens HandleInput. The public fields hold the
 * state that these steps share.
 */
#include "Game/Match/ModifierScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/AudioEmitter.h"
#include "Engine/Source/Core/FlagRegistry.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/CGravity.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/PostFXController.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPrompt.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// A name of 14 characters fills the block's width. The interface font's
// capitals are about as wide as tall, so that is size 9 here.
constexpr float kNameSize = 9.0f;
constexpr float kNameLength = 14.0f;
// Grey level of the unnamed base block, which tells it apart from the modifier blocks above it.
constexpr float kBaseGrey = 0.25f;

// A flag that was never registered reads as false, so the first scene to ask finds the music not
// playing.
bool MatchMusicPlaying()
{
    const auto flag = FlagRegistry().find(kMatchMusicPlaying);
    return flag != FlagRegistry().end() && flag->second.value;
}

// Updates the flag when it exists and registers it already set otherwise, so either path makes
// MatchMusicPlaying return true.
void SetMatchMusicPlaying()
{
    if (auto flag = FlagRegistry().find(kMatchMusicPlaying); flag != FlagRegistry().end())
        flag->second.value = true;
    else
        RegisterFlag(kMatchMusicPlaying, "The match music is playing", true);
}
} // namespace

ModifierScene::ModifierScene() : m_skeleton(this, world, "UIContext")
{
    BuildUI();
}

ModifierScene::~ModifierScene() = default;

void ModifierScene::BuildUI()
{
    X::Space& s = world;
    s.AddComponent<CCamera>(s.CreateEntity());
    const std::weak_ptr<AssetRegistry::Package> textures = UI::GetPackage(kTextures);
    const X::Entity background = s.CreateEntity();
    UI::CreateSprite(s, background, "Background", textures, "Background", {1.0f, 1.0f}, {0.0f, 0.0f}, true);
    s.GetComponent<CTransform>(background).SetLayer(-0.1f);

    // Starts empty; Land fills it in. The position given here is temporary, since
    // SpawnModifierBlock moves the text above the landing slot once the stack height is known.
    modifierText = s.CreateEntity();
    UI::CreateText(s, modifierText, "", "ModifierText", {1.0f, 1.0f},
                   {blockSize.x * 0.5f + stackOrigin.x + 10.0f, 160.0f}, {kDescriptionSize, kDescriptionSize}, false,
                   FontSourceCodePro().GetAssetName());
    s.GetComponent<CTextBox>(modifierText).alignment = 1;

    prompt = UIPrompt::Create(s, {1.0f, 1.0f}, {510.0f, 20.0f}, 0.0f);
    prompt->SetSelectText("CONTINUE");
    prompt->SetBackEnabled(false);
    // Stays hidden until Land, matching HandleInput, which ignores input before then.
    prompt->SetVisible(false);

    // The flag outlives this scene, so a later roulette in the same match does not post the music
    // event a second time while the flag is still set.
    if (!MatchMusicPlaying())
    {
        (void)Audio::PostEvent(kMatchMusicEvent);
        SetMatchMusicPlaying();
    }
}

void ModifierScene::SetModifierTable(std::vector<std::string> modifierNames,
                                     std::vector<std::string> modifierDescriptions)
{
    // Both lists are indexed by modifier index. A missing description is tolerated in Land, but
    // UpdateRoulette indexes names without a check, so names must cover every candidate.
    names = std::move(modifierNames);
    descriptions = std::move(modifierDescriptions);
}

float ModifierScene::TextSizeFor(size_t length)
{
    if (length == 0)
        return kNameSize;
    // The factor never exceeds 1, so short names are not enlarged. A name of 21 characters gets 9
    // * 14 / 21 = 6, while one of 5 characters stays at 9. The zero case above avoids a division
    // by zero.
    return kNameSize * std::min(1.0f, kNameLength / static_cast<float>(length));
}

// Returns the null entity for an invalid entity, or for one that neither is a text nor has a text
// as its first child. Only child 0 is looked at, so the label must stay the first node attached to
// a block.
X::Entity ModifierScene::TextOf(X::Entity entity) const
{
    if (entity.IsNull() || !world.IsValid(entity))
        return X::NullEntity;
    if (world.HasComponent<CTextBox>(entity))
        return entity;
    if (!world.HasComponent<CHierarchy>(entity))
        return X::NullEntity;
    const X::Entity child = world.GetComponent<CHierarchy>(entity).GetChild(0);
    return !child.IsNull() && world.HasComponent<CTextBox>(child) ? child : X::NullEntity;
}

void ModifierScene::SetModifierText(X::Entity entity, const std::string& text)
{
    const X::Entity target = TextOf(entity);
    if (target.IsNull())
        return;
    CTextBox& box = world.GetComponent<CTextBox>(target);
    box.SetText(text, glm::vec4(1.0f));
    box.fontSize = TextSizeFor(text.size());
}

// Makes a sprite with a label attached as its child and returns the sprite. An index outside the
// name table, such as the -1 used for the base, leaves the label empty.
X::Entity ModifierScene::BuildModifierBlock(int32_t index, glm::vec2 position)
{
    X::Space& s = world;
    const X::Entity block = s.CreateEntity();
    UI::CreateSprite(s, block, "ModifierBlock", UI::GetPackage(kTextures), "RoundedSquare", blockSize, position, false);
    UI::AddNode(s, block, X::NullEntity);
    const X::Entity label = s.CreateEntity();
    // The label's scale is the inverse of the block's size, so the two multiply to 1 and the
    // glyphs are not stretched. If blockSize changes, this follows by itself.
    UI::CreateText(s, label, "", "ModifierBlockText", {1.0f / blockSize.x, 1.0f / blockSize.y}, {0.0f, 0.0f},
                   {kBlockTextSize, kBlockTextSize}, false, FontOperationalAmplifier().GetAssetName());
    UI::AddNode(s, label, block);
    // This size lasts only for a label without a name, since SetModifierText below sets its own.
    s.GetComponent<CTextBox>(label).fontSize = kBlockTextSize;
    TransformHandle::Make(s, block).SetWorldPosition(position);
    if (index >= 0 && static_cast<size_t>(index) < names.size())
        SetModifierText(block, names[static_cast<size_t>(index)]);
    return block;
}

// Stacks all applied modifiers but the last as resting blocks and hangs the last one above them.
// With three applied, the resting blocks sit at y 30 and 70, the base at -10, and the falling
// block lands at 30 + 40 * 2 = 110, with its description at 170.
void ModifierScene::SpawnModifierBlock(std::vector<int32_t> applied, std::vector<int32_t> pool)
{
    if (applied.empty())
    {
        // Returns before fallingBlock is set, so Update has no roulette to run.
        onBack.Invoke();
        return;
    }
    const X::Entity base = BuildModifierBlock(-1, {stackOrigin.x, stackOrigin.y - blockSize.y});
    world.GetComponent<CUniformsForward>(base).colour = {kBaseGrey, kBaseGrey, kBaseGrey, 1.0f};
    const size_t n = applied.size();
    for (size_t i = 0; i + 1 < n; ++i)
        BuildModifierBlock(applied[i], {stackOrigin.x, stackOrigin.y + blockSize.y * static_cast<float>(i)});

    chosenIndex = applied.back();
    // The drawn modifier is added back to the pool's names, so the hops can show it too and the
    // wheel has at least one candidate.
    candidates = std::move(pool);
    candidates.push_back(chosenIndex);
    fallingBlock = BuildModifierBlock(chosenIndex, {stackOrigin.x, dropHeight});
    world.AddComponent<CPhysics>(fallingBlock);
    // Gravity stays off so the block hangs at dropHeight while the names hop; the wheel's Stop
    // step turns it on.
    world.AddComponent<CGravity>(fallingBlock).enabled = 0;
    world.AddComponent<AudioEmitter>(fallingBlock);
    landingHeight = stackOrigin.y + blockSize.y * static_cast<float>(n - 1);
    world.GetComponent<CTransform>(modifierText).SetPosition({stackOrigin.x, landingHeight + 1.5f * blockSize.y});
}

// Does nothing when the falling block has no emitter.
void ModifierScene::PostOnBlock(uint32_t event) const
{
    if (world.HasComponent<AudioEmitter>(fallingBlock))
        (void)world.GetComponent<AudioEmitter>(fallingBlock).PostEvent(event);
}

void ModifierScene::UpdateRoulette(float dt)
{
    if (!dropping)
    {
        const size_t m = candidates.size();
        switch (wheel.Tick(dt, m))
        {
        case RouletteWheel::Step::Wait:
            return;
        case RouletteWheel::Step::Hop:
            // Adds an offset from 1 to m - 1, so a hop never shows the same name twice in a row.
            // With m = 4 and index 3, the offsets 1 to 3 give 0, 1 and 2.
            candidateIndex = static_cast<int32_t>(
                (static_cast<size_t>(candidateIndex) + 1 + static_cast<size_t>(std::rand()) % (m - 1)) % m);
            SetModifierText(fallingBlock, names[static_cast<size_t>(candidates[static_cast<size_t>(candidateIndex)])]);
            PostOnBlock(kHopEvent);
            ++m_hops;
            return;
        case RouletteWheel::Step::Stop:
            world.GetComponent<CGravity>(fallingBlock).enabled = 1;
            dropping = true;
            SetModifierText(fallingBlock, names[static_cast<size_t>(chosenIndex)]);
            // The hop sound plays only when stopping changes the displayed name; if the wheel
            // already rests on the drawn one, nothing visibly hops.
            if (candidates[static_cast<size_t>(candidateIndex)] != chosenIndex)
                PostOnBlock(kHopEvent);
            return;
        }
    }
    TransformHandle block = TransformHandle::Make(world, fallingBlock);
    const glm::vec2 position = block.GetWorldPosition();
    if (position.y > landingHeight)
        return;
    // A step can carry the block past its slot, so it is put back exactly on the landing height
    // before anything else happens.
    block.SetWorldPosition({position.x, landingHeight});
    // Gravity doubles as the not-yet-landed mark: Land switches it off, so later frames only hold
    // the block in place and the landing effects fire once.
    if (world.GetComponent<CGravity>(fallingBlock).enabled != 0)
        Land();
}

void ModifierScene::Land()
{
    world.GetComponent<CGravity>(fallingBlock).enabled = 0;
    CPhysics& body = world.GetComponent<CPhysics>(fallingBlock);
    body.SetVelocity({0.0f, 0.0f});
    // The rest of the current fixed step would carry the block on below its slot.
    body.stepDisplacement = {0.0f, 0.0f};
    ShakeCameras();
    // The colour effect is optional: without a controller, a context or the pipeline, the landing
    // carries on without it.
    if (PostFXController::instance != nullptr && PostFXController::instance->context != nullptr)
        if (auto* aberration = PostFXController::instance->context->GetPipeline<PostFX::ChromaticAberration>())
        {
            aberration->remaining = kAberrationSeconds;
            aberration->duration = kAberrationSeconds;
            aberration->strength = kAberrationStrength;
        }
    PostOnBlock(kLandingEvent);
    // A negative index turns into a huge unsigned value and fails this test as well, leaving the
    // description empty.
    if (static_cast<size_t>(chosenIndex) < descriptions.size())
        world.GetComponent<CTextBox>(modifierText)
            .SetText(descriptions[static_cast<size_t>(chosenIndex)], glm::vec4(1.0f));
    landed = true;
    prompt->SetVisible(true);
}

void ModifierScene::ShakeCameras()
{
    X::Internal::Query<CCamera>::ForEach(world, [](X::Entity, CCamera& camera)
                                         { camera.StartShake(kShakeStrength, kShakeSeconds); });
}

void ModifierScene::HandleInput(const Input::MappedInput& input)
{
    // Keeps a button press during the spin or the fall from skipping the result.
    if (!landed)
        return;
    if (input.HasAction("ACTION_Accept") || input.HasAction("ACTION_Back") || input.HasAction("ACTION_Start"))
        m_skeleton.Leave([this] { onBack.Invoke(); });
}

void ModifierScene::Update(float dt)
{
    (void)m_skeleton.Step(dt);
    // The roulette runs before the prompt, so the prompt gets its first update in the same frame
    // as the landing.
    if (!fallingBlock.IsNull())
        UpdateRoulette(dt);
    if (landed)
        prompt->Update(dt);
}
