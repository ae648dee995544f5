/*
 * Checks reading whole files as bytes, and the small ASCII helpers for upper case and splitting.
 */
#include "Engine/Source/Assets/ReadFileBytes.h"
#include "Engine/Source/Assets/StringUtilities.h"
#include "Support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
} // namespace

TEST(ReadFileBytesTests, ReadsEveryByteIncludingZeroesAndLineEnds)
{
    TestSupport::TempDir dir;
    // The explicit length of 8 is needed because the text contains a zero byte; without it the
    // string would end after the first four bytes.
    const std::string bytes("\x03\x02\x23\x07\0\r\n\xff", 8);
    TestSupport::WriteText(dir / "shader.spv", bytes);

    const auto read = ReadFileBytes((dir / "shader.spv").string());

    ASSERT_EQ(read.size(), bytes.size());
    // The cast matters where char is signed: 0xff would otherwise compare as -1 against 255.
    EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin(),
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
}

TEST(ReadFileBytesTests, EmptyFileGivesEmptyVector)
{
    TestSupport::TempDir dir;
    TestSupport::WriteText(dir / "empty.bin", "");
    EXPECT_TRUE(ReadFileBytes((dir / "empty.bin").string()).empty());
}

TEST(ReadFileBytesTests, MissingFileAndFolderThrowNamingThePath)
{
    TestSupport::TempDir dir;
    // A folder exists but holds no bytes to read, so it must fail like a missing file instead of
    // returning an empty vector.
    for (const auto& path : {dir / "missing.spv", dir.Path()})
    {
        try
        {
            ReadFileBytes(path.string());
            ADD_FAILURE() << "no error for " << path;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
        }
    }
}

TEST(StringUtilitiesTests, ToUpperChangesOnlyAsciiLetters)
{
    EXPECT_EQ(ToUpper("Level 1"), "LEVEL 1");
    EXPECT_EQ(ToUpper("raw_a-Z9"), "RAW_A-Z9");
    EXPECT_EQ(ToUpper(""), "");
    EXPECT_EQ(ToUpper("\xc3\xa9"), "\xc3\xa9"); // UTF-8 bytes pass through the C locale unchanged
}

TEST(StringUtilitiesTests, SplitStringReadsDelimitedLines)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> pieces;
    };
    // Empty pieces at the start or in the middle are kept, but a trailing delimiter adds none:
    // "B:" gives one piece and ":B" gives two. Empty text gives no pieces.
    const Case cases[] = {
        {"B:C", {"B", "C"}}, {"B::C", {"B", "", "C"}}, {"B:", {"B"}}, {":B", {"", "B"}}, {"B", {"B"}}, {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitString(c.text, ':'), c.pieces) << c.text;
}
