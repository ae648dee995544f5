// The content manifest for what the players, their weapons and the match
// modes name (PlayerContent.h, MatchContent.h): every texture resolves at the
// size its users cut it by; each palette-indexed pair has one size and only
// player palette slots; each robot's clip cells are drawn and the unused ones
// clear; every sound event has a clip that plays, and no bank lists an id twice.

#include "ContentManifestFixture.h"
#include "Engine/Source/Assets/Image.h"
#include "Game/Match/MatchContent.h"
#include "Game/Players/PlayerContent.h"
#include "Game/UI/UIContent.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// Loads the sprites, palette pairs and sound banks that the game names and holds them to the
// numbers and ids the game reads them by. The texture tests go through LoadTexture, which reports
// a missing or undecodable picture as a non-fatal failure and hands back whatever it got, so a
// loop over many names goes on to the next one. CoverageByCell turns a loaded sheet into a count
// per cell for the clip test. The sound tests read the bank files as data first, and the last one
// also starts the audio engine to hear the match music begin and stop.
Image LoadTexture(std::string_view name)
{
    const auto asset = ContentManifestTest::Resolve(name);
    EXPECT_NE(asset, nullptr) << name << " is not in the registry";
    if (asset == nullptr)
        return {};
    Image image = Image::Load(asset->GetOSPath(), 4);
    EXPECT_GT(image.GetPixelCount(), 0) << name << ": " << asset->GetOSPath() << " does not decode";
    return image;
}

// Covered pixels in each cell of a sheet of `columns` x `rows`.
std::vector<int> CoverageByCell(const Image& sheet, int columns, int rows)
{
    // One count per cell, numbered row by row from the top left; a cell with nothing drawn keeps
    // its 0.
    std::vector<int> covered(static_cast<std::size_t>(columns * rows), 0);
    // Both sides must be whole multiples of the grid, or the division drops the remainder and the
    // last pixels fall outside it. With 8 columns over 512 pixels a cell is 64 wide, so x = 130
    // lies in column 2.
    const int cellWidth = sheet.GetWidth() / columns, cellHeight = sheet.GetHeight() / rows;
    // A sheet that failed to load with no width or height never enters these loops, so its zero
    // cell size is not divided by and the result is all zeros.
    for (int y = 0; y < sheet.GetHeight(); ++y)
        for (int x = 0; x < sheet.GetWidth(); ++x)
            if (sheet.GetPixels()[(static_cast<std::size_t>(y) * sheet.GetWidth() + x) * 4 + 3] != 0)
                ++covered[static_cast<std::size_t>((y / cellHeight) * columns + x / cellWidth)];
    return covered;
}

TEST_F(ContentManifestTest, EveryPlayerAndMatchTextureHasTheSizeItsUsersCut)
{
    using namespace PlayerContent;
    using namespace MatchContent;
    // What a texture must measure, worked out from the same constants that its users cut it by, so
    // changing a cell size without redrawing the sheet fails here.
    struct Sheet
    {
        std::string_view name;
        int width, height;
    };
    std::vector<Sheet> sheets;
    // The four pictures of a robot share one grid, because the same cell number has to find the
    // same pose in whichever of them is drawn.
    for (const RobotSheets& robot : kRobots)
        for (const std::string_view name : {robot.indexed, robot.colored, robot.damagedIndexed, robot.damagedColored})
            sheets.push_back({name, kSheetColumns * kCellWidth, kSheetRows * kCellHeight});
    sheets.insert(sheets.end(), {
                                    {kHeldSwordOverlay, kSheetColumns * kCellWidth, kSheetRows * kCellHeight},
                                    {kSword, 6, 32},
                                    {kShurikenIndexed, kShurikenCells * kShurikenCell, kShurikenCell},
                                    {kShurikenColored, kShurikenCells * kShurikenCell, kShurikenCell},
                                    {kMechBits, kMechBitsColumns * kMechBitsCell, kMechBitsRows * kMechBitsCell},
                                    {kSmoke, kSmokeCells * kSmokeCell, kSmokeCell},
                                    {MatchContent::kCrownIndexed, kOverlaySize, kOverlaySize},
                                    {MatchContent::kCrownColored, kOverlaySize, kOverlaySize},
                                    {MatchContent::kShield, kOverlaySize, kOverlaySize},
                                    {kExplosion, kExplosionCells * kExplosionCell, kExplosionCell},
                                    {kCrusher, kLevelWidth, kLevelHeight},
                                    {kWater, kLevelWidth, kLevelHeight},
                                    {kDebris, kDebrisSize, kDebrisSize},
                                    {kBomb, kBombSize, kBombSize},
                                    {kOddball, kOddballSize, kOddballSize},
                                    {kRainDrop, kRainDropSize, kRainDropSize},
                                });
    // Remembers which names had a row in the table, for the reverse check after the loop.
    std::set<std::string_view> checked;
    for (const Sheet& sheet : sheets)
    {
        checked.insert(sheet.name);
        // A picture that does not load also misses its size below, but the remaining sheets are
        // still checked in the same run.
        const Image image = LoadTexture(sheet.name);
        EXPECT_EQ(image.GetWidth(), sheet.width) << sheet.name;
        EXPECT_EQ(image.GetHeight(), sheet.height) << sheet.name;
    }
    // Works in the other direction: a texture added to the content list without a row in the table
    // above fails here, so the table cannot fall behind unnoticed.
    for (const std::string_view name : PlayerContent::kTextures)
        EXPECT_TRUE(checked.contains(name)) << name << " is named but its size is not checked";
    for (const std::string_view name : MatchContent::kTextures)
        EXPECT_TRUE(checked.contains(name)) << name << " is named but its size is not checked";
}

// The game recolours the index picture and lays the colours over it
// (`Image::ApplyPlayerPalette`): the two must match in size, and every covered
// index pixel must name one of the 12 slots.
TEST_F(ContentManifestTest, EachIndexedPairHasOneSizeAndOnlyPaletteSlots)
{
    // The pairs outside the robots are written out by hand; a new indexed picture with a colour
    // layer has to be added here to be covered.
    std::vector<std::pair<std::string_view, std::string_view>> pairs = {
        {PlayerContent::kShurikenIndexed, PlayerContent::kShurikenColored},
        {MatchContent::kCrownIndexed, MatchContent::kCrownColored},
    };
    for (const PlayerContent::RobotSheets& robot : PlayerContent::kRobots)
    {
        pairs.emplace_back(robot.indexed, robot.colored);
        pairs.emplace_back(robot.damagedIndexed, robot.damagedColored);
    }
    for (const auto& [indexedName, coloredName] : pairs)
    {
        const Image index = LoadTexture(indexedName);
        const Image colour = LoadTexture(coloredName);
        // Fatal, unlike the size checks of the first test, because the recolouring below needs two
        // pictures of one size. A mismatch ends the whole test, so later pairs go unchecked until
        // it is mended.
        ASSERT_EQ(index.GetWidth(), colour.GetWidth()) << indexedName;
        ASSERT_EQ(index.GetHeight(), colour.GetHeight()) << indexedName;
        int covered = 0;
        for (int i = 0; i < index.GetPixelCount(); ++i)
        {
            const uint8_t* p = index.GetPixels() + static_cast<std::size_t>(i) * 4;
            // A fully transparent pixel may hold any colour; any other alpha, however faint,
            // counts as covered.
            if (p[3] == 0)
                continue;
            ++covered;
            // The slot number sits in the red byte, with green and blue at zero. The message turns
            // the flat index back into a position: in a picture 256 wide, i = 600 is reported as
            // (88, 2).
            ASSERT_TRUE(p[0] < Image::kPaletteSize && p[1] == 0 && p[2] == 0)
                << indexedName << " pixel (" << i % index.GetWidth() << ", " << i / index.GetWidth() << ") is ("
                << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << "), not a player palette slot";
        }
        // Without this, a wholly transparent index picture would pass, since the loop would have
        // skipped all of its pixels.
        EXPECT_GT(covered, 0) << indexedName;
        Image output = Image::CreateBlank(index.GetWidth(), index.GetHeight(), 4);
        // The expected result is the full pixel count, transparent ones included, and not the
        // smaller number in covered.
        EXPECT_EQ(index.ApplyPlayerPalette(colour, output, {2, 15, 3, 8}), index.GetPixelCount()) << indexedName;
    }
}

// A clip that shows an empty cell makes a robot blink out; a drawn cell that
// no clip shows is a cell the sheet pays for and nothing sees.
TEST_F(ContentManifestTest, EachRobotsClipCellsAreDrawnAndTheOthersClear)
{
    using namespace PlayerContent;
    // A set, because clips may share cells: a range with first 8 and count 4 adds 8, 9, 10 and 11,
    // and a second range over 10 adds nothing new.
    std::set<int> shown;
    for (const CellRange& range : kClipCells)
        for (int cell = range.first; cell < range.first + range.count; ++cell)
            shown.insert(cell);
    const int cells = kSheetColumns * kSheetRows;
    // Integer division rounds down: a cell of 64 x 64 would give 4096 / 20 = 204, and the strict
    // comparison below then asks for at least 205 covered pixels. The margin catches a cell
    // holding just a few stray pixels, which a test against zero would let through.
    const int figure = kCellWidth * kCellHeight / 20; // a robot covers far more than a twentieth of its cell
    for (const RobotSheets& robot : kRobots)
        for (const std::string_view name : {robot.indexed, robot.damagedIndexed})
        {
            // The index pictures alone are counted here, for the whole and the damaged robot;
            // their colour layers are not looked at.
            const std::vector<int> covered = CoverageByCell(LoadTexture(name), kSheetColumns, kSheetRows);
            for (int cell = 0; cell < cells; ++cell)
            {
                // The two sides are not symmetrical: a shown cell needs a good part of a figure,
                // while a single stray pixel is enough to fail an unused one.
                if (shown.contains(cell))
                    EXPECT_GT(covered[cell], figure) << name << " cell " << cell << " is (nearly) empty";
                else
                    EXPECT_EQ(covered[cell], 0) << name << " cell " << cell << " is shown by no clip";
            }
        }
    // The held sword leaves the hand in the sword throw's last frames and
    // draws nothing where no clip looks.
    const std::vector<int> sword = CoverageByCell(LoadTexture(kHeldSwordOverlay), kSheetColumns, kSheetRows);
    // Shown cells are left out on purpose, as an empty overlay is right for the frames after the
    // sword has left the hand.
    for (int cell = 0; cell < cells; ++cell)
        if (!shown.contains(cell))
            EXPECT_EQ(sword[cell], 0) << "overlay cell " << cell;
    EXPECT_GT(sword[0], 0) << "the idle robot holds its sword";
    // These two cells are fixed numbers, so rearranging the sheet means choosing them again, and
    // the grid must keep more than 70 cells for this index to be valid.
    EXPECT_EQ(sword[70], 0) << "the thrown sword is gone from the hand";
}

TEST_F(ContentManifestTest, EveryPlayerAndMatchSoundHasAClipThatPlaysThroughTheSoundKit)
{
    // Both event lists go through two checks: first beside their own bank, then by event alone
    // through the kit.
    ExpectEveryEventHasAClip(PlayerContent::kSoundBank, PlayerContent::kSoundEvents);
    ExpectEveryEventHasAClip(MatchContent::kSoundBank, MatchContent::kSoundEvents);
    ExpectEveryEventPlaysThroughTheKit(PlayerContent::kSoundEvents);
    ExpectEveryEventPlaysThroughTheKit(MatchContent::kSoundEvents);
}

// A bank that lists an id twice keeps the later entry without a word.
TEST_F(ContentManifestTest, NoBankListsAnEventTwice)
{
    // The lookup gives a pointer to a shared pointer, and either can be null, so both are tested
    // before the loop follows them.
    std::shared_ptr<AssetRegistry::Package>* banks = AssetRegistry::GetPackage(Audio::kBankPackage);
    ASSERT_TRUE(banks != nullptr && *banks);
    // Walks the whole bank package, not just the two banks the other tests name, so a newly added
    // bank is covered without a change here.
    for (const auto& [name, asset] : (*banks)->GetAssets())
    {
        const KSound::BankReadResult read = KSound::ReadBankFile(asset->GetOSPath());
        ASSERT_EQ(read.result, KSound::Result::Success) << name << ": " << read.error;
        // Starts afresh for each bank, so one id appearing in two different banks is not reported.
        std::map<uint32_t, std::string> seen;
        for (const KSound::BankEvent& event : read.bank.events)
        {
            // emplace leaves an existing entry alone, so on a repeat the message can give the
            // first name beside the later one.
            const auto [entry, added] = seen.emplace(event.id, event.name);
            EXPECT_TRUE(added) << name << " lists event " << event.id << " as " << entry->second << " and as "
                               << event.name;
        }
    }
}

TEST_F(ContentManifestTest, MusicLoopsOnTheMusicBusUntilItIsStopped)
{
    const KSound::BankDefinition bank = ReadBank(MatchContent::kSoundBank);
    for (const uint32_t id : MatchContent::kMusicEvents)
    {
        const auto event = std::find_if(bank.events.begin(), bank.events.end(),
                                        [id](const KSound::BankEvent& e) { return e.id == id; });
        // Must be fatal, since the lines below read through the iterator.
        ASSERT_NE(event, bank.events.end()) << id;
        EXPECT_EQ(event->action, KSound::EventAction::Loop) << event->name;
        EXPECT_EQ(event->bus, KSound::Bus::Music) << event->name;
    }
    // The player's loops end on their stop events.
    const std::pair<uint32_t, uint32_t> loops[] = {{PlayerContent::kJetpackLoopEvent, PlayerContent::kJetpackStopEvent},
                                                   {PlayerContent::kRunLoopEvent, PlayerContent::kRunStopEvent}};
    for (const auto& [loop, stop] : loops)
    {
        const auto event = std::find_if(bank.events.begin(), bank.events.end(),
                                        [stop](const KSound::BankEvent& e) { return e.id == stop; });
        ASSERT_NE(event, bank.events.end()) << stop;
        EXPECT_EQ(event->action, KSound::EventAction::Stop) << event->name;
        // The stop event has to name the loop it ends; a stop aimed at another id would leave the
        // loop running.
        EXPECT_EQ(event->target, loop) << event->name;
    }

    Audio audio;
    ASSERT_TRUE(audio.Initialise());
    const KSound::PlayingId music = Audio::PostEvent(MatchContent::kMatchMusicEvent);
    // Asks for the voices again on each call, so the same check serves before and after the stop.
    // A voice with no channel, shown by a negative number, does not count as playing.
    const auto playing = [music]
    {
        const std::vector<KSound::Voice> voices = KSound::GetVoices();
        return std::any_of(voices.begin(), voices.end(),
                           [music](const KSound::Voice& v) { return v.playingId == music && v.channel >= 0; });
    };
    KSound::Render();
    EXPECT_TRUE(playing());
    Audio::ExecuteActionOnEvent(MatchContent::kMatchMusicEvent);
    // Nothing is rendered between the stop and this check, so the voice must be gone as soon as
    // the call returns.
    EXPECT_FALSE(playing());
    // The checks since the sound was posted are non-fatal, so a failure among them still reaches
    // this shutdown.
    audio.Terminate();
}
} // namespace
