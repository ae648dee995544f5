#pragma once
// Sound banks: NBT documents (written by hand in the text form) that map event
// ids to clips and declare game parameters with their defaults:
//
//   { 'Name' : 'Main',
//     'Events' : [ { 'Id' : 2228150827L, 'Name' : 'Play_Menu_Music',
//                    'Clip' : 'Music/Menu.ogg', 'Action' : 'Loop' } ],
//     'Parameters' : [ { 'Id' : 2917093845L, 'Name' : 'MasterVolume',
//                        'Default' : 100.0f, 'Drives' : 'OutputVolume' } ] }
//
// Ids are unsigned 32-bit numbers, written as Long (or Int) values. 'Clip' is
// optional: an event without one is posted and recorded but makes no sound.
// 'Action' is "Play" (once, the default), "Loop" (until stopped) or "Stop",
// which ends the event 'Target' (an id) on the object it is posted on and then
// plays its own clip once, if it has one: a loop and the event that ends it. 'Bus' is "Effects" (the
// default) or "Music". A clip path is relative to the bank's folder and may
// not leave it. A parameter that 'Drives' "OutputVolume" scales the whole mix,
// "MusicVolume" or "EffectsVolume" one bus, 0 silent to 100 full. 'Name'
// fields are for people; the bank's own 'Name' (default: the file's stem) gives
// its id.
//
// A bank is taken whole or not at all: any malformed entry fails the read.

#include "Engine/Source/AudioInterface/KSound.h"

#include <filesystem>
#include <string>
#include <vector>

namespace KSound
{
enum class EventAction
{
    Play,
    Loop,
    Stop,
};

struct BankEvent
{
    EventId id = 0;
    std::string name;
    std::filesystem::path clip; // empty: silent; otherwise the resolved file
    EventAction action = EventAction::Play;
    Bus bus = Bus::Effects;
    EventId target = 0; // what a Stop event ends
};

enum class ParameterDrive
{
    None,
    OutputVolume,
    MusicVolume,
    EffectsVolume,
};

struct BankParameter
{
    ParameterId id = 0;
    std::string name;
    float defaultValue = 0.0f;
    ParameterDrive drives = ParameterDrive::None;
};

struct BankDefinition
{
    BankId id = 0;
    std::string name;
    std::vector<BankEvent> events;
    std::vector<BankParameter> parameters;
};

struct BankReadResult
{
    Result result = Result::Fail; // Success, FileNotFound or MalformedBank
    std::string error;            // what was wrong, for the warning
    BankDefinition bank;
};

BankReadResult ReadBankFile(const std::filesystem::path& path);

// The id of a bank of that name.
BankId BankIdOf(std::string_view name);
} // namespace KSound
