/*
 * Checks how a bank's NBT text becomes a list of events and parameters, and which texts are turned
 * down. The accepting tests write a bank to a temporary folder, read it back and compare the
 * fields, including the defaults for those left out. The refusing tests expect a result code, an
 * error text that names the faulty entry, and an empty bank. A caller can therefore rely on the
 * result alone: there is no partly filled bank to deal with.
 */
#include "AudioTestFiles.h"
#include "Engine/Source/AudioInterface/KSoundBank.h"
#include "Support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using KSound::ReadBankFile;
using KSound::Result;

TEST(KSoundBankTest, ReadsEventsAndParameters)
{
    TestSupport::TempDir dir("ksound-bank");
    // Ids above 2147483647 need the L suffix, since an NBT int is signed and 32 bits wide. They
    // are stored as unsigned 32-bit values: 2228153899 reads back as 0x84CEEE2B.
    TestSupport::WriteText(dir / "Banks" / "Main.nbt", R"({
  'Name' : 'Main',
  'Events' : [
    { 'Id' : 2228153899L, 'Name' : 'Play_Music_Menu', 'Clip' : 'Music/Menu.wav', 'Action' : 'Loop' },
    { 'Id' : 17, 'Action' : 'Play' },
    { 'Id' : 4294967295L }
  ],
  'Parameters' : [
    { 'Id' : 2918011349L, 'Default' : 100.0f, 'Drives' : 'OutputVolume' },
    { 'Id' : 5L, 'Name' : 'Whole', 'Default' : 7 }
  ]
})");
    const KSound::BankReadResult read = ReadBankFile(dir / "Banks" / "Main.nbt");
    ASSERT_EQ(read.result, Result::Success) << read.error;
    const KSound::BankDefinition& bank = read.bank;
    EXPECT_EQ(bank.name, "Main");
    EXPECT_EQ(bank.id, KSound::BankIdOf("Main"));

    ASSERT_EQ(bank.events.size(), 3u);
    EXPECT_EQ(bank.events[0].id, 0x84CEEE2Bu);
    EXPECT_EQ(bank.events[0].name, "Play_Music_Menu");
    // Clip paths are resolved against the folder of the bank file, not the working directory.
    EXPECT_EQ(bank.events[0].clip, dir / "Banks" / "Music/Menu.wav");
    EXPECT_EQ(bank.events[0].action, KSound::EventAction::Loop);
    EXPECT_EQ(bank.events[1].id, 17u);
    // An event without a clip is valid and keeps an empty path, which is not joined with the
    // bank's folder.
    EXPECT_TRUE(bank.events[1].clip.empty());
    EXPECT_EQ(bank.events[1].action, KSound::EventAction::Play);
    EXPECT_EQ(bank.events[2].id, 0xFFFFFFFFu);

    ASSERT_EQ(bank.parameters.size(), 2u);
    EXPECT_EQ(bank.parameters[0].id, 0xADED51D5u);
    EXPECT_EQ(bank.parameters[0].defaultValue, 100.0f);
    EXPECT_EQ(bank.parameters[0].drives, KSound::ParameterDrive::OutputVolume);
    // The whole number 7 is accepted where a float is expected and converted.
    EXPECT_EQ(bank.parameters[1].defaultValue, 7.0f);
    EXPECT_EQ(bank.parameters[1].drives, KSound::ParameterDrive::None);
}

TEST(KSoundBankTest, ReadsBusesStopsAndTheBusVolumes)
{
    // Only the 'Stop' event carries a target, the id of the event it stops. Its bus is left out
    // and takes the default.
    TestSupport::TempDir dir("ksound-bank");
    TestSupport::WriteText(dir / "Main.nbt", R"({
  'Events' : [
    { 'Id' : 1, 'Clip' : 'Menu.wav', 'Action' : 'Loop', 'Bus' : 'Music' },
    { 'Id' : 2, 'Bus' : 'Effects' },
    { 'Id' : 3, 'Action' : 'Stop', 'Target' : 2851882444L }
  ],
  'Parameters' : [
    { 'Id' : 2346531308L, 'Default' : 100.0f, 'Drives' : 'MusicVolume' },
    { 'Id' : 988953028L, 'Default' : 100.0f, 'Drives' : 'EffectsVolume' }
  ]
})");
    const KSound::BankReadResult read = ReadBankFile(dir / "Main.nbt");
    ASSERT_EQ(read.result, Result::Success) << read.error;
    const auto& events = read.bank.events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].bus, KSound::Bus::Music);
    EXPECT_EQ(events[1].bus, KSound::Bus::Effects);
    EXPECT_EQ(events[2].bus, KSound::Bus::Effects) << "the default bus";
    EXPECT_EQ(events[2].action, KSound::EventAction::Stop);
    EXPECT_EQ(events[2].target, 2851882444u);
    EXPECT_EQ(read.bank.parameters[0].drives, KSound::ParameterDrive::MusicVolume);
    EXPECT_EQ(read.bank.parameters[1].drives, KSound::ParameterDrive::EffectsVolume);
}

TEST(KSoundBankTest, ABankWithoutANameIsNamedAfterItsFile)
{
    TestSupport::TempDir dir("ksound-bank");
    TestSupport::WriteText(dir / "Init.nbt", "{ 'Parameters' : [] }");
    const KSound::BankReadResult read = ReadBankFile(dir / "Init.nbt");
    ASSERT_EQ(read.result, Result::Success) << read.error;
    // The name is the file name without its extension. The absent 'Events' list counts as empty
    // and is no error.
    EXPECT_EQ(read.bank.name, "Init");
    EXPECT_TRUE(read.bank.events.empty());
}

TEST(KSoundBankTest, RefusesMalformedBanksWhole)
{
    struct Case
    {
        const char* text;
        const char* errorPart;
    };
    // The ids -1 and 4294967296 lie just outside the unsigned 32-bit range. Clips must stay below
    // the bank's folder, so a parent step and an absolute path are both refused. 'Stop' and
    // 'Target' require each other, hence one case for each of them alone.
    const Case cases[] = {
        {"not a document", "not an NBT document"},
        {"{ 'Events' : 5 }", "'Events' is not a list"},
        {"{ 'Events' : [ 1, 2 ] }", "not a compound"},
        {"{ 'Events' : [ { 'Name' : 'x' } ] }", "event 0: 'Id'"},
        {"{ 'Events' : [ { 'Id' : -1 } ] }", "event 0: 'Id'"},
        {"{ 'Events' : [ { 'Id' : 4294967296L } ] }", "event 0: 'Id'"},
        {"{ 'Events' : [ { 'Id' : 1 }, { 'Id' : 2, 'Clip' : '../outside.wav' } ] }", "event 1: 'Clip'"},
        {"{ 'Events' : [ { 'Id' : 1, 'Clip' : '/etc/passwd' } ] }", "event 0: 'Clip'"},
        {"{ 'Events' : [ { 'Id' : 1, 'Clip' : 5 } ] }", "event 0: 'Clip'"},
        {"{ 'Events' : [ { 'Id' : 1, 'Action' : 'Jump' } ] }", "event 0: 'Action'"},
        {"{ 'Events' : [ { 'Id' : 1, 'Bus' : 'Voice' } ] }", "event 0: 'Bus'"},
        {"{ 'Events' : [ { 'Id' : 1, 'Action' : 'Stop' } ] }", "event 0: a 'Stop' event"},
        {"{ 'Events' : [ { 'Id' : 1, 'Target' : 2 } ] }", "event 0: a 'Stop' event"},
        {"{ 'Events' : [ { 'Id' : 1, 'Action' : 'Stop', 'Target' : 'x' } ] }", "event 0: 'Target'"},
        {"{ 'Parameters' : [ { 'Id' : 1 } ] }", "parameter 0: 'Default'"},
        {"{ 'Parameters' : [ { 'Id' : 1, 'Default' : 'loud' } ] }", "parameter 0: 'Default'"},
        {"{ 'Parameters' : [ { 'Id' : 1, 'Default' : 1.0f, 'Drives' : 'Pitch' } ] }", "parameter 0: 'Drives'"},
    };
    TestSupport::TempDir dir("ksound-bank");
    for (const Case& c : cases)
    {
        TestSupport::WriteText(dir / "Bad.nbt", c.text);
        const KSound::BankReadResult read = ReadBankFile(dir / "Bad.nbt");
        EXPECT_EQ(read.result, Result::MalformedBank) << c.text;
        // The message counts entries from zero, so "event 1" is the second one.
        EXPECT_THAT(read.error, testing::HasSubstr(c.errorPart)) << c.text;
        // In the '../outside.wav' case event 0 is valid, yet it must not remain in the bank once
        // event 1 fails.
        EXPECT_TRUE(read.bank.events.empty() && read.bank.parameters.empty()) << c.text;
    }
}

TEST(KSoundBankTest, AMissingFileIsReportedAsSuch)
{
    TestSupport::TempDir dir("ksound-bank");
    // A missing file has its own result, so a caller can tell it from a bank with bad content.
    EXPECT_EQ(ReadBankFile(dir / "Nope.nbt").result, Result::FileNotFound);
    EXPECT_EQ(ReadBankFile(dir.Path()).result, Result::FileNotFound) << "a folder is not a bank";
}
} // namespace
