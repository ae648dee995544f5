/*
 * Writes small levels into a scratch folder, reads them back with LevelFile::Import and compares
 * the whole records. One test also unpacks the exported file and compares it with a stream built
 * by hand, which catches a change that export and import would make alike. Hand-written text
 * documents supply unknown types, doubled cells and missing or mistyped entries. Failed imports
 * and saves are checked by their message, and by what the caller's record or the folder holds
 * afterwards.
 */
#include "Engine/Source/Serialization/NBTWriter.h"
#include "Game/Levels/LevelFile.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/PresetRegistry.h"
#include "Support/TestSupport.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

using namespace LevelTests;

namespace
{
// Returns the whole unpacked content, or an empty vector when the file can't be opened, so a
// missing export shows up as a mismatch in the caller.
std::vector<uint8_t> Gunzip(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t buffer[4096];
    int read = 0;
    // gzread gives 0 at the end of the data and -1 on an error, and both end the loop. A damaged
    // file yields the bytes read up to there.
    while ((read = gzread(file, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    gzclose(file);
    return bytes;
}

// Big-endian NBT pieces, to spell the expected layout out.
struct Bytes
{
    // Each method appends here and returns the object, so calls chain in the order of the stream.
    std::vector<uint8_t> out;

    Bytes& U8(uint8_t v)
    {
        out.push_back(v);
        return *this;
    }
    // The high byte goes first: 258 is 0x0102 and is written as 01 02. The casts drop the bits
    // above each byte.
    Bytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
    Bytes& I32(int32_t v)
    {
        // The unsigned copy keeps the bit pattern of a negative value, so -2 is split as
        // 0xFFFFFFFE into FF FF FF FE.
        const auto u = static_cast<uint32_t>(v);
        return U16(static_cast<uint16_t>(u >> 16)).U16(static_cast<uint16_t>(u));
    }
    // A string is its length in two bytes and then its characters, with no terminator: "name"
    // gives 00 04 and four letters.
    Bytes& Text(std::string_view s)
    {
        U16(static_cast<uint16_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
    // The head of an entry in a compound; the payload has to be appended right after it. Elements
    // of a list have neither tag nor name and so don't go through here.
    Bytes& Named(uint8_t tag, std::string_view name) { return U8(tag).Text(name); }
    // In NBT, tag 3 is a 32-bit integer, 8 a string, 9 a list and 10 a compound.
    Bytes& Int(std::string_view name, int32_t v) { return Named(3, name).I32(v); }
    Bytes& String(std::string_view name, std::string_view v) { return Named(8, name).Text(v); }
    // Closes the innermost open compound. Lists need no end mark, since their count tells where
    // they stop.
    Bytes& End() { return U8(0); }
};

TEST(LevelFile, ATinyLevelHasTheDocumentedByteLayoutBeforeCompression)
{
    TestSupport::TempDir folder;
    LevelFile::Level level;
    level.width = 2;
    level.height = 1;
    level.name = "A";
    level.category = "B";
    level.gameModes = "0000000000000001";
    level.layers.resize(2);
    // Cells are indexed by column and then row, so this is x 1, y 0, as the expected bytes spell
    // out.
    level.layers[0].cells[1][0] = ColliderId();
    level.layers[1].zDepth = 7;
    LevelFile::Export((folder / "tiny.lvl").string(), level);

    Bytes expected;
    // The nameless compound is the root. It and "level" stay open until the last two End calls.
    expected.Named(10, "").Named(10, "level").String("name", "A").String("category", "B");
    expected.Named(10, "scale").Int("x", 2).Int("y", 1).End();
    expected.String("gamemodes", "0000000000000001");
    // A list gives the tag of its elements once and then their count, here two compounds. Each
    // element then starts directly with its first entry.
    expected.Named(9, "layers").U8(10).I32(2);
    expected.Int("z_depth", 0).Named(9, "tiles").U8(10).I32(1);
    expected.Int("x", 1).Int("y", 0).String("type", "Collider").End();
    expected.End();                   // first layer
    expected.Int("z_depth", 7).End(); // an empty layer holds only its depth
    expected.End().End();             // "level", root
    EXPECT_EQ(Gunzip(folder / "tiny.lvl"), expected.out);

    LevelFile::Level back;
    LevelFile::Import((folder / "tiny.lvl").string(), back);
    EXPECT_TRUE(back == level);
    // The layer comes back without a single column, not with columns that hold no cells.
    EXPECT_TRUE(back.layers[1].cells.empty());
}

// The record holds type ids while the file holds names. A name without a tile class must therefore
// stay known under its id until the save, or Export would throw as it does for the nameless level
// further down.
TEST(LevelFile, UnknownTypeNamesSurviveALoadAndASave)
{
    TestSupport::TempDir folder;
    const std::filesystem::path path = folder / "from-a-friend.snbt";
    TestSupport::WriteText(
        path, "{ 'level': { 'name': 'Gift', 'category': 'Local', 'scale': { 'x': 40, 'y': 23 },"
              " 'gamemodes': '0000000000000111', 'layers': [ { 'z_depth': 2, 'tiles': ["
              " { 'x': 3, 'y': 4, 'type': 'Conveyor Belt' }, { 'x': 5, 'y': 4, 'type': 'Platform' } ] } ] } }");
    LevelFile::Level level;
    LevelFile::Import(path.string(), level); // the text form reads as well as the binary one
    ASSERT_EQ(level.layers.size(), 1u);
    EXPECT_EQ(level.name, "Gift");
    EXPECT_EQ(level.layers[0].zDepth, 2);
    // The lookup with at() throws when the cell is missing, where [] would quietly add an empty
    // one.
    const uint32_t conveyor = level.layers[0].cells.at(3).at(4);
    EXPECT_FALSE(Tiles::IsRegistered(conveyor));
    EXPECT_EQ(level.layers[0].cells.at(5).at(4), PlatformId());

    LevelFile::Export((folder / "again.lvl").string(), level);
    LevelFile::Level again;
    LevelFile::Import((folder / "again.lvl").string(), again);
    EXPECT_TRUE(again == level);
    // Equal ids alone would not show that the text itself came through, so the name is looked up
    // as well.
    EXPECT_EQ(Tiles::PresetRegistry::presetNames.at(again.layers[0].cells.at(3).at(4)), "Conveyor Belt");
}

TEST(LevelFile, TwoTilesOnOneCellImportAsTheLaterOne)
{
    TestSupport::TempDir folder;
    const std::filesystem::path path = folder / "twice.snbt";
    TestSupport::WriteText(
        path, "{ 'level': { 'name': 'T', 'category': 'C', 'scale': { 'x': 4, 'y': 4 },"
              " 'gamemodes': '0', 'layers': [ { 'z_depth': 0, 'tiles': ["
              " { 'x': 1, 'y': 1, 'type': 'Collider' }, { 'x': 1, 'y': 1, 'type': 'Spawn Point' } ] } ] } }");
    LevelFile::Level level;
    LevelFile::Import(path.string(), level);
    ASSERT_EQ(level.layers.size(), 1u);
    // The column holds one entry: the second tile replaced the first and does not stand beside it.
    EXPECT_EQ(level.layers[0].cells.at(1).size(), 1u);
    EXPECT_EQ(level.layers[0].cells.at(1).at(1), SpawnId());
}

// Import does not treat a missing "level" as an error but clears the record, unlike a bad entry
// inside "level", which throws. The record starts as a filled 40 by 23 level so that the clearing
// can be seen.
TEST(LevelFile, ADocumentWithoutALevelImportsAsAnEmptyRecord)
{
    TestSupport::TempDir folder;
    TestSupport::WriteText(folder / "other.snbt", "{ 'something': 'else' }");
    LevelFile::Level level = MakeLevel({{1, 1, ColliderId()}});
    LevelFile::Import((folder / "other.snbt").string(), level);
    EXPECT_EQ(level.width, 0);
    EXPECT_EQ(level.height, 0);
    EXPECT_TRUE(level.layers.empty());
}

TEST(LevelFile, AMissingFileFailsWithTheDeletedFileMessage)
{
    LevelFile::Level level;
    try
    {
        LevelFile::Import("/nonexistent/folder/level.lvl", level);
        // By default FAIL records the failure and returns from the test without throwing, so the
        // catch below is not involved.
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        // The whole message is compared. It carries no path, unlike the errors for bad entries.
        EXPECT_STREQ(error.what(), "Failed to import the level file.\nThe file may have been deleted.");
    }
}

// One edit that spoils the good document. `what` labels the case in the trace, the first
// occurrence of `from` becomes `to`, and an empty `to` cuts the text out.
struct BadImport
{
    const char* what; // the text that replaces `from` in the good document
    const char* from;
    const char* to;
    const char* message; // a part of the error
};

// Every case breaks a single entry of one valid document, so the error can be traced to that
// entry.
TEST(LevelFile, BadEntriesFailTheImportAndLeaveTheRecordUntouched)
{
    const std::string good = "{ 'level': { 'name': 'Good', 'category': 'Cat', 'scale': { 'x': 40, 'y': 23 },"
                             " 'gamemodes': '0000000000000011', 'layers': [ { 'z_depth': 0, 'tiles': ["
                             " { 'x': 1, 'y': 2, 'type': 'Collider' } ] } ] } }";
    // Each `from` must match the document to the character, and its first match must be the
    // intended one: "'x': 40," finds the scale, because the tile has 'x': 1. The suffix in 40b
    // makes the number a byte tag, which is refused even though its value would fit. The sizes
    // cover both sides of the range, from -40 and 0 to 257 and the largest 32-bit integer.
    const BadImport cases[] = {
        {"no name", "'name': 'Good', ", "", "\"name\""},
        {"name is a number", "'name': 'Good'", "'name': 5", "\"name\""},
        {"no category", "'category': 'Cat', ", "", "\"category\""},
        {"no scale", "'scale': { 'x': 40, 'y': 23 },", "", "\"scale\""},
        {"x is a byte", "'x': 40,", "'x': 40b,", "\"x\""},
        {"no y", ", 'y': 23", "", "\"y\""},
        {"zero columns", "'x': 40,", "'x': 0,", "cells on each axis"},
        {"too many rows", "'y': 23", "'y': 257", "cells on each axis"},
        {"negative size", "'x': 40,", "'x': -40,", "cells on each axis"},
        {"huge size", "'y': 23", "'y': 2147483647", "cells on each axis"},
        {"no game modes", "'gamemodes': '0000000000000011',", "", "\"gamemodes\""},
        {"game modes not binary", "'0000000000000011'", "'00000000000000x1'", "\"gamemodes\""},
        {"game modes not binary past the sixteenth", "'0000000000000011'", "'00000000000000112'", "\"gamemodes\""},
        {"no depth", "'z_depth': 0, ", "", "\"z_depth\""},
        {"tile without x", "'x': 1, 'y': 2", "'y': 2", "\"x\""},
        {"tile without type", ", 'type': 'Collider'", "", "\"type\""},
        {"type is a number", "'type': 'Collider'", "'type': 7", "\"type\""},
    };
    TestSupport::TempDir folder;
    for (const BadImport& bad : cases)
    {
        SCOPED_TRACE(bad.what);
        std::string text = good;
        const size_t at = text.find(bad.from);
        // Guards the table itself: with no match, replace would throw out_of_range outside the try
        // block.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(bad.from), bad.to);
        const std::filesystem::path path = folder / "bad.snbt";
        TestSupport::WriteText(path, text);

        // Name, category and tile all differ from the document's, so a field stored before the
        // import failed would show in the comparison at the end.
        const LevelFile::Level before = MakeLevel({{9, 9, PlatformId()}});
        LevelFile::Level level = before;
        try
        {
            LevelFile::Import(path.string(), level);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "imported: " << text;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
            // The error must also name the file it is about.
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
        }
        EXPECT_TRUE(level == before);
    }
}

// The last character is bit 0, so "101" at the end means 4 + 1 = 5, and a short text such as "11"
// counts from the right too. With seventeen characters the last one carries no value: fourteen
// zeros and "111" give 3, not 7. Formatting pads to sixteen digits.
TEST(LevelFile, GameModeTextsConvertLikeASixteenBitSet)
{
    EXPECT_EQ(LevelFile::ParseGameModes("0000000000000101"), 5u);
    EXPECT_EQ(LevelFile::ParseGameModes("11"), 3u);
    EXPECT_EQ(LevelFile::ParseGameModes(""), 0u);
    EXPECT_EQ(LevelFile::FormatGameModes(3), "0000000000000011");
    EXPECT_THROW(LevelFile::ParseGameModes("2"), std::invalid_argument);
    // Only the first 16 characters count, but every one must be a digit of the set.
    EXPECT_EQ(LevelFile::ParseGameModes("00000000000000111"), 3u);
    EXPECT_THROW(LevelFile::ParseGameModes("00000000000000112"), std::invalid_argument);
    // The zero byte is appended separately because a string built from a literal would stop at it.
    // It is no digit and is refused like any other.
    EXPECT_THROW(LevelFile::ParseGameModes(std::string("0000000000000011") + '\0'), std::invalid_argument);
}

// A name that fits the file system is saved whatever its length: the
// temporary file beside it must fit too.
TEST(LevelFile, ALevelWithTheLongestNameTheFolderTakesSavesAndLoads)
{
    TestSupport::TempDir folder;
    const LevelFile::Level level = MakeLevel({{1, 1, ColliderId()}});
    // 251 letters and the four of ".lvl" make 255 bytes, the usual limit for one file name on
    // Linux. A temporary name made by adding even one character to this would be too long.
    const std::string path = (folder / (std::string(251, 'L') + ".lvl")).string();
    ASSERT_NO_THROW(LevelFile::Export(path, level));
    LevelFile::Level back;
    LevelFile::Import(path, back);
    EXPECT_TRUE(back == level);
}

// Covers two kinds of failure: one the system reports when the file can't be made, and one that
// lies in the level itself.
TEST(LevelFile, AFailedSaveIsReportedAndWritesNothing)
{
    TestSupport::TempDir folder;
    TestSupport::WriteText(folder / "plain-file", "not a folder");
    const LevelFile::Level level = MakeLevel({{1, 1, ColliderId()}});
    // The parent is a file: no file can be made there, for root neither. The
    // message says why, in the system's words.
    const std::string inFile = (folder / "plain-file" / "level.lvl").string();
    try
    {
        LevelFile::Export(inFile, level);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        // The expected text asks strerror for the reason, so the test does not depend on how the C
        // library words it.
        EXPECT_EQ(std::string(error.what()),
                  "Failed to save the level file \"" + inFile + "\": " + std::strerror(ENOTDIR));
    }

    // A tile whose type has no name: nothing is written at all.
    const LevelFile::Level nameless = MakeLevel({{1, 1, 0x12345678u}});
    try
    {
        LevelFile::Export((folder / "nameless.lvl").string(), nameless);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Tile preset with id '305419896' was not registered or does not exist");
    }
    // Not even an empty file is left under the final name.
    EXPECT_FALSE(std::filesystem::exists(folder / "nameless.lvl"));
}
} // namespace
