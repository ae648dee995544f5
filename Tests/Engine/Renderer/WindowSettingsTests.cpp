// "WindowMetadata.nbt": which saved placement applies to the connected
// displays, and what a save keeps of the previous file. The display lists are
// records here, so several displays can be described without having them.

#include "Engine/Source/Renderer/Window.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTWriter.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{
using hv::DisplayBounds;
using hv::Window;
using hv::WindowPlacement;
using hv::WindowPosition;
using hv::WindowSize;

// The values are x, y, width and height. kRight starts at x = 1920, where kPrimary ends, and kLeft
// ends at x = 0, where kPrimary begins, so neighbours share an edge. kGone lies apart from them
// and is never passed as a connected display.
const DisplayBounds kPrimary{0, 0, 1920, 1080};
const DisplayBounds kRight{1920, 0, 1280, 1024};
const DisplayBounds kLeft{-1600, -200, 1600, 900};
const DisplayBounds kGone{5000, 0, 800, 600};

// One element of "Windows" as a file may hold it.
struct Entry
{
    // Either member may be absent; Write then leaves out that compound altogether, which is how
    // the tests build incomplete entries.
    std::optional<DisplayBounds> bounds;
    std::optional<WindowPosition> position;
};

class WindowSettingsFile : public testing::Test
{
  protected:
    // Saves the entries in the given order and returns the file's path. The name is fixed, so a
    // second call within one test replaces the first file.
    std::string Write(const std::vector<Entry>& entries, std::optional<std::pair<int32_t, int32_t>> resolution)
    {
        ImNBT::Writer writer;
        writer.BeginList("Windows");
        for (const Entry& entry : entries)
        {
            // Elements of a list have no name of their own, hence the empty string.
            writer.BeginCompound("");
            if (entry.bounds)
            {
                writer.BeginCompound("DisplayBounds");
                writer.WriteInt("x", entry.bounds->x);
                writer.WriteInt("y", entry.bounds->y);
                writer.WriteInt("w", entry.bounds->w);
                writer.WriteInt("h", entry.bounds->h);
                writer.EndCompound();
            }
            if (entry.position)
            {
                writer.BeginCompound("Position");
                writer.WriteInt("x", entry.position->x);
                writer.WriteInt("y", entry.position->y);
                writer.EndCompound();
            }
            writer.EndCompound();
        }
        writer.EndList();
        // Written after the list has ended, so "Resolution" is a member of the root next to
        // "Windows", not of an entry.
        if (resolution)
        {
            writer.BeginCompound("Resolution");
            writer.WriteInt("x", resolution->first);
            writer.WriteInt("y", resolution->second);
            writer.EndCompound();
        }
        writer.EndAllScopes();
        const std::string path = (dir / "WindowMetadata.nbt").string();
        EXPECT_TRUE(writer.SaveToFile(path));
        return path;
    }

    // Takes the entries through a real file and searches it with the given displays. The
    // resolution is there only to check the reader's state after the search.
    std::optional<WindowPosition> Position(const std::vector<Entry>& entries,
                                           const std::vector<DisplayBounds>& displays)
    {
        ImNBT::Reader reader;
        EXPECT_TRUE(reader.OpenFile(Write(entries, std::pair{1024, 768})));
        std::optional<WindowPosition> found = Window::FindSavedPosition(reader, displays);
        // The walk leaves every scope it entered: the root's members are still reachable.
        EXPECT_EQ(Window::FindSavedResolution(reader), (WindowSize{1024, 768}));
        return found;
    }

    // The test framework builds a new fixture for each test, so no test sees another's file.
    TestSupport::TempDir dir;
};

TEST_F(WindowSettingsFile, TheEntryOfAConnectedDisplayGivesThePosition)
{
    EXPECT_EQ(Position({{kPrimary, WindowPosition{100, 50}}}, {kPrimary}), (WindowPosition{100, 50}));
}

TEST_F(WindowSettingsFile, AnEntryForADisplayNoLongerConnectedIsSkipped)
{
    // The first entry has a position, but its bounds equal no connected display, so the search
    // goes on to the second.
    EXPECT_EQ(Position({{kGone, WindowPosition{1, 1}}, {kPrimary, WindowPosition{7, 8}}}, {kPrimary}),
              (WindowPosition{7, 8}));
    EXPECT_EQ(Position({{kGone, WindowPosition{1, 1}}}, {kPrimary}), std::nullopt) << "no match: centred";
}

TEST_F(WindowSettingsFile, WithTwoDisplaysTheFirstMatchingEntryInTheListWins)
{
    // The order in the file decides, not the order of the displays: kRight is the second display
    // below, yet its entry comes first and wins. With kRight disconnected, the same file falls
    // through to kPrimary's entry.
    const std::vector<Entry> entries = {{kRight, WindowPosition{2000, 100}}, {kPrimary, WindowPosition{10, 10}}};
    EXPECT_EQ(Position(entries, {kPrimary, kRight}), (WindowPosition{2000, 100}));
    EXPECT_EQ(Position(entries, {kPrimary}), (WindowPosition{10, 10}));
}

TEST_F(WindowSettingsFile, AMatchWithoutPositionDefersToLaterEntries)
{
    // The first entry matches but has no position, the second has a position but no bounds to
    // match, so the third supplies (4, 5).
    const std::vector<Entry> entries = {
        {kPrimary, std::nullopt}, {std::nullopt, WindowPosition{3, 3}}, {kPrimary, WindowPosition{4, 5}}};
    EXPECT_EQ(Position(entries, {kPrimary}), (WindowPosition{4, 5}));
}

TEST_F(WindowSettingsFile, NegativePositionsOfDisplaysLeftOfThePrimaryAreKept)
{
    // The bounds are negative too, so the entry is found only if the signs survive in both
    // compounds.
    EXPECT_EQ(Position({{kLeft, WindowPosition{-1500, -150}}}, {kPrimary, kLeft}), (WindowPosition{-1500, -150}));
}

TEST_F(WindowSettingsFile, ResolutionMustBePresentAndPositive)
{
    struct Case
    {
        std::optional<std::pair<int32_t, int32_t>> saved;
        std::optional<WindowSize> read;
    };
    // One bad component rejects the whole pair: a width of 0 or a height of -1 gives nothing, even
    // though the other value is usable.
    for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{std::pair{1600, 900}, WindowSize{1600, 900}},
                          Case{std::pair{0, 900}, std::nullopt}, Case{std::pair{1600, -1}, std::nullopt}})
    {
        ImNBT::Reader reader;
        ASSERT_TRUE(reader.OpenFile(Write({{kPrimary, WindowPosition{1, 2}}}, c.saved)));
        EXPECT_EQ(Window::FindSavedResolution(reader), c.read);
    }
}

TEST_F(WindowSettingsFile, AnUnreadableFileGivesNothing)
{
    const std::string path = (dir / "broken.nbt").string();
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs("\x0a\x00\x00\x09", file);
    std::fclose(file);
    ImNBT::Reader reader;
    // The return value is not checked: whatever it is, both lookups on this reader must come back
    // empty.
    reader.OpenFile(path);
    EXPECT_EQ(Window::FindSavedPosition(reader, {kPrimary}), std::nullopt);
    EXPECT_EQ(Window::FindSavedResolution(reader), std::nullopt);
}

TEST_F(WindowSettingsFile, SavingKeepsOtherDisplaysEntriesAfterTheCurrentOne)
{
    const std::string path = Write({{kPrimary, WindowPosition{10, 10}},
                                    {std::nullopt, WindowPosition{9, 9}}, // no bounds: dropped
                                    {kGone, std::nullopt},                // no position: kept at (0, 0)
                                    {kRight, WindowPosition{2100, 40}}},
                                   std::pair{800, 600});
    ImNBT::Reader old;
    ASSERT_TRUE(old.OpenFile(path));
    // kRight is the current display, so its old entry is left out; the caller supplies a new one.
    // Of the four entries written, two remain, in file order.
    std::vector<WindowPlacement> others = Window::ReadOtherPlacements(old, kRight);
    EXPECT_EQ(others, (std::vector<WindowPlacement>{{kPrimary, {10, 10}}, {kGone, {0, 0}}}));

    // The current display goes first because a search takes the first match. Behind kPrimary's
    // entry, its new position would lose whenever both displays are connected.
    std::vector<WindowPlacement> placements = {{kRight, {2200, 300}}};
    placements.insert(placements.end(), others.begin(), others.end());
    // The write goes to the path the old entries came from, so they have to be collected before
    // this call.
    ASSERT_TRUE(Window::WriteSettings(path, placements, WindowSize{1280, 720}));

    ImNBT::Reader saved;
    ASSERT_TRUE(saved.OpenFile(path));
    // With no current display given, nothing is left out and all three placements return in the
    // order written.
    EXPECT_EQ(Window::ReadOtherPlacements(saved, std::nullopt), placements);
    EXPECT_EQ(Window::FindSavedResolution(saved), (WindowSize{1280, 720}));
    // Both displays are connected and both have entries; (2200, 300) wins over (10, 10) by
    // standing first.
    EXPECT_EQ(Window::FindSavedPosition(saved, {kPrimary, kRight}), (WindowPosition{2200, 300}));

    // Member order inside each element: "DisplayBounds", then "Position".
    ImNBT::Reader order;
    ASSERT_TRUE(order.OpenFile(path));
    // Steps into the list and then its first, unnamed element. These are assertions because the
    // member names read below depend on being in that scope.
    ASSERT_TRUE(order.BeginList("Windows"));
    ASSERT_TRUE(order.BeginCompound(""));
    std::vector<std::string> names;
    for (const ImNBT::CompoundEntry& entry : order.GetCompoundEntries())
        names.emplace_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"DisplayBounds", "Position"}));
}

TEST(WindowDisplayChoice, TheDisplayContainingTheCentreElseTheLast)
{
    const std::vector<DisplayBounds> displays = {kPrimary, kRight, kLeft};
    // The first point is the middle of kPrimary. The next two fall inside one display only: 2500
    // lies between 1920 and 3200, and -800 between -1600 and 0.
    EXPECT_EQ(Window::FindDisplayContaining(displays, 960, 540), kPrimary);
    EXPECT_EQ(Window::FindDisplayContaining(displays, 2500, 500), kRight);
    EXPECT_EQ(Window::FindDisplayContaining(displays, -800, 0), kLeft);
    // Edges belong to both neighbours; the first in display order wins.
    EXPECT_EQ(Window::FindDisplayContaining(displays, 1920, 0), kPrimary);
    // On the bottom edge of kPrimary. kLeft also reaches x = 0 but ends at y = 700, so only an
    // inclusive bottom edge gives this result.
    EXPECT_EQ(Window::FindDisplayContaining(displays, 0, 1080), kPrimary);
    // The fallback goes by list position, not distance: kLeft is the farthest from this point but
    // comes last.
    EXPECT_EQ(Window::FindDisplayContaining(displays, 10000, 10000), kLeft) << "nowhere: the last display";
    // With an empty list there is no last display to fall back on.
    EXPECT_EQ(Window::FindDisplayContaining({}, 0, 0), std::nullopt);
}
} // namespace
