/*
 * Content::WriteFileAtomically is tried on a real temporary folder, once where it must create
 * folders and replace a file, and once where no folder can be made.
 */
#include "FileOutput.h"
#include "Support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
TEST(FileOutputTest, AFileIsReplacedWholeAndNoTemporaryIsLeft)
{
    TestSupport::TempDir dir("korvane-file-output");
    const auto target = dir / "Sub/Folder/Out.png";
    Content::WriteFileAtomically(target, {'o', 'l', 'd', '!'});
    // Shorter than the first text on purpose: writing over the old bytes without cutting the file
    // would leave "new!".
    Content::WriteFileAtomically(target, {'n', 'e', 'w'});
    EXPECT_EQ(TestSupport::ReadText(target), "new");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(FileOutputTest, AnUnwritablePlaceIsReportedByPath)
{
    TestSupport::TempDir dir("korvane-file-output");
    TestSupport::WriteText(dir / "File", "x");
    // File is a regular file, so nothing can be placed below it.
    EXPECT_THROW(Content::WriteFileAtomically(dir / "File/Below.png", {'x'}), std::runtime_error);
}
} // namespace
