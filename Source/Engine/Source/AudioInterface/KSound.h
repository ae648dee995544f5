#pragma once
// KSound: the game's own small sound kit, with exactly the operations the audio
// layer (Audio.h) needs. Events, game parameters and states are named by 32-bit
// ids; banks (KSoundBank.h) say which event plays which clip and what each game
// parameter starts at.
//
// Start-up order: memory (the kit's state), then streams (file access for banks
// and clips), then the sound engine (the output device). Shut-down runs the other
// way. A call made before the module it needs has started returns
// Result::NotInitialised and changes nothing.
//
// Playback: when the sound engine opened an output device, an event whose bank
// maps it to a clip plays that clip through SDL2_mixer (decoding, mixing
// channels and volume are SDL2_mixer's job). Every other posted event still gets
// a playing id and a voice, but makes no sound; silent voices end at the next
// Render. Either way the post is recorded in the activity log, as are stops,
// parameter and state changes and game-object registration, so tools and tests
// can see what the game asked for.
//
// All calls come from the main thread; SDL2_mixer mixes on its own thread.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KSound
{
using GameObjectId = uint64_t;
using PlayingId = uint32_t;
using EventId = uint32_t;
using ParameterId = uint32_t;
using StateGroupId = uint32_t;
using StateId = uint32_t;
using BankId = uint32_t;
using DeviceId = uint32_t;

// The two mixes an event plays in; each has its own volume parameter (a bank
// parameter that 'Drives' "MusicVolume" or "EffectsVolume").
enum class Bus
{
    Effects,
    Music,
};

inline constexpr GameObjectId kInvalidGameObject = ~GameObjectId{0};
inline constexpr PlayingId kInvalidPlayingId = 0;

enum class Result
{
    Success,
    Fail,
    NotInitialised,
    AlreadyInitialised,
    InvalidGameObject,
    FileNotFound,
    MalformedBank,
    AlreadyLoaded,
    UnknownParameter,
};

// Memory: the kit's state (game objects, banks, voices, parameters, the log).
Result InitMemory();
void TermMemory();
bool IsMemoryReady();

// Streams: reading bank and clip files.
Result InitStreams();
void TermStreams();

struct SoundEngineSettings
{
    int frequency = 48000;
    int outputChannels = 2;
    int mixChannels = 32;
    int bufferFrames = 1024;
};

// The sound engine. Succeeds without an output device (everything is then
// silent); HasOutput tells which.
Result InitSoundEngine(const SoundEngineSettings& settings = {});
void TermSoundEngine();
bool HasOutput();

Result RegisterGameObject(GameObjectId object, std::string_view name = {});
// Stops the object's voices first.
Result UnregisterGameObject(GameObjectId object);
bool IsGameObjectRegistered(GameObjectId object);
Result SetDefaultListeners(std::span<const GameObjectId> listeners);
std::vector<GameObjectId> GetDefaultListeners();

// Loads a bank file; a missing or malformed bank prints one warning and loads
// nothing. `bankId` (when given) receives the bank's id.
Result LoadBank(const std::filesystem::path& path, BankId* bankId = nullptr);

// Returns the new voice's playing id, or kInvalidPlayingId when the object is
// not registered or the kit is not running. A "Stop" event first ends its
// target event's voices on the same object, then plays as any other.
PlayingId PostEvent(EventId event, GameObjectId object);
// Stops every voice of the object; kInvalidGameObject stops every voice.
Result StopAll(GameObjectId object = kInvalidGameObject);
// Stops every voice of the event on the object, fading out over fadeMs.
Result StopEvent(EventId event, GameObjectId object, int32_t fadeMs = 0);

// Game parameters, global scope. A value that was never set reads as the
// default of the bank that declared the parameter.
Result SetGlobalParameter(ParameterId parameter, float value);
Result GetGlobalParameter(ParameterId parameter, float& value);

Result SetState(StateGroupId group, StateId state);
Result GetState(StateGroupId group, StateId& state);

enum class DeviceState
{
    Active = 1,
    Disabled = 2,
    NotPresent = 4,
    Unplugged = 8,
};

struct DeviceDescription
{
    DeviceId id = 0;
    std::string name;
    DeviceState state = DeviceState::Active;
    bool isDefault = false;
};

// The output devices SDL reports (ids are stable hashes of the names).
Result GetDeviceList(std::vector<DeviceDescription>& devices);

// Per-frame step: ends voices whose clip has finished and all silent voices.
Result Render();

// ---- What the game asked for ----

struct Voice
{
    PlayingId playingId = kInvalidPlayingId;
    EventId event = 0;
    GameObjectId object = kInvalidGameObject;
    int channel = -1; // SDL2_mixer channel; -1 for a silent voice
    Bus bus = Bus::Effects;
};

std::vector<Voice> GetVoices();

enum class Activity
{
    RegisterGameObject,
    UnregisterGameObject,
    LoadBank,
    PostEvent,
    StopAll,
    StopEvent,
    SetParameter,
    SetState,
};

struct ActivityRecord
{
    Activity kind;
    uint64_t id = 0;     // the object, bank, event, parameter or state group
    uint64_t target = 0; // the object an event or stop was for; the state set
    float value = 0.0f;  // the parameter's value
    PlayingId playingId = kInvalidPlayingId;
};

// The most recent records, oldest first (at most kActivityLogLength).
inline constexpr size_t kActivityLogLength = 1024;
std::deque<ActivityRecord> GetActivityLog();
void ClearActivityLog();
} // namespace KSound
