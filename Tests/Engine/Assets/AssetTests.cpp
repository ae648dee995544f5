/*
 * Checks single assets and the folders and documents built on them, against real files in the
 * temporary asset tree. An asset is a path relative to the asset root plus flags; making one does
 * not need the file to exist, and opening a missing one gives null. A folder asset makes its
 * children on request and keeps them, so the kind first asked for decides what later requests get.
 */
#include "AssetTreeEnvironment.h"
#include "Engine/Source/Assets/AssetFolders.h"
#include "Engine/Source/Assets/DirectoryAsset.h"
#include "Engine/Source/Assets/NBTAsset.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;
using AssetRegistry::Asset;
using AssetRegistry::DirectoryAsset;
using AssetRegistry::NBTAsset;

DirectoryAsset FolderOf(const char* path)
{
    return DirectoryAsset(Asset(path));
}
} // namespace

TEST(AssetTests, ATrailingQuestionMarkMarksTheAssetOptional)
{
    const struct
    {
        const char* written;
        const char* stored;
        bool optional;
    } cases[] = {
        {"Assets/Config/Extra.ini?", "Assets/Config/Extra.ini", true},
        {"Assets/Config/Extra.ini", "Assets/Config/Extra.ini", false},
        {"", "", false},
        {"?", "", true},
        {"Assets/what?.txt", "Assets/what?.txt", false},
        {"Assets/x??", "Assets/x?", true},
    };
    for (const auto& c : cases)
    {
        const Asset asset(c.written);
        EXPECT_EQ(asset.GetPath(), c.stored) << c.written;
        EXPECT_EQ(asset.IsOptional(), c.optional) << c.written;
    }
    const Asset optional("Assets/Config/Extra.ini?");
    EXPECT_EQ(Asset(optional).GetFlags(), 0u) << "an asset made from another copies the path only";
}

TEST(AssetTests, FilesAreFoundBelowTheAssetRoot)
{
    const Asset present("Assets/Config/Extra.ini");
    const Asset missing("Assets/Config/Missing.ini");
    EXPECT_EQ(present.GetOSPath(), AssetTreeEnvironment::Root() / "Assets/Config/Extra.ini");
    EXPECT_TRUE(present.Exists());
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(Asset("Assets/Config/Extra.ini/child").Exists()) << "a file in the way is absence, not an error";

    std::FILE* file = present.OpenFile("rb");
    ASSERT_NE(file, nullptr);
    // One byte more than is read, all zero, so the ten characters end in a terminator for the
    // string comparison.
    char text[11] = {};
    EXPECT_EQ(std::fread(text, 1, 10, file), 10u);
    std::fclose(file);
    EXPECT_STREQ(text, "[Graphics]");
    EXPECT_EQ(missing.OpenFile("rb"), nullptr);
}

TEST(AssetTests, ReadingOpensOnlyARegularFile)
{
    // Made inside the tree because asset paths are relative to its root; removed at the end so
    // that other tests do not meet these entries.
    const fs::path folder = AssetTreeEnvironment::Root() / "Assets" / "Kinds";
    for (const TestSupport::NotAFile& entry : TestSupport::MakeNotAFiles(folder))
    {
        SCOPED_TRACE(entry.kind);
        // The device has no path below the root, so its absolute path is used as it is.
        const Asset asset(entry.kind == "/dev/zero" ? fs::path("/dev/zero")
                                                    : fs::relative(entry.path, AssetTreeEnvironment::Root()));
        EXPECT_EQ(asset.OpenFile("r"), nullptr);
        EXPECT_EQ(asset.OpenFile("rb"), nullptr);
        EXPECT_EQ(NBTAsset(asset).OpenReader(), nullptr);
    }
    fs::remove_all(folder);
}

TEST(DirectoryAssetTests, ChildrenAreMadeOnceAndKeepTheKindTheyWereMadeAs)
{
    DirectoryAsset folder = FolderOf("Assets/Data");
    const auto nbt = folder.GetFile<NBTAsset>("Sample.nbt").lock();
    ASSERT_TRUE(nbt);
    EXPECT_EQ(nbt, folder.GetFile<NBTAsset>("Sample.nbt").lock());
    // Asking for the base kind finds the typed child that is already there and does not make a
    // plain one.
    EXPECT_EQ(std::static_pointer_cast<Asset>(nbt), folder.GetFile<Asset>("Sample.nbt").lock());
    EXPECT_EQ(nbt->GetPath(), "Assets/Data/Sample.nbt");
    EXPECT_EQ(nbt->GetFlags(), AssetRegistry::AssetFlagTyped);

    // The reverse order fails: once Broken.nbt is cached as a plain asset, a request for a
    // document gives nothing. The registry differs here, as it replaces the object with the new
    // kind.
    const auto plain = folder.GetFile<Asset>("Broken.nbt").lock();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetFlags(), 0u);
    EXPECT_TRUE(folder.GetFile<NBTAsset>("Broken.nbt").expired()) << "a cached child is never promoted";
    EXPECT_TRUE(folder.GetChildDirectory("Sample.nbt").expired());

    // A mark in a child's name is dropped from the path, and the child does not become optional.
    const auto marked = folder.GetFile<NBTAsset>("Later.nbt?").lock();
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->GetPath(), "Assets/Data/Later.nbt");
    EXPECT_FALSE(marked->IsOptional());

    const auto child = folder.GetChildDirectory("Deeper").lock();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetFlags(), AssetRegistry::AssetFlagTyped);
    EXPECT_EQ(child->GetPath(), "Assets/Data/Deeper");
    EXPECT_TRUE(child->GetChildren().empty());
}

TEST(DirectoryAssetTests, CreateChildDirectoryMakesTheFolderBelowTheAssetRoot)
{
    DirectoryAsset folder = FolderOf("SaveData/SerializedData");
    // The whole string is the child's name, so a nested path makes one child and not a chain of
    // them, while both folders are created on disk.
    const auto child = folder.CreateChildDirectory("MinesweeperMenu/Inner").lock();
    ASSERT_TRUE(child);
    EXPECT_TRUE(fs::is_directory(AssetTreeEnvironment::Root() / "SaveData/SerializedData/MinesweeperMenu/Inner"));
    EXPECT_EQ(child, folder.GetChildDirectory("MinesweeperMenu/Inner").lock());
    EXPECT_EQ(child, folder.CreateChildDirectory("MinesweeperMenu/Inner").lock()) << "an existing folder is fine";

    // A regular file where a parent folder is needed cannot be worked around, so the error of the
    // file system reaches the caller.
    TestSupport::WriteText(AssetTreeEnvironment::Root() / "SaveData/SerializedData/Blocker", "a file");
    EXPECT_THROW(folder.CreateChildDirectory("Blocker/Inner"), fs::filesystem_error);
}

TEST(DirectoryAssetTests, NamesThatCouldLeadOutsideTheFolderAreRefused)
{
    DirectoryAsset folder = FolderOf("SaveData/SerializedData");
    const fs::path root = AssetTreeEnvironment::Root();
    // The last name would stay inside the folder once resolved, but any ".." part is refused,
    // without working out where it leads.
    for (const char* name : {"../escaped", "/tmp/korvane-escaped", "a/../../escaped", "..", "Inner/../escaped"})
    {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(folder.GetFile<NBTAsset>(name).expired()) << name;
        EXPECT_TRUE(folder.GetFile<Asset>(name).expired()) << name;
        EXPECT_TRUE(folder.GetChildDirectory(name).expired()) << name;
        EXPECT_TRUE(folder.CreateChildDirectory(name).expired()) << name;
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("refused the name"), std::string::npos) << name;
    }
    // Refused names must leave no trace, neither as cached children nor on disk.
    EXPECT_TRUE(folder.GetChildren().empty());
    EXPECT_FALSE(fs::exists(root / "SaveData/escaped"));
    EXPECT_FALSE(fs::exists(root / "escaped"));
    EXPECT_FALSE(fs::exists("/tmp/korvane-escaped"));

    // "..Logo.nbt" only starts with two dots. It passes because whole path parts are compared, not
    // the beginning of the text.
    for (const char* name : {"Logo.nbt", "Scene/Logo.nbt", "./Logo.nbt", "..Logo.nbt"})
        EXPECT_FALSE(folder.GetFile<NBTAsset>(name).expired()) << name;
}

TEST(NBTAssetTests, OpenReaderGivesAnOpenDocumentOrNothing)
{
    DirectoryAsset folder = FolderOf("Assets/Data");
    const auto sample = folder.GetFile<NBTAsset>("Sample.nbt").lock();
    auto reader = sample->OpenReader();
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->BeginCompound("Resolution"));
    EXPECT_EQ(reader->ReadInt("x"), 1280);
    EXPECT_EQ(reader->ReadInt("y"), 720);

    // The file is there but does not parse, and the caller gets null instead of a reader stopped
    // halfway.
    EXPECT_EQ(folder.GetFile<NBTAsset>("Broken.nbt?").lock()->OpenReader(), nullptr) << "a half-parsed document";
    EXPECT_EQ(folder.GetFile<NBTAsset>("Missing.nbt").lock()->OpenReader(), nullptr);
}
