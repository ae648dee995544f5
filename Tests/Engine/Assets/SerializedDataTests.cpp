/*
 * Checks how a component finds the NBT file of its entity and feeds the stored records to
 * versioned readers. A scene's display name becomes a folder name, the entity's name becomes the
 * file name below it, and Read picks the reader that matches the version in the file. The readers
 * made here append to g_readings, which lets a test see which of them ran and with what value. The
 * later tests cover relocation inside the entity store and the two layouts of transform records.
 * The fixture writes the registry file before each test body and shuts the registry down after it.
 */
#include "AssetTreeEnvironment.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/CSerializedData.h"
#include "Engine/Source/Assets/NBTAsset.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Support/TestSupport.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;

// What the test records' readers saw: {record, version, value of "value"}.
struct Reading
{
    std::string record;
    int version;
    int value;
    bool operator==(const Reading&) const = default;
};
// Global because a reader receives only the space, the entity and the NBT reader, and so has no
// other way to hand its result to the test. SetUp empties it.
std::vector<Reading> g_readings;

// Builds a record with readers for versions 0 and 1, where the position in the list is the
// version. A file that stores version 2 or later therefore finds no reader. A missing "value" is
// recorded as -1.
ComponentInfo MakeRecord(const std::string& name)
{
    ComponentInfo info;
    info.name = name;
    for (int version = 0; version < 2; ++version)
        info.readers.push_back(
            [name, version](X::Space&, X::Entity, ImNBT::Reader& reader) {
                g_readings.push_back({name, version, reader.ReadInt("value").value_or(-1)});
            });
    return info;
}

struct CTest
{
    // The static local gives the record one fixed address, which matters because GetComponents is
    // compared by pointer.
    static const ComponentInfo& GetComponentInfo()
    {
        static const ComponentInfo info = MakeRecord("CTest");
        return info;
    }
};
const ComponentInfo OtherRecord = MakeRecord("COther");

// The two scenes differ only in type: one is registered with a scene manager below and the other
// is not, which selects the two ways of naming a folder.
class MinesweeperMenuScene : public Scene<MinesweeperMenuScene>
{
};
class UnlistedScene : public Scene<UnlistedScene>
{
};

class SerializedDataTest : public ::testing::Test
{
  protected:
    // The save directory written here is the prefix of the asset paths that the tests expect, so
    // it must be in place before a component is constructed.
    void SetUp() override
    {
        TestSupport::WriteText(AssetTreeEnvironment::RegistryFile(),
                               "[SerializedData]\nAsset:SaveDirectory = SaveData/SerializedData\n");
        g_readings.clear();
    }
    // Runs before the fixture's members are destroyed, so components still held by the space
    // outlive the registry's shutdown.
    void TearDown() override { AssetRegistry::Shutdown(); }

    static fs::path SaveFolder() { return AssetTreeEnvironment::Root() / "SaveData" / "SerializedData"; }

    // Must be declared before the entity, whose initialiser calls into it.
    X::Space space;
    X::Entity entity = space.CreateEntity();
};
} // namespace

TEST(SerializedDataFolderTests, DisplayNamesBecomeFolderNamesWordByWord)
{
    // Characters other than ASCII letters and digits end up dropped, and the letter that starts a
    // word is raised while capitals inside it stay, as in "SaveAs". "Level-2 test" becomes
    // "Level2Test", so a hyphen leaves no trace, and "../.." leaves nothing at all.
    const std::pair<const char*, const char*> cases[] = {
        {"Minesweeper Menu", "MinesweeperMenu"},
        {"Level Editor SaveAs Scene", "LevelEditorSaveAsScene"},
        {"TicTacToe Scene", "TicTacToeScene"},
        {"Level-2 test", "Level2Test"},
        {"  a  b ", "AB"},
        {"9 lives", "9Lives"},
        {"caf\xc3\xa9 menu", "CafMenu"},
        {"../..", ""},
        {"", ""},
    };
    for (const auto& [display, folder] : cases)
        EXPECT_EQ(SerializedData::MakeFolderName(display), folder) << display;
}

TEST_F(SerializedDataTest, TheSceneFolderComesFromTheSceneRegistry)
{
    SceneManager scenes;
    scenes.RegisterScene(SceneId::Of<MinesweeperMenuScene>(), {"Minesweeper Menu", &MinesweeperMenuScene::Create});
    MinesweeperMenuScene menu;
    UnlistedScene unlisted;
    EXPECT_EQ(SerializedData::GetSceneFolderName(scenes, menu), "MinesweeperMenu");
    // A scene without a registration falls back to its type name. The expectation is computed
    // because the text of typeid names depends on the compiler.
    EXPECT_EQ(SerializedData::GetSceneFolderName(scenes, unlisted),
              SerializedData::MakeFolderName(typeid(UnlistedScene).name()));

    const X::Entity logo = menu.world.CreateEntity();
    // This constructor takes the scene instead of a space and a folder name: the folder comes from
    // the registration and the space is the scene's own world.
    const CSerializedData data("Logo", scenes, menu, logo);
    ASSERT_TRUE(data.GetFile());
    EXPECT_EQ(data.GetFile()->GetPath(), "SaveData/SerializedData/MinesweeperMenu/Logo.nbt");
    EXPECT_EQ(data.GetSpace(), &menu.world);
    EXPECT_EQ(data.GetEntity(), logo);
}

TEST_F(SerializedDataTest, AComponentBindsTheEntitysFileAndMakesTheSceneFolder)
{
    const CSerializedData data("Board", space, entity, "NewScene");
    // Constructing the component is enough to create the folder; nothing has been read or saved
    // yet.
    EXPECT_TRUE(fs::is_directory(SaveFolder() / "NewScene"));
    ASSERT_TRUE(data.GetFile());
    EXPECT_EQ(data.GetFile()->GetPath(), "SaveData/SerializedData/NewScene/Board.nbt");
    EXPECT_EQ(data.GetFile()->GetFlags(), AssetRegistry::AssetFlagTyped);
    EXPECT_STREQ(data.GetName(), "Board");

    const CSerializedData same("Board", space, space.CreateEntity(), "NewScene");
    EXPECT_EQ(same.GetFile(), data.GetFile()) << "one name in one scene class shares the file asset";
    const CSerializedData elsewhere("Board", space, entity, "OtherScene");
    EXPECT_NE(elsewhere.GetFile(), data.GetFile());

    // Joined to the scene folder, this name would climb two levels and land in SaveData/Assets.
    // The component is still constructed, but its file handle is empty.
    const CSerializedData escaping("../../Assets/AssetRegistry", space, entity, "NewScene");
    EXPECT_FALSE(escaping.GetFile()) << "an entity name cannot reach outside its folder";
}

TEST_F(SerializedDataTest, ReadingRunsTheReaderOfTheStoredVersionAndAlwaysRecordsTheType)
{
    CSerializedData logo("Logo", space, entity, "MinesweeperMenu");
    logo.Read<CTest>();
    // The overload that takes a record directly does the same work as the template, which gets its
    // record from the type.
    logo.Read(OtherRecord);
    // Version 1 of CTest and version 0 of COther ran, so the version is chosen per record and not
    // once for the file.
    EXPECT_EQ(g_readings, (std::vector<Reading>{{"CTest", 1, 7}, {"COther", 0, 3}}));
    EXPECT_EQ(logo.GetComponents(), (std::vector<const ComponentInfo*>{&CTest::GetComponentInfo(), &OtherRecord}));

    g_readings.clear();
    const struct
    {
        const char* entity;
        const char* expectedOutput;
    } cases[] = {
        {"Missing", ""}, // no file: only the record is appended
        {"Future", ""},  // a version without a reader
        {"NoData", ""},  // no "data" compound
        {"Broken", "holds no NBT document"},
    };
    for (const auto& c : cases)
    {
        // Constructed before the capture starts, so only output from Read is compared.
        CSerializedData data(c.entity, space, entity, "MinesweeperMenu");
        testing::internal::CaptureStdout();
        data.Read<CTest>();
        const std::string printed = testing::internal::GetCapturedStdout();
        // The type is listed even when no reader could run, in all four cases.
        EXPECT_EQ(data.GetComponents(), std::vector<const ComponentInfo*>{&CTest::GetComponentInfo()}) << c.entity;
        // An empty expectation demands complete silence, while a non-empty one only has to occur
        // somewhere in the output.
        if (*c.expectedOutput == '\0')
        {
            EXPECT_EQ(printed, "") << c.entity;
        }
        else
        {
            EXPECT_NE(printed.find(c.expectedOutput), std::string::npos) << c.entity << ": " << printed;
        }
    }
    EXPECT_TRUE(g_readings.empty());
}

TEST_F(SerializedDataTest, TheStoreRelocatesAndDestroysTheComponentWithWhatItOwns)
{
    const X::Entity other = space.CreateEntity();
    // The entity is passed twice: once to the store as the owner, and once to the component's
    // constructor, which keeps it.
    space.AddComponent<CSerializedData>(entity, "Logo", space, entity, "MinesweeperMenu");
    space.AddComponent<CSerializedData>(other, "Future", space, other, "MinesweeperMenu");
    space.GetComponent<CSerializedData>(entity).Read<CTest>();

    space.AddComponent<CTransform>(entity); // moves the component to another archetype
    // Destruction is deferred; the component goes away in DestroyPendingEntities.
    space.DestroyEntity(other);
    space.DestroyPendingEntities(); // swap-removes the other row

    // Fetched only after the moves, since a reference taken earlier would point at the component's
    // old place.
    const CSerializedData& moved = space.GetComponent<CSerializedData>(entity);
    EXPECT_STREQ(moved.GetName(), "Logo");
    ASSERT_TRUE(moved.GetFile());
    EXPECT_EQ(moved.GetFile()->GetPath(), "SaveData/SerializedData/MinesweeperMenu/Logo.nbt");
    EXPECT_EQ(moved.GetComponents().size(), 1u);

    CSerializedData source("Logo", space, entity, "MinesweeperMenu");
    source.Read<CTest>();
    const CSerializedData target(std::move(source));
    // A moved-from component must give up its name, file and list, so that its destructor leaves
    // what the target now owns alone.
    EXPECT_EQ(source.GetName(), nullptr);
    EXPECT_FALSE(source.GetFile());
    EXPECT_TRUE(source.GetComponents().empty());
    EXPECT_STREQ(target.GetName(), "Logo");
}

TEST_F(SerializedDataTest, TransformRecordsHoldWorldValuesInVersionZeroAndLocalValuesInVersionOne)
{
    // A parent at (10, 0) turned by a quarter: the world point (10, 1) is (1, 0)
    // in its space, and a world scale (2, 3) is (3, -2) there.
    const X::Entity parent = space.CreateEntity();
    space.AddComponent<CTransform>(parent, glm::vec2{10.0f, 0.0f}, glm::vec2{1.0f, 1.0f}, 0.0f, glm::half_pi<float>());
    space.AddComponent<CHierarchy>(parent, space, parent);

    // WorldChild takes the offset (0, 1) from the parent and turns it back by a quarter, giving
    // (1, 0). LocalChild's values are already relative to the parent and arrive unchanged.
    const struct
    {
        const char* entity;
        glm::vec2 position;
        glm::vec2 scale;
    } cases[] = {
        {"WorldChild", {1.0f, 0.0f}, {3.0f, -2.0f}},
        {"LocalChild", {10.0f, 1.0f}, {2.0f, 3.0f}},
    };
    for (const auto& c : cases)
    {
        const X::Entity child = space.CreateEntity();
        space.AddComponent<CTransform>(child);
        // The parent link has to exist before Read, because world values can only be converted
        // against a known parent.
        space.AddComponent<CHierarchy>(child, space, child, parent);
        space.AddComponent<CSerializedData>(child, c.entity, space, child, "TransformScene");
        space.GetComponent<CSerializedData>(child).Read<CTransform>();

        const CTransform& transform = space.GetComponent<CTransform>(child);
        // A tolerance is needed because the cosine of a float quarter turn is not exactly zero.
        EXPECT_NEAR(transform.GetPosition().x, c.position.x, 1e-5f) << c.entity;
        EXPECT_NEAR(transform.GetPosition().y, c.position.y, 1e-5f) << c.entity;
        EXPECT_NEAR(transform.GetScale().x, c.scale.x, 1e-5f) << c.entity;
        EXPECT_NEAR(transform.GetScale().y, c.scale.y, 1e-5f) << c.entity;
        EXPECT_FLOAT_EQ(transform.GetLayer(), 4.0f) << c.entity;
        EXPECT_FLOAT_EQ(transform.GetRotation(), 0.5f) << c.entity;
        EXPECT_TRUE(transform.IsDirty()) << c.entity;
    }

    // Without a file nothing changes but the list of records read.
    const X::Entity lonely = space.CreateEntity();
    space.AddComponent<CTransform>(lonely, glm::vec2{5.0f, 6.0f});
    space.AddComponent<CSerializedData>(lonely, "NoFileForThis", space, lonely, "TransformScene");
    space.GetComponent<CSerializedData>(lonely).Read<CTransform>();
    EXPECT_EQ(space.GetComponent<CTransform>(lonely).GetPosition(), (glm::vec2{5.0f, 6.0f}));
    EXPECT_EQ(space.GetComponent<CSerializedData>(lonely).GetComponents(),
              std::vector<const ComponentInfo*>{&CTransform::GetComponentInfo()});
}
