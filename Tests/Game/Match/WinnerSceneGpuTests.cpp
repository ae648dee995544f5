// The winner screen on the shared rendering stack: its timing, its continue,
// its leaving and its picture with four players.

#include "../UI/SoundKitSession.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Core/FlagRegistry.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/SetTextureFromAsset.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/DeathmatchClassicGameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/MatchContent.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/UI/UIPlayerPortrait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// At this step 90 updates come to about three seconds and 100 to about 3.3.
constexpr float kFrame = 1.0f / 30.0f;

Input::MappedInput Pressed(const char* action)
{
    Input::MappedInput input;
    input.actions.insert(Input::MappedName(action));
    return input;
}

// Supplies a finished match and a factory that counts how often a new one is requested. Tests add
// players first, then build the scene with `Winner()`, then drive it by hand.
class WinnerSceneTest : public SceneCapture::SceneTest
{
  protected:
    void SetUp() override
    {
        SceneCapture::SceneTest::SetUp();
        InstallGameModeFactory(
            [this](int index) -> KorvaneGameMode*
            {
                ++requests;
                EXPECT_EQ(index, GameModes::kClassicDeathmatch);
                auto* mode = new DeathmatchClassicGameMode(&manager);
                // The holder gets the same pointer that is returned, which lets a test inspect the
                // new mode through `GetPendingMode()`.
                holder.SetPendingMode(mode);
                return mode;
            });
        // One present and one absent player with different variants, so the continue test can tell
        // a faithful copy of the list from a rebuilt one.
        finished.players = {PlayerInfo{.id = 4, .variant = 2, .present = true},
                            PlayerInfo{.id = 7, .variant = 1, .present = false}};
    }
    void TearDown() override
    {
        // The factory lambda captures this fixture, so it must be gone before the fixture is.
        InstallGameModeFactory({});
        SceneCapture::SceneTest::TearDown();
    }

    void AddPlayer(int32_t id, uint32_t previousScore, std::array<int32_t, 3> colour, int portraitTexture)
    {
        PlayerScore& record = finished.scores[id];
        record.id = id;
        // The lookup above has already inserted the entry, so the first player gets 0 and the
        // second 1. This relies on each id being added once.
        record.joinOrder = static_cast<int32_t>(finished.scores.size()) - 1;
        record.previousScore = previousScore;
        record.colour = colour;
        record.portraitTexture = portraitTexture;
    }

    // Ranks are worked out during this call, so players have to be added beforehand. No players at
    // all is accepted too, as the leaving test does.
    std::unique_ptr<WinnerScene> Winner()
    {
        auto scene = std::make_unique<WinnerScene>();
        scene->SetResults(MatchRules::WinnerRows(finished.scores), finished);
        return scene;
    }

    // A robot recoloured with the default palette of the given slot.
    int Robot(size_t slot)
    {
        const auto asset = AssetRegistry::GetAsset<AssetRegistry::Asset>("UI:Textures:Ronin:Ronin").lock();
        EXPECT_TRUE(asset);
        // The failure is already recorded; returning early keeps the null asset from being
        // dereferenced below.
        if (!asset)
            return 0;
        const Image indexed = Image::Load(asset->GetOSPath(), 4);
        const Image overlay = Image::CreateBlank(indexed.GetWidth(), indexed.GetHeight(), 4);
        Image tinted = Image::CreateBlank(indexed.GetWidth(), indexed.GetHeight(), 4);
        indexed.ApplyPaletteWithAlpha(overlay, tinted, Image::BuildPlayerPalette(GetDefaultPaletteChoices()[slot]));
        // The caller receives only a slot number, so the fixture holds the texture itself until
        // the picture has been taken.
        robots.push_back(std::make_unique<TextureWrapper>(tinted, GetDevice()));
        return robots.back()->GetSlot();
    }

    // Declared first because the holder and the finished mode are constructed with its address,
    // and both are destroyed before it.
    SceneManager manager;
    GameModeHolder holder{&manager};
    DeathmatchClassicGameMode finished{&manager};
    std::vector<std::unique_ptr<TextureWrapper>> robots;
    int requests = 0;
};

TEST_F(WinnerSceneTest, InputIsIgnoredForTheFirstThreeSeconds)
{
    AddPlayer(4, 6, {255, 0, 0}, 0);
    std::unique_ptr<WinnerScene> scene = Winner();
    for (int frame = 0; frame < 90; ++frame)
    {
        // Accept is pressed in each of the 90 frames, so a press that was merely stored for later
        // would also have to stay without effect.
        scene->Update(kFrame);
        scene->HandleInput(Pressed("ACTION_Accept"));
    }
    EXPECT_FALSE(scene->IsInputEnabled());
    EXPECT_EQ(requests, 0);
    // Ten more frames step well past the limit, so rounding in the summed frame times cannot
    // decide the result.
    for (int frame = 0; frame < 10; ++frame)
        scene->Update(kFrame);
    EXPECT_TRUE(scene->IsInputEnabled());
    scene->HandleInput(Pressed("action_start")); // names match in any case
    EXPECT_EQ(requests, 1);
}

TEST_F(WinnerSceneTest, TwoPlayersShowTheWinnerAndOneRunnerUpInTheRow)
{
    AddPlayer(4, 5, {255, 0, 0}, 0);
    // Joins second but scores higher, which separates rank from join order: the first portrait
    // must read "1ST" and still "P2".
    AddPlayer(7, 6, {0, 0, 255}, 0);
    std::unique_ptr<WinnerScene> scene = Winner();
    ASSERT_EQ(scene->GetPortraits().size(), 2u);
    X::Space& s = scene->world;
    const auto textOf = [&s](X::Entity entity) { return s.GetComponent<CTextBox>(entity).text; };
    EXPECT_EQ(textOf(scene->GetPortraits()[0]->GetBottomText()), "1ST");
    EXPECT_EQ(textOf(scene->GetPortraits()[0]->GetTopText()), "P2");
    EXPECT_EQ(textOf(scene->GetPortraits()[1]->GetBottomText()), "2ND");
    const X::Entity runnerUp = scene->GetPortraits()[1]->GetRoot();
    EXPECT_EQ(TransformHandle::Make(s, runnerUp).GetWorldPosition(), glm::vec2(300.0f, 130.0f));
}

TEST_F(WinnerSceneTest, ContinuingTwiceStartsOneMatchOfTheSameModeWithTheSamePlayers)
{
    AddPlayer(4, 6, {255, 0, 0}, 0);
    std::unique_ptr<WinnerScene> scene = Winner();
    for (int frame = 0; frame < 100; ++frame)
        scene->Update(kFrame);
    scene->HandleInput(Pressed("ACTION_Accept"));
    // A different action that would also continue, sent after the match has been requested;
    // `requests` would reach 2 if the scene did not remember the first press.
    scene->HandleInput(Pressed("ACTION_Back"));
    EXPECT_EQ(requests, 1);
    auto* next = dynamic_cast<DeathmatchClassicGameMode*>(holder.GetPendingMode());
    // The cast gives null for a missing mode as well as for one of another type, and the lines
    // below dereference it.
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->players.size(), 2u);
    EXPECT_EQ(next->players[0].variant, 2);
    EXPECT_FALSE(next->players[1].present);
    // Players carry over, scores do not.
    EXPECT_TRUE(next->scores.empty());
}

TEST_F(WinnerSceneTest, LeavingStopsTheMatchMusicAndClearsItsFlag)
{
    // Declared before the scene so that it is still alive when the scene is destroyed.
    SoundKitSession sound;
    std::unique_ptr<WinnerScene> scene = Winner();
    FlagRegistry().at(kMatchMusicPlaying).value = true;
    // Emptied after construction, so a stop found later can only come from the destruction on the
    // next line.
    KSound::ClearActivityLog();
    scene.reset();
    EXPECT_FALSE(FlagRegistry().at(kMatchMusicPlaying).value);
    bool stopped = false;
    // Other activity may be logged as well, so the whole log is searched. `&&` binds tighter than
    // `|=`, which makes each record count only if both conditions hold.
    for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
        stopped |= record.kind == KSound::Activity::StopEvent && record.id == MatchContent::kMatchMusicEvent;
    EXPECT_TRUE(stopped);
}

TEST_F(WinnerSceneTest, FourPlayersAsTheScreenShowsThem)
{
    // Scores of 15, 16, 9 and 12 leave no ties, so the order is fixed as players 2, 1, 4, 3 and
    // differs from the order of joining.
    AddPlayer(1, 15, {227, 52, 47}, Robot(0));
    AddPlayer(2, 16, {52, 120, 227}, Robot(1));
    AddPlayer(3, 9, {245, 190, 40}, Robot(2));
    AddPlayer(4, 12, {70, 190, 90}, Robot(3));
    std::unique_ptr<WinnerScene> scene = Winner();
    // Runs past the three seconds in which input is ignored, so the picture shows the screen after
    // that point.
    for (int frame = 0; frame < 100; ++frame)
        scene->Update(kFrame);
    const Golden::Pixels frame = Capture(3);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "WinnerScene4Players", {2, 64}));
}
using BackdropTest = SceneCapture::SceneTest;

TEST_F(BackdropTest, AFactoryArenaGetsItsBackgroundBehindEverythingAndThreeLights)
{
    SceneManager manager;
    DeathmatchClassicGameMode mode(&manager);
    X::Space world;
    mode.SelectBackdrop("Factory");
    mode.GetCurrentBackdrop().Apply(world);
    int lights = 0;
    // Checks inside the callback run only for entities that match, so the counter is what proves
    // there were three.
    X::Internal::Query<CTransform, CLight>::ForEach(world, [&lights](X::Entity, CTransform&, CLight& light) {
        EXPECT_EQ(light.GetRadius(), 16.0f);
        ++lights;
    });
    EXPECT_EQ(lights, 3);
    int backgrounds = 0;
    X::Internal::Query<CName, CTransform, CUniformsForward>::ForEach(
        world,
        [&backgrounds](X::Entity, CName& name, CTransform& transform, CUniformsForward& uniforms)
        {
            EXPECT_EQ(name.name, "Factory Background");
            EXPECT_EQ(transform.GetLayer(), -0.5f);
            EXPECT_EQ(uniforms.textureName, "ClassicMode:Environment:Textures:Background");
            // A name alone would not show that the picture loaded; an unresolved one ends up with
            // the missing texture's index.
            EXPECT_NE(uniforms.textureIndex, MissingTextureIndex());
            ++backgrounds;
        });
    EXPECT_EQ(backgrounds, 1);

    // The editor's test arena: its own picture and no lights; an unknown
    // picture shows the missing texture.
    X::Space holodeck;
    // Applied to a space of its own, since the factory's three lights would otherwise be counted
    // again below.
    mode.SelectBackdrop("Holodeck");
    // Works on a copy, so the made-up picture name does not reach the mode's own backdrop.
    ArenaBackdrop unknown = mode.GetCurrentBackdrop();
    unknown.backgroundName = "LevelEditor:Environment:Textures:NoSuchPicture";
    unknown.Apply(holodeck);
    X::Internal::Query<CUniformsForward>::ForEach(holodeck, [](X::Entity, CUniformsForward& uniforms)
                                                  { EXPECT_EQ(uniforms.textureIndex, MissingTextureIndex()); });
    int holodeckLights = 0;
    X::Internal::Query<CLight>::ForEach(holodeck, [&holodeckLights](X::Entity, CLight&) { ++holodeckLights; });
    EXPECT_EQ(holodeckLights, 0);
}
} // namespace
