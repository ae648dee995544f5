/*
 * Checks the level editor's data: painting tiles, working out the allowed game modes, saving,
 * loading and test play. Tiles go through the brush into the current layer, and a save turns the
 * layers into a level file that a second Data object on the same registry reads back. Levels in
 * the Local category live as files in the local folder, while those of other categories are found
 * through the asset registry under a colon-separated name. Failed loads report through the error
 * fields, whereas refused or impossible saves throw.
 */
#include "Engine/Source/Assets/AssetFolders.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/LevelTestEnvironment.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/PresetRegistry.h"
#include "Game/Match/CreateGameMode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace LevelTests;

namespace
{
// Cells are stored by column and then by row, so the size of the outer map is the number of
// columns in use and the tiles have to be summed.
size_t TileCount(const LevelEditor::Layer& layer)
{
    size_t count = 0;
    for (const auto& [x, column] : layer.cells)
        count += column.size();
    return count;
}

class LevelDataTest : public testing::Test
{
  protected:
    void SetUp() override { std::filesystem::remove_all(LevelTestEnvironment::LocalFolder()); }

    // Painting goes through the brush, which afterwards stays on the last type painted. The tiles
    // land in the current layer, so a test that wants another layer must select it first.
    void Paint(std::initializer_list<std::pair<glm::ivec2, uint32_t>> tiles)
    {
        for (const auto& [cell, type] : tiles)
        {
            data.brush = type;
            data.PlaceTile(cell);
        }
    }

    LevelRegistry registry;
    LevelEditor::Data data{registry};
};

TEST_F(LevelDataTest, TheDefaultFrameIsOneHundredSixtyColliders)
{
    data.ResetToDefault();
    ASSERT_EQ(data.layers.size(), 1u);
    // The grid is 40 by 23: two floor rows give 80, the top row 40, and the two side columns 20
    // each for the rows between.
    EXPECT_EQ(TileCount(data.layers[0]), 160u);
    for (const glm::ivec2 cell :
         {glm::ivec2(5, 0), glm::ivec2(5, 1), glm::ivec2(5, 22), glm::ivec2(0, 10), glm::ivec2(39, 10)})
        EXPECT_EQ(data.layers[0].cells.at(cell.x).at(cell.y).type, ColliderId());
    EXPECT_FALSE(data.layers[0].cells.at(5).contains(2));
    // All three mode bits are set first, to show that the update also clears chosen modes that are
    // no longer allowed. The frame has no spawns, so none remain.
    data.gameModes = 7;
    data.UpdateAllowedGameModes();
    EXPECT_EQ(data.allowedGameModes, 0u);
    EXPECT_EQ(data.gameModes, 0u);
    EXPECT_EQ(data.tileCounts.at(ColliderId()), 160u);
}

TEST_F(LevelDataTest, AllowedGameModesFollowTheSpawnTiles)
{
    struct Row
    {
        int spawns;
        int oddballs;
        uint32_t allowed;
    };
    // Fewer than four spawns allow nothing, whatever the oddballs. Four allow the two low bits,
    // and an oddball tile adds the third. The chosen modes 0b101 are then masked: with four spawns
    // and no oddball, 5 & 3 leaves 1.
    for (const Row row : {Row{3, 0, 0}, Row{4, 0, 3}, Row{4, 1, 7}, Row{0, 1, 0}, Row{3, 2, 0}})
    {
        data.Reset(true);
        for (int i = 0; i < row.spawns; ++i)
            Paint({{{i + 2, 2}, SpawnId()}});
        // Row 5 keeps these clear of the spawns in row 2; a shared cell would cost a spawn and
        // change the result.
        for (int i = 0; i < row.oddballs; ++i)
            Paint({{{i + 2, 5}, OddballId()}});
        data.gameModes = 0b101;
        data.UpdateAllowedGameModes();
        EXPECT_EQ(data.allowedGameModes, row.allowed) << row.spawns << " spawns, " << row.oddballs << " oddballs";
        EXPECT_EQ(data.gameModes, 0b101u & row.allowed);
    }
}

TEST_F(LevelDataTest, WithoutALayerPaintingAndTheFrameDoNothing)
{
    // Without layers every edit must be a no-op, and the default frame does not create a layer of
    // its own.
    data.Reset(false);
    data.brush = ColliderId();
    data.PlaceTile({1, 1});
    data.EraseTile({1, 1});
    data.ResetToDefault();
    EXPECT_TRUE(data.layers.empty());
    data.Reset(true);
    // Only layer 0 exists here, so the index is out of range and the tile is dropped instead of
    // going into another layer.
    data.currentLayer = 3;
    data.PlaceTile({1, 1});
    EXPECT_TRUE(data.layers[0].cells.empty());
}

TEST_F(LevelDataTest, BrushAndTileColours)
{
    EXPECT_EQ(data.GetBrushColor(), glm::vec3(0.0f)); // the empty brush
    data.brush = PlatformId();
    EXPECT_EQ(data.GetBrushColor(), glm::vec3(0.6f));
    EXPECT_EQ((LevelEditor::PlacedTile{{0, 0}, SpawnId()}.GetEditorColor()), glm::vec3(0.427f, 0.506f, 0.89f));
    // Noting a name gives it an id but no editor colour, so the tile is drawn in the red fallback.
    const uint32_t unknown = Tiles::NoteTypeName("Ice");
    EXPECT_EQ((LevelEditor::PlacedTile{{0, 0}, unknown}.GetEditorColor()), glm::vec3(1.0f, 0.0f, 0.0f));
}

TEST_F(LevelDataTest, ALocalSaveDropsCellsOutsideTheGridAndLoadsBack)
{
    data.ResetToDefault();
    // The first three cells lie just outside columns 0 to 39 and rows 0 to 22. Painting accepts
    // them; the save drops them. The frame's 160 tiles and the spawn make the 161 expected after
    // loading.
    Paint({{{40, 5}, ColliderId()}, {{-1, 5}, ColliderId()}, {{3, 23}, ColliderId()}, {{3, 2}, SpawnId()}});
    data.layers.emplace_back().zDepth = 4;
    // Has to follow the new layer and come before the next paint, which would otherwise go into
    // layer 0.
    data.currentLayer = 1;
    Paint({{{7, 7}, PlatformId()}});
    data.gameModes = 3;
    ASSERT_TRUE(data.Save("Mine", "Local"));
    EXPECT_TRUE(std::filesystem::exists(LevelTestEnvironment::LocalFolder() / "Mine.lvl"));

    LevelEditor::Data loaded(registry);
    // Set before the load, so the checks at the end show that neither the load nor the reset
    // touches the brush or the tool.
    loaded.brush = SpawnId();
    loaded.tool = 1;
    ASSERT_TRUE(loaded.Load("Mine", "Local")) << loaded.errorCode << ": " << loaded.errorText;
    EXPECT_EQ(loaded.name, "Mine");
    EXPECT_EQ(loaded.category, "Local");
    EXPECT_EQ(loaded.gameModes, 3u);
    ASSERT_EQ(loaded.layers.size(), 2u);
    EXPECT_EQ(TileCount(loaded.layers[0]), 161u);
    EXPECT_FALSE(loaded.layers[0].cells.contains(40));
    EXPECT_FALSE(loaded.layers[0].cells.contains(-1));
    EXPECT_EQ(loaded.layers[1].zDepth, 4);
    EXPECT_EQ(loaded.layers[1].cells.at(7).at(7).type, PlatformId());

    // A new level keeps the brush and the tool.
    loaded.Reset(true);
    EXPECT_EQ(loaded.layers.size(), 1u);
    EXPECT_TRUE(loaded.layers[0].cells.empty());
    EXPECT_EQ(loaded.brush, SpawnId());
    EXPECT_EQ(loaded.tool, 1u);
}

TEST_F(LevelDataTest, LoadKeepsCellsOutsideTheGridThatAFileHolds)
{
    LevelFiles::EnsureFolder();
    // The level is exported directly because the editor's own save would drop these two cells.
    // Loading does no such filtering.
    LevelFile::Level level = MakeLevel({{45, 3, ColliderId()}, {-2, 3, ColliderId()}});
    LevelFile::Export((LevelTestEnvironment::LocalFolder() / "Wide.lvl").string(), level);
    ASSERT_TRUE(data.Load("Wide", "Local"));
    EXPECT_TRUE(data.layers[0].cells.contains(45));
    EXPECT_TRUE(data.layers[0].cells.contains(-2));
}

// One load that must fail. The code is compared whole, the text only in part, since the full
// message can hold paths.
struct FailedLoad
{
    const char* what;
    std::string name;
    std::string category;
    const char* code;
    const char* text; // a part of errorText; empty: errorText keeps its value
};

TEST_F(LevelDataTest, FailedLoadsSetTheirCodeAndChangeNothingElse)
{
    LevelFiles::EnsureFolder();
    const std::filesystem::path local = LevelTestEnvironment::LocalFolder();
    TestSupport::WriteText(local / "Empty.lvl", "{ 'nothing': 'here' }");
    TestSupport::WriteText(local / "Garbage.lvl", "not a level at all");
    TestSupport::WriteText(local / "BadModes.lvl",
                           "{ 'level': { 'name': 'x', 'category': 'y', 'scale': { 'x': 40, 'y': 23 },"
                           " 'gamemodes': 'abc', 'layers': [] } }");
    TestSupport::WriteText(local / "Huge.lvl",
                           "{ 'level': { 'name': 'x', 'category': 'y', 'scale': { 'x': 100000, 'y': 100000 },"
                           " 'gamemodes': '0', 'layers': [] } }");
    // The code tells which stage failed. Bravo Echo covers a local file that is refused, missing
    // or unreadable, Alpha Echo a name the asset registry cannot resolve, and Sierra a file that
    // reads well but holds no level. Only the last leaves the error text alone.
    const FailedLoad cases[] = {
        {"missing local file", "Gone", "Local", "Bravo Echo", "The file may have been deleted."},
        {"not NBT", "Garbage", "Local", "Bravo Echo", "Garbage.lvl\": it is not NBT"},
        {"bad game modes", "BadModes", "Local", "Bravo Echo", "\"gamemodes\""},
        {"crafted size", "Huge", "Local", "Bravo Echo", "cells on each axis"},
        {"no level compound", "Empty", "Local", "Sierra", ""},
        {"unknown category", "Ascent", "NoSuchCategory", "Alpha Echo", "LevelsPackage:Levels:NoSuchCategory:Ascent"},
        {"unknown official level", "Nope", "Official", "Alpha Echo", "Nope"},
        {"name leaving the folder", "../../escape", "Local", "Bravo Echo", "refused"},
        {"category splitting the asset name", "Ascent", "Official:Extra", "Alpha Echo", "refused"},
    };
    for (const FailedLoad& bad : cases)
    {
        SCOPED_TRACE(bad.what);
        // The reset supplies the layer that the default frame then fills. Each case thus starts
        // from 160 tiles and known values, and any change made by a failing load shows up below.
        data.Reset(true);
        data.ResetToDefault();
        data.name = "Before";
        data.gameModes = 1;
        data.errorText = "earlier text";
        EXPECT_FALSE(data.Load(bad.name, bad.category));
        EXPECT_EQ(data.errorCode, bad.code);
        if (*bad.text == '\0')
            EXPECT_EQ(data.errorText, "earlier text");
        else
            EXPECT_NE(data.errorText.find(bad.text), std::string::npos) << data.errorText;
        EXPECT_EQ(data.name, "Before");
        EXPECT_EQ(data.gameModes, 1u);
        ASSERT_EQ(data.layers.size(), 1u);
        EXPECT_EQ(TileCount(data.layers[0]), 160u);
    }
}

TEST_F(LevelDataTest, UnsafeNamesAndCategoriesAreRefusedBySave)
{
    data.ResetToDefault();
    // Separators of either kind could lead out of the folder, and a colon would split the asset
    // name. The last category is given its length of 7 because a plain literal would end at the
    // nul and pass as the ordinary name "nul".
    for (const auto& [name, category] : std::initializer_list<std::pair<std::string, std::string>>{
             {"", "Local"},
             {"../up", "Local"},
             {"a/b", "Local"},
             {"a\\b", "Local"},
             {"a:b", "Custom"},
             {"tab\tname", "Local"},
             {"ok", ""},
             {"ok", "../Elsewhere"},
             {"ok", "Cat:Sub"},
             {"ok", std::string("nul\0cat", 7)},
         })
    {
        EXPECT_THROW(data.Save(name, category), std::invalid_argument) << name << " in " << category;
    }
    // A throw alone does not prove that nothing was written first. Category folders lie in
    // Assets/Game/Levels, so "../Elsewhere" would have landed one level up.
    EXPECT_FALSE(std::filesystem::exists(LevelTestEnvironment::Root() / "up.lvl"));
    EXPECT_FALSE(std::filesystem::exists(LevelTestEnvironment::Root() / "Assets/Game/Elsewhere"));
}

TEST_F(LevelDataTest, AFailedLocalSaveIsReported)
{
    // The local folder is a file: neither the folder nor the level can be made.
    std::filesystem::create_directories(LevelTestEnvironment::LocalFolder().parent_path());
    TestSupport::WriteText(LevelTestEnvironment::LocalFolder(), "in the way");
    data.ResetToDefault();
    EXPECT_THROW(data.Save("Blocked", "Local"), std::filesystem::filesystem_error);
    // The fixture clears the folder only before a test, so the blocking file is removed here.
    std::filesystem::remove(LevelTestEnvironment::LocalFolder());
}

TEST_F(LevelDataTest, ASaveIntoANewCategoryRegistersItAndResolves)
{
    data.ResetToDefault();
    Paint({{{4, 2}, SpawnId()}});
    ASSERT_TRUE(data.Save("Homemade", "Custom"));
    const std::filesystem::path file = LevelTestEnvironment::Root() / "Assets/Game/Levels/Custom/Homemade.lvl";
    EXPECT_TRUE(std::filesystem::exists(file));

    const auto asset = AssetRegistry::GetAsset<AssetRegistry::Asset>("LevelsPackage:Levels:Custom:Homemade").lock();
    ASSERT_NE(asset, nullptr);
    // Both paths are made canonical because the same file can be spelled in different ways.
    EXPECT_EQ(std::filesystem::canonical(asset->GetOSPath()), std::filesystem::canonical(file));
    // Read from disk, not from memory: the save must also have written the category and the file
    // into the registry file.
    const std::string ini = TestSupport::ReadText(AssetRegistry::GetRegistryFilePath());
    EXPECT_NE(ini.find("[_LevelCategory_Custom]"), std::string::npos);
    EXPECT_NE(ini.find("Assets/Game/Levels/Custom/Homemade.lvl?"), std::string::npos);

    // A fresh object has none of the painted tiles, so what it holds afterwards came through the
    // newly registered asset.
    LevelEditor::Data loaded(registry);
    ASSERT_TRUE(loaded.Load("Homemade", "Custom")) << loaded.errorText;
    EXPECT_EQ(loaded.layers[0].cells.at(4).at(2).type, SpawnId());
    EXPECT_EQ(loaded.category, "Custom");
}

TEST_F(LevelDataTest, TestPlaysBuildTheTestMapAndAskForTheMode)
{
    data.ResetToDefault();
    Paint({{{3, 2}, PlatformId()}});
    data.SubmitForTest();
    EXPECT_EQ(registry.testMap.name, "TestName");
    EXPECT_EQ(registry.testMap.category, "TestCategory");
    // Still 160: the added tile is a platform, and the map keeps colliders in a list of their own
    // type.
    EXPECT_EQ(registry.testMap.GetLayerTiles<ColliderTile>()[0]->size(), 160u);

    std::vector<int> requested;
    // The factory stands in for the real modes: it records the index asked for and creates
    // nothing. It holds a reference to the local vector, so it must be uninstalled before this
    // test returns.
    InstallGameModeFactory(
        [&requested](int index) -> KorvaneGameMode*
        {
            requested.push_back(index);
            return nullptr;
        });
    data.StartTestPlay(GameModes::kOddball);
    EXPECT_TRUE(data.testPlay);
    EXPECT_TRUE(registry.IsTesting());
    EXPECT_THAT(requested, testing::ElementsAre(GameModes::kOddball));
    data.EndTestPlay();
    EXPECT_FALSE(data.testPlay);
    EXPECT_FALSE(registry.IsTesting());

    data.StartTestPlay(7); // no such mode: nothing is asked for
    // The list still has its single entry from the first test play, so index 7 never reached the
    // factory.
    EXPECT_THAT(requested, testing::ElementsAre(GameModes::kOddball));
    InstallGameModeFactory({});
}
} // namespace
