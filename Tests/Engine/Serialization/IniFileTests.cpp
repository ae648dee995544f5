/*
 * Checks INI handling from the single line up to the saved file: how a line is classified and
 * split, what document a loaded text becomes, and what bytes a document leaves on disk. Write
 * spells a file from the document alone, while Save merges the document into the text already
 * stored at the path, so comments, spacing and unknown lines can survive. Most file tests put a
 * text into a temporary folder, load it, perhaps change the document, save, and compare the whole
 * result. Expected output is spelled with CRLF line endings even where the input has bare LF, and
 * a missing or additional ending at the end of the file counts as a difference.
 */
#include "Engine/Serialization/SerializationTestUtil.h"
#include "Engine/Source/Serialization/IniFile.h"
#include "Support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace SerializationTest;

namespace
{
// One input line and the result expected for it. Parts that do not belong to the kind stay empty:
// a section fills only the name, a pair only key and value, and the other kinds none.
struct ParseCase
{
    std::string line;
    IniLineKind kind;
    std::string name;
    std::string key;
    std::string value;
};

class ParseLineTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseLineTest, ClassifiesAndSplits)
{
    const ParseCase& c = GetParam();
    IniParsedLine parsed = IniFile::ParseLine(c.line);
    // EXPECT rather than ASSERT, so one run reports every part that differs. The quotes make
    // leading and trailing blanks of the line visible in the message.
    EXPECT_EQ(parsed.kind, c.kind) << "'" << c.line << "'";
    EXPECT_EQ(parsed.name, c.name) << "'" << c.line << "'";
    EXPECT_EQ(parsed.key, c.key) << "'" << c.line << "'";
    EXPECT_EQ(parsed.value, c.value) << "'" << c.line << "'";
}

// On a line starting with '[', text from ';' on is cut before the bracket is sought: "[a;b]"
// becomes "[a" and is unrecognised, while "[a=b;c" becomes the pair "[a" and "b". In an ordinary
// pair the ';' belongs to the value. A section name runs to the last ']', so "[x]]" names "x]". A
// "\=" does not separate key from value, which leaves "a\=b" without a separator; it is unescaped
// in keys but kept as written in values.
INSTANTIATE_TEST_SUITE_P(Samples, ParseLineTest,
                         testing::Values(ParseCase{"", IniLineKind::Empty, "", "", ""},
                                         ParseCase{" \t\f\v ", IniLineKind::Empty, "", "", ""},
                                         ParseCase{"; key = 1", IniLineKind::Comment, "", "", ""},
                                         ParseCase{"   ;indented", IniLineKind::Comment, "", "", ""},
                                         ParseCase{"[ Graphics ] ; note", IniLineKind::Section, "Graphics", "", ""},
                                         ParseCase{"[a;b]", IniLineKind::Unrecognised, "", "", ""},
                                         ParseCase{"[x]]", IniLineKind::Section, "x]", "", ""},
                                         ParseCase{"[s] trailing", IniLineKind::Section, "s", "", ""},
                                         ParseCase{"[]", IniLineKind::Section, "", "", ""},
                                         ParseCase{"[a=b;c", IniLineKind::KeyValue, "", "[a", "b"},
                                         ParseCase{"key \\= part = value", IniLineKind::KeyValue, "", "key = part",
                                                   "value"},
                                         ParseCase{"key = a ; b", IniLineKind::KeyValue, "", "key", "a ; b"},
                                         ParseCase{"key =", IniLineKind::KeyValue, "", "key", ""},
                                         ParseCase{"= 5", IniLineKind::KeyValue, "", "", "5"},
                                         ParseCase{"k = v\\=w", IniLineKind::KeyValue, "", "k", "v\\=w"},
                                         ParseCase{"a\\=b", IniLineKind::Unrecognised, "", "", ""},
                                         ParseCase{"just words", IniLineKind::Unrecognised, "", "", ""}));

IniFile LoadText(const TestSupport::TempDir& dir, std::string_view text)
{
    WriteFile(dir / "in.ini", text);
    IniFile ini;
    // EXPECT because ASSERT cannot be used in a function that returns a value. After a failed load
    // the caller still gets the document.
    EXPECT_TRUE(ini.Load((dir / "in.ini").string()));
    return ini;
}

// Looks up without adding anything. The marker text keeps an absent section or key apart from a
// key whose value is empty.
std::string ValueOf(const IniFile& ini, std::string_view section, std::string_view key)
{
    const IniSection* found = ini.FindSection(section);
    const std::string* value = found != nullptr ? found->FindValue(key) : nullptr;
    return value != nullptr ? *value : "<missing>";
}

TEST(IniFileLoad, ReadsSectionsAndKeysInFileOrder)
{
    TestSupport::TempDir dir;
    IniFile ini = LoadText(dir, "top=ignored\n[b]\nz=1\ny=2\n[a]\n[b]\nz=3\nx=4\n");
    std::vector<std::string> order;
    for (const IniSection& section : ini)
    {
        // Brackets set headers apart from pairs in the flat list, so one comparison checks the
        // order of sections and of the keys within them, and shows that the keyless [a] is kept.
        order.push_back("[" + section.Name() + "]");
        for (const auto& [key, value] : section)
            order.push_back(key + "=" + value);
    }
    // A repeated key keeps its first place and its last value; a repeated
    // header continues its section; keys before any header are dropped.
    EXPECT_EQ(order, (std::vector<std::string>{"[b]", "z=3", "y=2", "x=4", "[a]"}));
}

TEST(IniFileLoad, DropsCarriageReturnsAndNulsAnywhere)
{
    TestSupport::TempDir dir;
    using namespace std::string_literals;
    // The s suffix builds a string of the literal's full length; a plain literal would end at the
    // NUL and lose the "y". The carriage returns inside "a\r\rb" vanish without ending the line,
    // which gives "ab".
    IniFile ini = LoadText(dir, "[s]\r\nk=a\r\rb\nn=x\0y\n"s);
    EXPECT_EQ(ValueOf(ini, "s", "k"), "ab");
    EXPECT_EQ(ValueOf(ini, "s", "n"), "xy");
}

TEST(IniFileLoad, SkipsAByteOrderMarkBeforeTheFirstSection)
{
    TestSupport::TempDir dir;
    // If the three mark bytes stayed on the line, it would not begin with '[', the header would go
    // unrecognised, and the pair after it would be dropped for want of a section.
    IniFile ini = LoadText(dir, "\xEF\xBB\xBF[s]\r\nk = v\r\n");
    EXPECT_TRUE(ini.HasSection("s"));
    EXPECT_EQ(ValueOf(ini, "s", "k"), "v");
}

TEST(IniFileLoad, FailsOnEmptyPathOrMissingFileAndLeavesTheDocumentEmpty)
{
    TestSupport::TempDir dir;
    // The document starts out filled, so a size of 0 after the failed load shows that it was
    // cleared and not merely left as it was.
    IniFile ini = LoadText(dir, "[s]\nk=v\n");
    EXPECT_FALSE(ini.Load((dir / "missing.ini").string()));
    EXPECT_EQ(ini.Size(), 0u);
    // Gives the second failing load something to clear as well.
    ini.GetOrAddSection("x");
    EXPECT_FALSE(ini.Load(""));
    EXPECT_EQ(ini.Size(), 0u);

    // An empty file is a valid document without sections, so loading it succeeds, unlike a missing
    // one.
    WriteFile(dir / "zero.ini", "");
    EXPECT_TRUE(ini.Load((dir / "zero.ini").string()));
    EXPECT_EQ(ini.Size(), 0u);
}

TEST(IniFileDocument, TrimsNamesAndKeepsReferencesValidWhileGrowing)
{
    IniFile ini;
    IniSection& first = ini.GetOrAddSection("  first ");
    // Both references are held while a hundred sections and a hundred keys are added. Storage that
    // moves its elements as it grows would leave them dangling.
    std::string& value = first.GetOrAddKey(" key\t");
    for (int i = 0; i < 100; ++i)
        ini.GetOrAddSection("s" + std::to_string(i)).GetOrAddKey("k") = "v";
    for (int i = 0; i < 100; ++i)
        first.GetOrAddKey("k" + std::to_string(i));
    // Written through the old reference and read back by lookup below, which shows that it still
    // refers to the document's own value.
    value = "set late";
    EXPECT_TRUE(ini.HasSection("first"));
    EXPECT_TRUE(ini.GetOrAddSection("first").HasKey("key "));
    EXPECT_EQ(ValueOf(ini, "first", "key"), "set late");
    // Names are trimmed on lookup too, so " first" finds the existing section instead of adding
    // another; the equal addresses prove it.
    EXPECT_EQ(&ini.GetOrAddSection(" first"), &first);
}

TEST(IniFileWrite, SpellsSectionsAndPairs)
{
    TestSupport::TempDir dir;
    struct Case
    {
        bool spaced;
        // Fills a document that starts empty; nothing is loaded, so the expected text comes from
        // the document alone.
        std::function<void(IniFile&)> build;
        std::string expected;
    };
    std::vector<Case> cases = {
        {true,
         [](IniFile& ini)
         {
             ini.GetOrAddSection("a");
             ini.GetOrAddSection("b");
         },
         "[a]\r\n\r\n[b]"},
        {false,
         [](IniFile& ini)
         {
             // Blanks around a value are not written: "  v  " becomes "v".
             ini.GetOrAddSection("a").GetOrAddKey("k") = "  v  ";
             // The '=' inside the key is written as "\=", so that reading the line back does not
             // split the key there.
             ini.GetOrAddSection("b").GetOrAddKey("a=b") = "1";
         },
         "[a]\r\nk=v\r\n[b]\r\na\\=b=1"},
        {true, [](IniFile& ini) { ini.GetOrAddSection("a").GetOrAddKey("k") = "v"; }, "[a]\r\nk = v"},
        {true, [](IniFile&) {}, ""},
    };
    for (const Case& c : cases)
    {
        IniFile ini;
        c.build(ini);
        // Each case writes over the file of the one before, so text left from an earlier case
        // would show in the comparison. The last case expects an empty file.
        ASSERT_TRUE(ini.Write((dir / "out.ini").string(), c.spaced));
        EXPECT_EQ(ReadText(dir / "out.ini"), c.expected);
    }
}

// A stored file, what is done to the document loaded from it, and the file a
// save leaves.
struct SaveCase
{
    const char* what;
    std::string stored;
    // Receives the document just loaded from the stored text. A case that needs something removed
    // assigns a newly built document in its place.
    std::function<void(IniFile&)> change;
    bool spaced;
    std::string expected;
};

class IniFileSaveTest : public testing::TestWithParam<SaveCase>
{
};

TEST_P(IniFileSaveTest, MergesIntoTheStoredFile)
{
    const SaveCase& c = GetParam();
    TestSupport::TempDir dir;
    std::string path = (dir / "file.ini").string();
    WriteFile(path, c.stored);
    IniFile ini;
    ASSERT_TRUE(ini.Load(path));
    c.change(ini);
    // Saves over the same file that was loaded, so the stored text is still there to be merged
    // with.
    ASSERT_TRUE(ini.Save(path, c.spaced));
    EXPECT_EQ(ReadText(path), c.expected);
    // The listing must hold exactly the one file, which also catches leftovers under any other
    // name.
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"file.ini"}) << "a temporary file was left behind";
}

// For the cases where the document equals the stored text, so that any difference comes from the
// save itself.
void NoChange(IniFile&) {}

// Only what differs from the document is respelled, though line endings turn into CRLF throughout.
// A changed value replaces just the text after the '=' and its blanks: with spacing on, "size=3"
// becomes "size= 4" and not "size = 4", while "size  =   3" keeps its own blanks. Wholly new pairs
// and sections follow the spaced flag.
INSTANTIATE_TEST_SUITE_P(
    GoldenPairs, IniFileSaveTest,
    testing::Values(
        SaveCase{"an equal document keeps every line but keys before the first header",
                 "top = 1\n; comment\n\n[s]   \n  k   =  v\n\tjunk line\n[t]\n", NoChange, true,
                 "; comment\r\n\r\n[s]   \r\n  k   =  v\r\n\tjunk line\r\n[t]\r\n"},
        SaveCase{"no trailing line ending stays without one", "[s]\r\nk=v", NoChange, true, "[s]\r\nk=v"},
        SaveCase{"a changed value after a tight '=' gets a space when spaced", "[s]\nsize=3\n",
                 [](IniFile& ini) { ini.GetOrAddSection("s").GetOrAddKey("size") = "4"; }, true, "[s]\r\nsize= 4\r\n"},
        SaveCase{"a changed value keeps the stored spacing", "[s]\nsize  =   3\n",
                 [](IniFile& ini) { ini.GetOrAddSection("s").GetOrAddKey("size") = "4"; }, true,
                 "[s]\r\nsize  =   4\r\n"},
        SaveCase{"unspaced changes add no space", "[s]\nsize=3\n",
                 [](IniFile& ini) { ini.GetOrAddSection("s").GetOrAddKey("size") = " 4 "; }, false,
                 "[s]\r\nsize=4\r\n"},
        SaveCase{"a value that was empty", "[s]\nk=\n",
                 [](IniFile& ini) { ini.GetOrAddSection("s").GetOrAddKey("k") = "x"; }, true, "[s]\r\nk= x\r\n"},
        SaveCase{"a new key lands after the last kept key, before comments and blanks",
                 "[s]\na=1\n; about b\nb=2\n; trailing\n\n[t]\nc=3\n",
                 [](IniFile& ini) { ini.GetOrAddSection("s").GetOrAddKey("new=key") = "n"; }, true,
                 "[s]\r\na=1\r\n; about b\r\nb=2\r\nnew\\=key = n\r\n; trailing\r\n\r\n[t]\r\nc=3\r\n"},
        SaveCase{"a new key in a section without kept keys follows its header", "[s]\nold=1\n; c\n",
                 [](IniFile& ini)
                 {
                     // The fresh document lacks "old", so that line goes. No kept key is left for
                     // "new" to follow, which puts it straight under the header and before the
                     // comment.
                     IniFile fresh;
                     fresh.GetOrAddSection("s").GetOrAddKey("new") = "2";
                     ini = fresh;
                 },
                 false, "[s]\r\nnew=2\r\n; c\r\n"},
        SaveCase{"a removed section leaves its comments and loses one blank after its header",
                 "[keep]\nk=1\n[gone]\n\n; note\nx=1\nstray words\n\n[keep2]\n",
                 [](IniFile& ini)
                 {
                     // Leaving out "gone" removes its header, the blank line right after it and
                     // "x=1". The comment, the stray words and the later blank line are not part
                     // of the document and stay, now below [keep].
                     IniFile fresh;
                     fresh.GetOrAddSection("keep").GetOrAddKey("k") = "1";
                     fresh.GetOrAddSection("keep2");
                     ini = fresh;
                 },
                 true, "[keep]\r\nk=1\r\n; note\r\nstray words\r\n\r\n[keep2]\r\n"},
        SaveCase{"a new section is appended after one blank line when spaced", "[s]\nk=v",
                 [](IniFile& ini) { ini.GetOrAddSection("n").GetOrAddKey("a") = "b"; }, true,
                 "[s]\r\nk=v\r\n\r\n[n]\r\na = b"},
        SaveCase{"no extra blank when the output already ends with one", "[s]\nk=v\n",
                 [](IniFile& ini) { ini.GetOrAddSection("n"); }, true, "[s]\r\nk=v\r\n\r\n[n]"},
        SaveCase{"no blank line unspaced", "[s]\nk=v",
                 [](IniFile& ini) { ini.GetOrAddSection("n").GetOrAddKey("a") = "b"; }, false,
                 "[s]\r\nk=v\r\n[n]\r\na=b"},
        SaveCase{"no blank line first in an emptied file", "[old]\n",
                 [](IniFile& ini)
                 {
                     // Dropping [old] leaves no output before the new section, so the blank line
                     // that spacing would put in front of it has nothing to separate.
                     IniFile fresh;
                     fresh.GetOrAddSection("n").GetOrAddKey("a") = "b";
                     ini = fresh;
                 },
                 true, "[n]\r\na = b"},
        SaveCase{"new keys of a repeated section go after its last occurrence", "[s]\na=1\n[t]\n[s]\nb=2\n[u]\n",
                 [](IniFile& ini) { ini.GetOrAddSection("s").GetOrAddKey("c") = "3"; }, false,
                 "[s]\r\na=1\r\n[t]\r\n[s]\r\nb=2\r\nc=3\r\n[u]\r\n"},
        SaveCase{"a byte-order mark stays in front", "\xEF\xBB\xBF[s]\r\nk=v\r\n",
                 [](IniFile& ini) { ini.GetOrAddSection("s").GetOrAddKey("k") = "w"; }, false,
                 "\xEF\xBB\xBF[s]\r\nk=w\r\n"}));

TEST(IniFileSave, WritesAFreshFileWhenNoneExists)
{
    TestSupport::TempDir dir;
    IniFile ini;
    ini.GetOrAddSection("a").GetOrAddKey("k") = "v";
    ini.GetOrAddSection("b");
    // With no stored text to merge into, the result is spelled as Write would do it: one blank
    // line between sections and no line ending after the last.
    ASSERT_TRUE(ini.Save((dir / "new.ini").string(), true));
    EXPECT_EQ(ReadText(dir / "new.ini"), "[a]\r\nk = v\r\n\r\n[b]");
}

TEST(IniFileSave, RegistryFixtureRoundTripsByteForByte)
{
    TestSupport::TempDir dir;
    // Works on a copy, because the save below writes over its file and the fixture must stay as it
    // is.
    std::filesystem::copy_file(FixtureDir() / "Registry.ini", dir / "Registry.ini");
    IniFile ini;
    ASSERT_TRUE(ini.Load((dir / "Registry.ini").string()));
    EXPECT_EQ(ValueOf(ini, "Core", "Asset:Shaders"), "Shaders");
    EXPECT_EQ(ValueOf(ini, "LevelsPackage", "Inline:Levels"), "Levels");
    // The key is looked up in its unescaped form, and the ';' is part of the value, not the start
    // of a comment.
    EXPECT_EQ(ValueOf(ini, "LevelsPackage", "key = part"), "a ; b");
    EXPECT_TRUE(ini.HasSection("Empty"));
    ASSERT_TRUE(ini.Save((dir / "Registry.ini").string(), true));
    // Compared as bytes. Since Save writes CRLF, the fixture has to keep CRLF endings itself;
    // storing it with bare LF would fail this test.
    EXPECT_EQ(ReadFile(dir / "Registry.ini"), ReadFile(FixtureDir() / "Registry.ini"));
}

TEST(IniFileSave, FailuresReportFalseAndLeaveTheOldFileAlone)
{
    TestSupport::TempDir dir;
    IniFile ini;
    // The value alone is far above the limit of 64 used below, so the new file cannot be
    // completed.
    ini.GetOrAddSection("s").GetOrAddKey("k") = std::string(4096, 'x');
    EXPECT_FALSE(ini.Save("", true));
    EXPECT_FALSE(ini.Write("", true));
    // Missing parent folders are not created by a save; it fails instead.
    EXPECT_FALSE(ini.Save((dir / "no" / "such" / "folder.ini").string(), true));

    // An existing path that cannot be read as a file.
    std::filesystem::create_directory(dir / "folder.ini");
    EXPECT_FALSE(ini.Save((dir / "folder.ini").string(), true));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));

    // The disk fills up half-way through the new file.
    std::string path = (dir / "full.ini").string();
    WriteFile(path, "[s]\nk=old\n");
    EXPECT_EQ(RunWithFileSizeLimit(64, [&] { return ini.Save(path, true); }), 0);
    EXPECT_EQ(RunWithFileSizeLimit(64, [&] { return ini.Write(path, true); }), 0);
    // The text still has its bare LF endings, so the old file was not touched at all, not even
    // respelled.
    EXPECT_EQ(ReadText(path), "[s]\nk=old\n");
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"folder.ini", "full.ini"}));
}

TEST(IniFileSave, KeepsThePermissionsOfTheFileItReplaces)
{
    TestSupport::TempDir dir;
    std::filesystem::path path = dir / "private.ini";
    WriteFile(path, "[s]\n");
    // Set explicitly, because the mode of a newly created file depends on the umask of the
    // process.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    IniFile ini;
    ini.GetOrAddSection("s").GetOrAddKey("k") = "v";
    // The old content is replaced by a new file, so the permissions have to be carried over; with
    // default ones, a private file could become readable by others.
    ASSERT_TRUE(ini.Save(path.string(), false));
    // The mask keeps the read, write and execute bits of owner, group and others. The equality
    // therefore also fails if a right was added, not only if one was lost.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}
} // namespace
