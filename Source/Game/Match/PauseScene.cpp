/*
 * Builds the pause menu's entities, routes input to them and holds the rest of the program still
 * until the scene is destroyed. The constructor fills the entry list, builds the menu from it and
 * then freezes; the destructor thaws. There are two ways out: Close pops the scene, while Confirm
 * starts an exit slide that Update carries to its end before Leave sets up what follows. The flags
 * m_closed and m_exit.active shut each other out, so whichever way is taken first stays the only
 * one.
 */
#include "Game/Match/PauseScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/FlagRegistry.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Game/Levels/LevelData.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/MatchContent.h"
#include "Game/Match/TestPlayReturn.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIGameVersion.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIVirtualCursor.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Players/CParticlePhysics.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CParticleEmitter.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/PixelExplosion.h"
#include "Game/Rendering/PostFX/PostFXController.h"
#include "Game/Rendering/PostFX/Shockwave.h"

namespace
{
// Pauses the running components of one type in one space and notes each in the list. The kind
// stands in for the type T, which Thaw needs to pick the matching ThawOne.
template <typename T> void FreezeAll(X::Space& space, PauseScene::Frozen kind, std::vector<PauseScene::FrozenFlag>& out)
{
    X::Internal::Query<T>::ForEach(space,
                                   [&](X::Entity entity, T& component)
                                   {
                                       // A component that was paused before the menu opened is not
                                       // recorded; otherwise Thaw would set it running although
                                       // something else had stopped it.
                                       if (component.paused)
                                           return;
                                       component.paused = true;
                                       out.push_back({&space, entity, kind});
                                   });
}

template <typename T> void ThawOne(X::Space& space, X::Entity entity)
{
    if (space.HasComponent<T>(entity))
        space.GetComponent<T>(entity).paused = false;
}

constexpr glm::vec2 kArrowOffset{-70.0f, 0.0f};
constexpr size_t kControlsEntry = 1;

// Compares addresses only and never looks into the space, so it may be asked about a pointer whose
// space is already destroyed.
bool SpaceIsAlive(const X::Space* space)
{
    for (const X::Space* live : X::Internal::GetSpaces())
        if (live == space)
            return true;
    return false;
}
} // namespace

PauseScene::PauseScene()
{
    // Must be filled before Build, which creates one menu item per entry, from top to bottom. The
    // last entry has to stay the exit one, because the exit options reach it as the group's last
    // member.
    m_entries = {
        {"CONTINUE", "Continue",
         [this]
         {
             UI::PlaySound(1);
             Close();
         }},
        {"CONTROLS", "HowToPlay", [] { UI::PlaySound(1); }},
        {"EXIT TO MENU", "ExitToMenu",
         [this]
         {
             // Nothing is left yet: this only moves the selection to KEEP PLAYING, so a second
             // accept by habit does no harm. The exit itself starts with CONFIRM.
             UI::PlaySound(1);
             (void)world.GetComponent<CUISelectable>(m_keepPlaying).Select();
         }},
    };
    Build();
    Freeze();
}

X::Entity PauseScene::Find(const char* name) const
{
    X::Entity found;
    // The query wants a mutable space, hence the cast; the callback changes nothing. The walk
    // doesn't stop at a hit, so the null check keeps the first of several equal names. Without a
    // match the result is the null entity.
    X::Internal::Query<CName>::ForEach(const_cast<X::Space&>(world),
                                       [&](X::Entity entity, CName& entityName)
                                       {
                                           if (found.IsNull() && entityName.name == name)
                                               found = entity;
                                       });
    return found;
}

void PauseScene::Build()
{
    X::Space& s = world;
    const auto package = UI::GetPackage(kPackage);

    m_root = s.CreateEntity();
    UI::AddNode(s, m_root, X::NullEntity);
    s.AddComponent<CName>(m_root, "Context Root");
    s.AddComponent<CUIContext>(m_root, s, m_root);

    m_exitContext = s.CreateEntity();
    UI::AddNode(s, m_exitContext, m_root);
    s.AddComponent<CName>(m_exitContext, "Context Exit");
    CUIContext& exitContext = s.AddComponent<CUIContext>(m_exitContext, s, m_exitContext);
    // The two callbacks mirror each other: what one shows and enables, the other hides and
    // disables. They read the options and the menu group when they run, so it doesn't matter that
    // none of these exist yet at this point.
    exitContext.SetOnActivated(
        [this](X::Space& space, X::Entity)
        {
            for (const X::Entity option : {m_keepPlaying, m_confirm})
            {
                UI::SetVisible(space, option, true);
                UI::SetColliderEnabled(space, option, true);
            }
            // The last member is EXIT TO MENU. Its collider is off while the two exit options are
            // up and comes back when their context is deactivated.
            UI::SetColliderEnabled(space, m_menu.GetMembers().back(), false);
        });
    exitContext.SetOnDeactivated(
        [this](X::Space& space, X::Entity)
        {
            for (const X::Entity option : {m_keepPlaying, m_confirm})
            {
                UI::SetVisible(space, option, false);
                UI::SetColliderEnabled(space, option, false);
            }
            UI::SetColliderEnabled(space, m_menu.GetMembers().back(), true);
        });

    const X::Entity title = s.CreateEntity();
    UI::CreateText(s, title, "PAUSE", "Pause", {0.2f, 0.12f}, {-0.7f, 0.8f}, {0.0f, 35.0f}, true);
    s.GetComponent<CTextBox>(title).alignment = 0;

    const X::Entity line = s.CreateEntity();
    UI::CreateSprite(s, line, "Pause Line", package, "Line", {324.0f, 29.0f}, {162.0f, 309.0f}, false);
    s.GetComponent<CRender>(line).translucent = true;

    m_black = s.CreateEntity();
    UI::CreateSprite(s, m_black, "Pause Black Background", UI::GetPackage("UI:Textures"), "BlackBackground",
                     {1.0f, 1.0f}, {0.0f, 0.0f}, true);
    s.GetComponent<CUniformsForward>(m_black).colour.a = 0.0f;

    m_pausedBy = s.CreateEntity();
    UI::CreateText(s, m_pausedBy, "Paused by P#", "Who Paused?", {85.0f, 16.0f}, {47.0f, 20.0f}, {0.0f, 8.0f}, false,
                   "Fonts:Vector:SourceCodePro");
    s.GetComponent<CTextBox>(m_pausedBy).alignment = 0;

    // Reads m_arrow through this at the time of the selection; the arrow is created further down,
    // so no option may be selected before that.
    const auto select = [this](X::Space& space, X::Entity entity)
    {
        UI::PlaySound(0);
        UI::PlaceRelativeTo(space, m_arrow, entity, kArrowOffset);
    };
    const auto makeOption = [&](X::Entity& option, const char* text, const char* name, float y)
    {
        option = s.CreateEntity();
        UI::CreateText(s, option, text, name, {102.4f, 28.8f}, {144.0f, y}, {0.0f, 12.0f}, false);
        s.GetComponent<CTextBox>(option).alignment = 0;
        // Options start hidden and without a working collider, the same state the exit context's
        // deactivation callback restores.
        UI::SetVisible(s, option, false);
        s.AddComponent<CUICollider>(option, s, option, glm::vec2(80.0f, 3.0f)).SetEnabled(false);
        s.AddComponent<CUISelectable>(option, s, option, m_exitContext).SetOnSelect(select);
    };
    makeOption(m_keepPlaying, "KEEP PLAYING", "KeepPlaying", 130.0f);
    makeOption(m_confirm, "CONFIRM", "Confirm", 103.0f);
    // Fetched only after both options are made: adding the second CUISelectable can move the
    // first, and a reference taken earlier would dangle.
    CUISelectable& keep = s.GetComponent<CUISelectable>(m_keepPlaying);
    keep.SetUp(m_confirm);
    keep.SetDown(m_confirm);
    // Going back selects the EXIT TO MENU entry, where the player came from, and the pause stays
    // open.
    keep.SetOnAccept(
        [this](X::Space& space, X::Entity)
        {
            UI::PlaySound(1);
            (void)space.GetComponent<CUISelectable>(m_menu.GetMembers().back()).Select();
        });
    CUISelectable& confirm = s.GetComponent<CUISelectable>(m_confirm);
    confirm.SetUp(m_keepPlaying);
    confirm.SetDown(m_keepPlaying);
    confirm.SetOnAccept([this](X::Space&, X::Entity) { Confirm(); });

    m_arrow = s.CreateEntity();
    UI::CreateSprite(s, m_arrow, "Arrow", package, "WhiteArrow", {0.02f, 0.06f}, {-0.85f, 0.5f}, true);
    m_keyboard = s.CreateEntity();
    UI::CreateSprite(s, m_keyboard, "Keyboard", package, "Keyboard", {240.0f, 90.0f}, {425.0f, 300.0f}, false);
    UI::SetVisible(s, m_keyboard, false);
    m_controller = s.CreateEntity();
    UI::CreateSprite(s, m_controller, "Controller", package, "Controller", {360.0f, 200.0f}, {440.0f, 140.0f}, false);
    UI::SetVisible(s, m_controller, false);

    for (size_t i = 0; i < m_entries.size(); ++i)
        BuildEntry(i);
    // Linked after the loop, since an entry has its neighbours only once the whole group is
    // filled.
    m_menu.LinkNeighbours(false, false);
    s.GetComponent<CUISelectable>(m_menu.GetMembers().front()).SetAsDefault();

    // Covers everything with a transform built so far, the black background included, so that one
    // gets its own layer of 0.5 afterwards; the other way round it would end up at 0.51 with the
    // menu. The cursor comes later and takes its own depth, 0.52.
    X::Internal::Query<CTransform>::ForEach(s, [](X::Entity, CTransform& transform) { transform.SetLayer(kLayer); });
    s.GetComponent<CTransform>(m_black).SetLayer(0.5f);

    m_cursor = UIVirtualCursor::Create(s, {100.0f, 100.0f});
    m_cursor->SetDepth(0.52f);
    m_cursor->SetMouseEnabled(true);
    m_cursor->SetStickEnabled(true);
    // Activated last among the menu's steps, when the entries, the default and the arrow that the
    // select callbacks move are in place.
    s.GetComponent<CUIContext>(m_root).Activate();
    m_version = UIGameVersion::Create(s, {1.0f, 1.0f}, {5.0f, 5.0f}, 0.0f);
}

void PauseScene::BuildEntry(size_t index)
{
    X::Space& s = world;
    const MenuEntry& entry = m_entries[index];
    const X::Entity item = s.CreateEntity();
    // Rows are 0.3 apart: entries 0, 1 and 2 sit at y 0.5, 0.2 and -0.1.
    UI::CreateText(s, item, entry.text, entry.name, {0.18f, 0.1f},
                   {-0.6f, 0.5f - 0.3f * static_cast<float>(index)}, {0.0f, 20.0f}, true);
    s.GetComponent<CTextBox>(item).alignment = 0;
    s.AddComponent<CUICollider>(item, s, item, glm::vec2(80.0f, 10.0f));
    CUISelectable& selectable = s.AddComponent<CUISelectable>(item, s, item, m_root);
    // Captures the index and looks the entry up on accept, so the callback holds no reference into
    // the vector.
    selectable.SetOnAccept([this, index](X::Space&, X::Entity) { m_entries[index].action(); });
    selectable.SetOnSelect(
        [this, index](X::Space& space, X::Entity entity)
        {
            UI::PlaySound(0);
            UI::PlaceRelativeTo(space, m_arrow, entity, kArrowOffset);
            // The keyboard and controller pictures show only while CONTROLS is selected; the
            // deselect callback below hides them again, so accepting the entry needs no more than
            // its sound.
            if (index == kControlsEntry)
            {
                UI::SetVisible(space, m_keyboard, true);
                UI::SetVisible(space, m_controller, true);
            }
        });
    selectable.SetOnDeselect(
        [this, index](X::Space& space, X::Entity)
        {
            if (index == kControlsEntry)
            {
                UI::SetVisible(space, m_keyboard, false);
                UI::SetVisible(space, m_controller, false);
            }
        });
    m_menu.Add(item);
}

ArenaScene* PauseScene::GetArena() const
{
    Engine* engine = Engine::Get();
    if (engine == nullptr)
        return nullptr;
    const std::vector<IScene*>& stack = engine->sceneManager.GetStack();
    // The pause is on top once pushed; while it is built it is not yet on
    // the stack, and the arena is the top.
    const bool onStack = !stack.empty() && stack.back() == this;
    // With the stack [arena, pause] this takes index 2 - 2 = 0; during construction the stack is
    // [arena] and 1 - 1 = 0 finds the same scene. A stack too short for that gives null.
    const size_t below = onStack ? 2 : 1;
    if (stack.size() < below)
        return nullptr;
    IScene* scene = stack[stack.size() - below];
    // The id is compared before the static_cast, which checks nothing itself. With another scene
    // on top of the pause, that one is looked at here and the result is null.
    return scene->GetSceneId() == SceneId::Of<ArenaScene>() ? static_cast<ArenaScene*>(scene) : nullptr;
}

void PauseScene::OnDeviceInput(void* listener, int32_t device, Input::MappedInput input)
{
    SceneInputListener<PauseScene>::OwnerOf(listener)->HandleInput(device, input);
}

void PauseScene::HandleInput(int32_t device, const Input::MappedInput& input)
{
    CUIContext& root = world.GetComponent<CUIContext>(m_root);
    // One input may carry several actions; each is tested on its own, in this order, so the accept
    // acts on the entry that a move in the same input has just selected.
    if (input.HasAction("ACTION_Down"))
        (void)root.NavigateDown();
    if (input.HasAction("ACTION_Up"))
        (void)world.GetComponent<CUIContext>(m_root).NavigateUp();
    if (input.HasAction("ACTION_Accept"))
        (void)world.GetComponent<CUIContext>(m_root).Accept();
    if (input.HasAction("ACTION_Back") || input.HasAction("ACTION_Start"))
    {
        const ArenaScene* arena = GetArena();
        // Only the device that paused may close this way, or any device when none is recorded
        // (-1). Without an arena below, Back and Start do nothing.
        if (arena != nullptr && (arena->GetPausingDevice() == device || arena->GetPausingDevice() == -1))
        {
            // The same condition Close tests, so the sound is heard only when the call really
            // closes something.
            if (!m_closed && !m_exit.active)
                UI::PlaySound(1);
            Close();
        }
    }
}

void PauseScene::Confirm()
{
    // A second CONFIRM must not restart the slide, and a pause already popped must not begin one.
    if (m_exit.active || m_closed)
        return;
    UI::PlaySound(1);
    m_exit.active = true;
    (void)Audio::ExecuteActionOnEvent(MatchContent::kMatchMusicEvent);
    // Looked up with find rather than the index operator, so a flag that was never registered
    // isn't created here.
    if (auto flag = FlagRegistry().find(kMatchMusicPlaying); flag != FlagRegistry().end())
        flag->second.value = false;
}

void PauseScene::Leave()
{
    Engine* engine = Engine::Get();
    if (engine == nullptr)
        return;
    // A test play ends here when ReturnToEditor reports that it took over; no new match is made
    // then.
    if (TestPlay::ReturnToEditor(*engine))
        return;
    // Null when there is no holder, no current mode or a mode of another family; without a mode
    // there is neither an index to repeat nor players to carry over.
    auto* current = engine->gameModeHolder ? dynamic_cast<KorvaneGameMode*>(engine->gameModeHolder->GetCurrentMode())
                                           : nullptr;
    if (current == nullptr)
        return;
    // The new mode is created first and then takes its players from the old one, which therefore
    // has to stay alive through CreateGameMode. If no mode comes back, nothing is copied.
    if (KorvaneGameMode* next = CreateGameMode(current->GetModeIndex()))
        next->CopyPlayers(*current);
}

void PauseScene::UpdatePausedBy()
{
    CTextBox& text = world.GetComponent<CTextBox>(m_pausedBy);
    ArenaScene* arena = GetArena();
    const int32_t device = arena != nullptr ? arena->GetPausingDevice() : -1;
    // No arena and no recorded device both end here with an empty text, so past this point the
    // arena is known to exist.
    if (device == -1)
    {
        text.SetText("", glm::vec4(1.0f));
        return;
    }
    text.SetText("Paused by [P" + std::to_string(device + 1) + "]", glm::vec4(1.0f));
    const glm::vec4 colour = arena->GetPlayerManager().GetPlayerColor(device);
    // Tints the brackets around the player's name: in "Paused by [P1]" the "[" is character 10 and
    // the "]" is 13. These places hold for one-digit player numbers, and changing the wording
    // means moving them.
    text.SetCharColour(10, colour);
    text.SetCharColour(13, colour);
}

PauseScene::~PauseScene()
{
    // Done in the destructor, so it happens whichever way the scene goes. The base class and its
    // world are still whole at this point.
    Thaw();
}

void PauseScene::Freeze()
{
    for (X::Space* space : X::Internal::GetSpaces())
    {
        FreezeAll<CAnimation>(*space, Frozen::Animation, m_frozen);
        FreezeAll<CCamera>(*space, Frozen::Camera, m_frozen);
        FreezeAll<CParticleEmitter>(*space, Frozen::Emitter, m_frozen);
        FreezeAll<CParticlePhysics>(*space, Frozen::ParticleBody, m_frozen);
    }
    // Without a post effect context only the components are frozen; Thaw then finds an empty
    // effect list.
    if (PostFXController::instance == nullptr || PostFXController::instance->context == nullptr)
        return;
    GameRenderingContext& context = *PostFXController::instance->context;
    IPauseable* effects[] = {context.GetPipeline<PostFX::Shockwave>(), context.GetPipeline<PostFX::ChromaticAberration>(),
                             context.GetPipeline<PostFX::PixelExplosion>()};
    for (IPauseable* effect : effects)
    {
        // As with the components, an effect paused by someone else is left out and so stays paused
        // afterwards.
        if (effect != nullptr && !effect->paused)
        {
            effect->paused = true;
            m_frozenEffects.push_back(&effect->paused);
        }
    }
}

void PauseScene::Thaw()
{
    // Only what still lives: a space gone, an entity destroyed or a component
    // removed while paused has nothing left to thaw.
    for (const FrozenFlag& flag : m_frozen)
    {
        // The order matters: the space must be known to live before it may be asked about the
        // entity, and ThawOne checks the component last.
        if (!SpaceIsAlive(flag.space) || !flag.space->IsValid(flag.entity))
            continue;
        switch (flag.kind)
        {
        case Frozen::Animation: ThawOne<CAnimation>(*flag.space, flag.entity); break;
        case Frozen::Camera: ThawOne<CCamera>(*flag.space, flag.entity); break;
        case Frozen::Emitter: ThawOne<CParticleEmitter>(*flag.space, flag.entity); break;
        case Frozen::ParticleBody: ThawOne<CParticlePhysics>(*flag.space, flag.entity); break;
        }
    }
    // Emptying both lists makes a second Thaw do nothing instead of waking things paused since the
    // first.
    m_frozen.clear();
    // The effects belong to the rendering context, which outlives every scene.
    for (bool* paused : m_frozenEffects)
        *paused = false;
    m_frozenEffects.clear();
}

void PauseScene::Update(float dt)
{
    IScene::Update(dt);
    if (m_exit.active)
    {
        // While the slide runs, the cursor, the caption and the fade stand still. Leave comes in
        // the first update that finds the timer used up, not in the one that uses it up.
        if (m_exit.timer > 0.0f)
        {
            m_exit.Update(dt);
            return;
        }
        if (!m_left)
        {
            // Set before the call, so Leave runs once even if this scene is updated for more
            // frames afterwards.
            m_left = true;
            Leave();
        }
        return;
    }
    m_cursor->Update(dt);
    UpdatePausedBy();
    // Fades the background to half black in an eighth of a second: at 60 frames a second alpha
    // grows by about 0.067 a frame and min stops it at 0.5 in the eighth.
    m_blackAlpha = std::min(0.5f, m_blackAlpha + 4.0f * dt);
    world.GetComponent<CUniformsForward>(m_black).colour.a = m_blackAlpha;
}

void PauseScene::Close()
{
    // After CONFIRM the exit to a new match is under way: nothing to close.
    if (m_closed || m_exit.active)
        return;
    // Set before the event, so a listener that leads back into Close returns at the check above
    // instead of popping a second scene.
    m_closed = true;
    onPopScene.Invoke();
}
