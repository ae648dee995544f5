/*
 * Checks the registry from its text to its lookups: a test writes INI text over the registry file
 * of the temporary asset tree, looks up names, and compares the resolved paths, the printed
 * warnings or the text written back. The registry is shared by the whole process and loads at a
 * lookup while its table is empty, so the text has to be in place before the first lookup. The
 * fixture shuts the registry down after its tests so that the next one loads its own text. The
 * tests at the end need no fixture: they check how the asset root and the save folder are found.
 */
#include "AssetTreeEnvironment.h"
#include "Engine/Source/Assets/AssetFolders.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/DirectoryAsset.h"
#include "Engine/Source/Assets/DirectoryWatcher.h"
#include "Engine/Source/Assets/RegistryFile.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <iomanip>
#include <optional>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using AssetRegistry::Asset;
using AssetRegistry::DirectoryAsset;

// A kind of the tests' own, standing in for kinds other modules define.
struct SpriteKind : Asset
{
    // Typed kinds are built from the plain asset they replace. The base copy takes over the path
    // only, so the flags seen after a promotion do not come from this constructor.
    explicit SpriteKind(const Asset& source) : Asset(source) {}
};

class RegistryTest : public ::testing::Test
{
  protected:
    // A filled table is not loaded again, so without this the next test would still see the
    // packages of the one before.
    void TearDown() override { AssetRegistry::Shutdown(); }

    static void UseRegistry(const std::string& text) { TestSupport::WriteText(RegistryFile(), text); }
    static fs::path RegistryFile() { return AssetTreeEnvironment::RegistryFile(); }
    static std::string RegistryText() { return TestSupport::ReadText(RegistryFile()); }

    // The path of the asset a full name resolves to, or nothing.
    static std::optional<std::string> Resolve(const std::string& name)
    {
        // A failed lookup gives an expired pointer whatever the reason, so a missing package, a
        // missing link and a missing asset all end as nullopt here.
        auto asset = AssetRegistry::GetAsset<Asset>(name).lock();
        if (!asset)
            return std::nullopt;
        return asset->GetPath().string();
    }

    // Messages print paths through the same escaping. The root's folder name holds quotes and a
    // backslash, so comparing with the bare path would fail.
    static std::string Quoted(const fs::path& path)
    {
        std::ostringstream text;
        text << std::quoted(path.string());
        return text.str();
    }
};
} // namespace

// What follows the last colon is the asset, the rest is a package and its links.
// "Textures:UI:Button" splits into the path "Textures:UI" and the asset "Button"; the link UI
// leads from [Textures] to [UITextures], whose Button gives Assets/UI/Button.png.
TEST_F(RegistryTest, FullNamesSplitAtTheLastColonAndPackagePathsAtEveryColon)
{
    // Two sections hold sub-package links whose names differ from the sections they lead to, so a
    // link name cannot be mistaken for a package name. The section "[ ]" is trimmed to the empty
    // name, which is what ":Hero" asks for.
    UseRegistry("[Textures]\n"
                "Asset:Hero = Assets/Textures/Hero.png\n"
                "SubPackage:UI = UITextures\n"
                "[UITextures]\n"
                "Asset:Button = Assets/UI/Button.png\n"
                "[A]\n"
                "SubPackage:B = PackB\n"
                "[PackB]\n"
                "SubPackage:C = PackC\n"
                "Asset:InB = Assets/InB.png\n"
                "[PackC]\n"
                "Asset:Hero = Assets/Deep/Hero.png\n"
                "[ ]\n"
                "Asset:Hero = Assets/Nameless.png\n");
    // Names match by exact case, so "hero" is not Hero. An empty piece at the end of the package
    // path is ignored, as in "A:B::InB", but one in the middle is a link nobody defined, so
    // "A:B::C:Hero" finds nothing. "A:B:C:" fails because its asset name is empty.
    const struct
    {
        const char* name;
        std::optional<std::string> path;
    } cases[] = {
        {"Textures:Hero", "Assets/Textures/Hero.png"},
        {"Textures:UI:Button", "Assets/UI/Button.png"},
        {"A:B:C:Hero", "Assets/Deep/Hero.png"},
        {":Hero", "Assets/Nameless.png"},
        {"Textures:hero", std::nullopt},
        {"Nope:Hero", std::nullopt},
        {"Textures:Nope:Hero", std::nullopt},
        {"A:B::C:Hero", std::nullopt},
        {"A:B:C:", std::nullopt},
        {"A:B::InB", "Assets/InB.png"}, // the sub-package path "B:" resolves to B
        {"UITextures:Button", "Assets/UI/Button.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(c.name), c.path) << c.name;
}

TEST_F(RegistryTest, NameWithoutColonPrintsTheTwoLineWarning)
{
    // Package and asset both carry the name asked for, so the lookup can fail only because the
    // colon is missing.
    UseRegistry("[Hero]\nAsset:Hero = Assets/Textures/Hero.png\n");
    testing::internal::CaptureStdout();
    const bool found = !AssetRegistry::GetAsset<Asset>("Hero").expired();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: AssetRegistry::OSPathAsAsset was called without the following format: "
              "package_name:<sub_package_name:...>:asset_name\n"
              "if you'd like errors like this to crash the game, use GetAssetChecked instead\n");
    EXPECT_FALSE(found);
}

// Two links share the name Linked, written in different case; the first one read decides where it
// leads.
TEST_F(RegistryTest, EntryKindsMatchInAnyCaseAndUnknownKindsAreReported)
{
    UseRegistry("[Kinds]\n"
                "ASSET:Upper = Assets/u.txt\n"
                "asset:Lower = Assets/l.txt\n"
                "Texture:Hero = Assets/t.png\n"
                "NoColon = Assets/n.txt\n"
                "SubPackage:Linked = Target\n"
                "subpackage:Linked = Other\n"
                "INLINE:Label = Shared\n"
                "[Target]\n"
                "Asset:Inside = Assets/target.txt\n");
    // Loading happens inside the first lookup and prints the reports, so the capture has to start
    // before FindPackage.
    testing::internal::CaptureStdout();
    ASSERT_NE(AssetRegistry::FindPackage("Kinds"), nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();

    // A report is two lines: the quoted file, then the kind it did not know. For "Texture:Hero"
    // the kind is the part before the colon; a key without a colon is printed whole.
    const std::string where = "Unrecognized identifier in " + Quoted(RegistryFile()) + ":\n";
    EXPECT_EQ(printed, where + "Texture\n" + where + "NoColon\n");
    // Guards the expectation itself: if the root's name lost its quotes and backslash, the
    // comparison above would no longer show any escaping.
    EXPECT_NE(where.find("\\\"root\\\" \\\\ here"), std::string::npos) << "quotes and backslashes are escaped";

    EXPECT_EQ(Resolve("Kinds:Upper"), "Assets/u.txt");
    EXPECT_EQ(Resolve("Kinds:Lower"), "Assets/l.txt");
    EXPECT_EQ(Resolve("Kinds:Hero"), std::nullopt);
    EXPECT_EQ(Resolve("Kinds:Linked:Inside"), "Assets/target.txt") << "the first sub-package link stays";
    // Neither name has a section in the file. Their entries exist because a link mentions them,
    // even the second Linked, which was not kept as a link.
    for (const char* linked : {"Other", "Shared"})
    {
        auto* entry = AssetRegistry::FindEntry(linked);
        ASSERT_NE(entry, nullptr) << linked;
        EXPECT_TRUE((*entry)->GetAssets().empty());
    }
}

// The check looks at the written path and not at where it ends up: any ".." part and any absolute
// path is refused. The rest of the package still loads.
TEST_F(RegistryTest, AssetEntriesLeavingTheRootAreRefusedByNameAndKeptInTheFile)
{
    const std::string original = "[Paths]\n"
                                 "Asset:Up = ../../etc/passwd\n"
                                 "Asset:Absolute = /etc/passwd?\n"
                                 "Asset:Through = Assets/../../outside.txt\n"
                                 "Asset:Inside = Assets/Config/../Config/Extra.ini\n";
    UseRegistry(original);
    testing::internal::CaptureStdout();
    ASSERT_NE(AssetRegistry::FindPackage("Paths"), nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();

    for (const char* refused : {"Up", "Absolute", "Through"})
    {
        EXPECT_EQ(Resolve(std::string("Paths:") + refused), std::nullopt) << refused;
        // The warning names the entry by its key and its package, so a maintainer of the file can
        // find the line.
        EXPECT_NE(printed.find("\"Asset:" + std::string(refused) + "\" of the package \"Paths\""), std::string::npos)
            << printed;
    }
    EXPECT_EQ(Resolve("Paths:Inside"), std::nullopt) << "a '..' anywhere is refused, even one that comes back";

    // A save that rewrites the file leaves the refused lines as they were written.
    (*AssetRegistry::FindOrCreateEntry("Added"))->AddAsset(AssetRegistry::MakeAsset("Assets/new.txt"), "New");
    // The package added above gives the save something to write. Refused entries are missing from
    // the table, so their lines survive only if the save works from the existing text and not from
    // the table alone.
    ASSERT_TRUE(AssetRegistry::Save());
    const std::string saved = RegistryText();
    for (const char* line :
         {"Asset:Up = ../../etc/passwd", "Asset:Absolute = /etc/passwd?", "Asset:Through = Assets/../../outside.txt"})
        EXPECT_NE(saved.find(line), std::string::npos) << saved;
}

// Puts things that are not readable regular files in the registry's place, one after another, and
// expects a lookup to throw instead of acting as if the registry were empty.
TEST_F(RegistryTest, ARegistryThatCannotBeReadIsAnErrorNamingTheFileAndWhy)
{
    TestSupport::TempDir dir;
    for (const TestSupport::NotAFile& entry : TestSupport::MakeNotAFiles(dir.Path()))
    {
        SCOPED_TRACE(entry.kind);
        // The previous entry may have been a folder, which a plain remove would not delete with
        // its contents.
        fs::remove_all(RegistryFile());
        // The device cannot be moved into the tree, so a link stands in its place; the others are
        // renamed into position.
        if (entry.kind == "/dev/zero")
            fs::create_symlink(entry.path, RegistryFile());
        else
            fs::rename(entry.path, RegistryFile());
        // Caught by hand and not with EXPECT_THROW, because the message must name both the file
        // and the reason.
        try
        {
            AssetRegistry::FindPackage("Anything");
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            const std::string message = error.what();
            EXPECT_NE(message.find("Cannot read the asset registry " + Quoted(RegistryFile())), std::string::npos)
                << message;
            EXPECT_NE(message.find(entry.reason), std::string::npos) << message;
        }
        // A failed load must leave the table empty, so that the next lookup tries the file again.
        EXPECT_TRUE(AssetRegistry::GetRegistryMap().empty());
        fs::remove_all(RegistryFile());
    }
    // Puts a regular file back. Later tests find the asset root by this file, so leaving it
    // removed would break them.
    UseRegistry("");
}

// A package's own assets come first, then each inline package in file order, followed down to its
// end before the next one starts. InC leads back to Main, so a search that did not remember where
// it had been would never end.
TEST_F(RegistryTest, InlinePackagesAreSearchedAfterTheOwnAssetsDepthFirstAndStopOnACycle)
{
    // Shared is in both InA and InB, and Hero in both Main and InB, so the answer shows which was
    // searched first.
    UseRegistry("[Main]\n"
                "Asset:Hero = own\n"
                "Inline:First = InA\n"
                "Inline:Second = InB\n"
                "[InA]\n"
                "Asset:Shared = a\n"
                "Inline:Deeper = InC\n"
                "[InB]\n"
                "Asset:Hero = b-hero\n"
                "Asset:Shared = b\n"
                "Asset:Vertex = b\n"
                "[InC]\n"
                "Asset:Deep = c\n"
                "Inline:Back = Main\n");
    // "Main:Missing" walks Main, InA, InC, skips Main, then InB, and ends with nothing.
    // "InC:Vertex" goes from InC to Main, InA and InB, where it finds "b". "InB:Deep" fails
    // because InB has no inline entries of its own.
    const struct
    {
        const char* name;
        std::optional<std::string> path;
    } cases[] = {
        {"Main:Hero", "own"}, {"Main:Shared", "a"},           {"Main:Vertex", "b"}, {"Main:Deep", "c"},
        {"InC:Hero", "own"},  {"Main:Missing", std::nullopt}, {"InC:Vertex", "b"},  {"InB:Deep", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(c.name), c.path) << c.name;
}

// Asking for a kind swaps the object in the package's table. Requests for the same kind, or for
// the plain base, then share that object.
TEST_F(RegistryTest, PromotionMakesOneTypedObjectAndALaterKindReplacesIt)
{
    UseRegistry("[Textures]\nAsset:Hero = Assets/Textures/Hero.png?\n");
    auto* package = AssetRegistry::FindPackage("Textures");
    ASSERT_NE(package, nullptr);
    const auto plain = (*package)->GetAsset<Asset>("Hero").lock();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetFlags(), AssetRegistry::AssetFlagOptional);

    // Kept weak on purpose: the strong pointer lives only in the block below, so once that ends
    // the table is the sole owner and the replacement can be seen through expired().
    std::weak_ptr<SpriteKind> sprite = AssetRegistry::GetAsset<SpriteKind>("Textures:Hero");
    {
        const auto first = sprite.lock();
        ASSERT_TRUE(first);
        EXPECT_EQ(first, AssetRegistry::GetAsset<SpriteKind>("Textures:Hero").lock()) << "the second request shares";
        EXPECT_EQ(std::static_pointer_cast<Asset>(first), (*package)->GetAsset<Asset>("Hero").lock());
        EXPECT_EQ(first->GetPath(), "Assets/Textures/Hero.png");
        // The mark "?" is gone from the path but survives the promotion as a flag, next to the one
        // that tells the asset is typed.
        EXPECT_EQ(first->GetFlags(), AssetRegistry::AssetFlagTyped | AssetRegistry::AssetFlagOptional);
    }

    const auto folder = AssetRegistry::GetAsset<DirectoryAsset>("Textures:Hero").lock();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(sprite.expired()) << "the folder took the sprite's place and nobody else held the sprite";
    EXPECT_EQ(std::static_pointer_cast<Asset>(folder), (*package)->GetAssets().at("Hero"));
    EXPECT_EQ(folder->GetPath(), "Assets/Textures/Hero.png");
}

TEST_F(RegistryTest, ShutdownWritesNothingWhenNothingChanged)
{
    // The odd spacing, the lower-case kind, the comment and the empty section would all be lost or
    // changed by a save that formats the table anew, so equal text means nothing was rewritten.
    const std::string text = "; hand-written\r\n"
                             "[Textures]\r\n"
                             "asset:Hero   =   Assets/Textures/Hero.png?\r\n"
                             "[Empty]\r\n";
    UseRegistry(text);
    ASSERT_NE(AssetRegistry::FindPackage("Textures"), nullptr);
    AssetRegistry::GetAsset<DirectoryAsset>("Textures:Hero"); // promotion changes nothing the file holds
    AssetRegistry::Shutdown();
    EXPECT_EQ(RegistryText(), text);

    // Saving a registry that was never loaded must not wipe the file either.
    AssetRegistry::FindOrCreateEntry("Empty");
    // Having nothing to write counts as success.
    EXPECT_TRUE(AssetRegistry::Save());
    EXPECT_EQ(RegistryText(), text);
}

// A save edits the text it finds: lines it has no reason to change stay byte for byte, including
// an unknown kind, a line that is not INI, blank lines and CRLF endings.
TEST_F(RegistryTest, WriteBackKeepsOptionalMarksCommentsAndEntriesItDoesNotKnow)
{
    const std::string original = "; Packages of the test tree\r\n"
                                 "[Textures]\r\n"
                                 "Asset:Hero = Assets/Textures/Hero.png?\r\n"
                                 "Asset:Extra = Assets/Config/Extra.ini?\r\n"
                                 "Asset:Plain = Assets/plain.txt\r\n"
                                 "Textur:Typo = Assets/typo.png\r\n"
                                 "this line is not INI\r\n"
                                 "\r\n"
                                 "; the levels\r\n"
                                 "[Levels]\r\n"
                                 "Asset:Levels = Assets/Game/Levels\r\n"
                                 "SubPackage:Sub = Linked\r\n";
    UseRegistry(original);
    // The unknown kind "Textur" is reported while loading; the capture only keeps that out of the
    // test output.
    testing::internal::CaptureStdout();
    AssetRegistry::GetAsset<DirectoryAsset>("Textures:Hero");
    testing::internal::GetCapturedStdout();

    // What the level subsystem does when it stores a level.
    const auto levels = *AssetRegistry::FindOrCreateEntry("UserLevels");
    levels->AddAsset(AssetRegistry::MakeAsset("SaveData/Levels/Mine.lvl"), "Mine");
    // The new section takes over the CRLF endings of the file, is set apart by a blank line and
    // ends without a line break.
    ASSERT_TRUE(AssetRegistry::Save());

    // Every line stays as it was (the promoted asset keeps its '?'); the new
    // package is appended.
    EXPECT_EQ(RegistryText(), original + "\r\n[UserLevels]\r\nAsset:Mine = SaveData/Levels/Mine.lvl");
}

// An empty table is taken as not loaded. A file that gains its first section is therefore picked
// up without a restart, while later edits wait for a Shutdown.
TEST_F(RegistryTest, ARegistryWithoutSectionsIsReadAgainOnEveryLookupAndAfterShutdown)
{
    UseRegistry("; nothing yet\n");
    EXPECT_EQ(AssetRegistry::FindPackage("Late"), nullptr);
    UseRegistry("[Late]\nAsset:A = first\n");
    EXPECT_EQ(Resolve("Late:A"), "first") << "an empty table loads the file again";

    UseRegistry("[Late]\nAsset:A = second\n");
    EXPECT_EQ(Resolve("Late:A"), "first") << "a filled table does not";
    AssetRegistry::Shutdown();
    EXPECT_EQ(Resolve("Late:A"), "second");
}

TEST_F(RegistryTest, LoadingWatchesTheAssetAndSaveDataFoldersOnce)
{
    UseRegistry("[Textures]\nAsset:Hero = Assets/Textures/Hero.png\n");
    ASSERT_NE(AssetRegistry::FindPackage("Textures"), nullptr);
    auto& watcher = DirectoryWatcher::Get();
    EXPECT_TRUE(watcher.IsWatching(AssetTreeEnvironment::Root() / "Assets"));
    EXPECT_TRUE(watcher.IsWatching(AssetTreeEnvironment::Root() / "SaveData"));
    // The fixture shuts down once more afterwards, so a second Shutdown must be harmless.
    AssetRegistry::Shutdown();
    EXPECT_FALSE(watcher.IsWatching(AssetTreeEnvironment::Root() / "Assets")) << "shut-down ends the watches";
}

// The table owns the packages and CreatePackage hands out only a weak pointer, so replacing an
// entry ends the old package unless somebody else holds it.
TEST_F(RegistryTest, PackagesComeOnlyFromCreatePackageAndResolveCreatesNothing)
{
    auto first = AssetRegistry::CreatePackage<AssetRegistry::Package>("Made");
    auto* entry = AssetRegistry::FindEntry("Made");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(first.lock(), *entry);
    // An unknown name gives null and must not leave an empty sub-package behind, which the next
    // line checks.
    EXPECT_EQ((*entry)->Resolve("Nope"), nullptr);
    EXPECT_TRUE((*entry)->GetSubPackages().empty());

    auto second = AssetRegistry::CreatePackage<AssetRegistry::Package>("Made");
    EXPECT_TRUE(first.expired()) << "a package of the same name replaces the entry";
    EXPECT_EQ(AssetRegistry::FindOrCreateEntry("Made")->get(), second.lock().get());
}

TEST(AssetFoldersTests, TheAssetRootIsTheNearestFolderHoldingTheRegistryFile)
{
    TestSupport::TempDir dir;
    // An empty file is enough: the search asks whether the registry exists, not what it holds.
    TestSupport::WriteText(dir / "Assets" / "AssetRegistry.ini", "");
    fs::create_directories(dir / "one" / "two");
    // This Assets folder lies between the deepest start and the real root. A search that looked
    // for the folder alone would stop here.
    TestSupport::WriteText(dir / "one" / "Assets" / "readme.txt", "an Assets folder without registry");

    EXPECT_EQ(AssetRegistry::FindAssetsRoot(dir.Path()), dir.Path());
    EXPECT_EQ(AssetRegistry::FindAssetsRoot(dir / "one" / "two"), dir.Path());
    // Trailing slashes must not change the outcome of the upward walk.
    EXPECT_EQ(AssetRegistry::FindAssetsRoot((dir / "one" / "two").string() + "//"), dir.Path());
    EXPECT_EQ(AssetRegistry::FindAssetsRoot(AssetTreeEnvironment::Root()), AssetTreeEnvironment::Root());
    EXPECT_EQ(AssetRegistry::GetAssetsRoot(), AssetTreeEnvironment::Root());
}

TEST(AssetFoldersTests, AnExplicitRootMustHoldTheRegistryFile)
{
    TestSupport::TempDir dir;
    try
    {
        AssetRegistry::SetAssetsRoot(dir.Path());
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find(dir.Path().string()), std::string::npos) << error.what();
    }
    EXPECT_EQ(AssetRegistry::GetAssetsRoot(), AssetTreeEnvironment::Root()) << "a refused root changes nothing";
}

// Relies on no folder above the temporary one holding a registry, since the search goes up to the
// top of the file system.
TEST(AssetFoldersTests, NoRegistryFileUpToTheTopIsAnErrorNamingTheStart)
{
    TestSupport::TempDir dir;
    fs::create_directories(dir / "nowhere");
    try
    {
        AssetRegistry::FindAssetsRoot(dir / "nowhere");
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        // The message names the folder the search began at, not the last one it tried, along with
        // the file it looked for.
        EXPECT_NE(std::string(error.what()).find((dir / "nowhere").string()), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("Assets/AssetRegistry.ini"), std::string::npos) << error.what();
    }
}

// The environment is read at each call, so the answer changes with it inside one process, unlike
// the asset root. The blocks end one setting before the next begins.
TEST(AssetFoldersTests, TheSaveFolderFollowsTheUserDataFolderAndIsNotCreated)
{
    TestSupport::TempDir dir;
    {
        TestSupport::ScopedEnv xdg("XDG_DATA_HOME", dir.Path().c_str());
        EXPECT_EQ(AssetRegistry::GetSaveDataRoot(), dir / "Korvane4100Ascent" / "SaveData");
        EXPECT_EQ(AssetRegistry::GetSaveDataRoot(), AssetRegistry::GetSaveDataRoot());
        EXPECT_FALSE(fs::exists(dir / "Korvane4100Ascent"));
    }
    {
        // With XDG_DATA_HOME unset the folder falls back to .local/share below HOME; with both
        // unset there is nothing to build on and the call throws.
        TestSupport::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        TestSupport::ScopedEnv home("HOME", "/home/ada");
        EXPECT_EQ(AssetRegistry::GetSaveDataRoot(), fs::path("/home/ada/.local/share/Korvane4100Ascent/SaveData"));
    }
    TestSupport::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    TestSupport::ScopedEnv home("HOME", nullptr);
    try
    {
        AssetRegistry::GetSaveDataRoot();
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Failed to find app data path");
    }
}
