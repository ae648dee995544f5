/*
 * Keeps the sound kit's whole state in one heap-allocated Kit and plays clips through SDL2_mixer.
 * LoadBank turns a bank file into events with decoded clips and parameters with defaults;
 * PostEvent looks an event up, starts its clip on a free mixer channel and adds a Voice that ties
 * the playing id to that channel. Stops, volume changes and Render then work by walking the voice
 * list. Volumes are recomputed from the parameters on each change, not stored. The engine
 * functions go through RunningEngine, so they refuse to work until InitMemory, InitStreams and
 * InitSoundEngine have run in that order.
 */
#include "Engine/Source/AudioInterface/KSound.h"

#include "Engine/Source/Assets/ReadFileBytes.h"
#include "Engine/Source/AudioInterface/KSoundBank.h"
#include "Engine/Source/Core/Hash.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace KSound
{
namespace
{
struct ChunkDeleter
{
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPointer = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

// Owns the decoded clip that channels play from, so the entry has to outlive playback;
// Mix_FreeChunk halts a channel still using it.
struct EventEntry
{
    BankEvent definition;
    ChunkPointer chunk; // null: the event is silent
};

// Created by whichever comes first, a bank's declaration or the game's SetGlobalParameter, so a
// value can exist before it is known to drive a volume.
struct Parameter
{
    float value = 0.0f;
    bool setByGame = false; // a bank default no longer applies
    ParameterDrive drives = ParameterDrive::None;
};

// The three flags follow the start-up order, but output may stay false while engine is true: the
// kit then runs silent. The log and nextPlayingId survive TermSoundEngine and go with the Kit
// itself.
struct Kit
{
    bool streams = false;
    bool engine = false;
    bool output = false;
    bool startedAudioSubsystem = false;
    std::unordered_map<GameObjectId, std::string> objects;
    std::vector<GameObjectId> listeners;
    std::unordered_map<BankId, std::string> banks;
    std::unordered_map<EventId, EventEntry> events;
    std::unordered_map<ParameterId, Parameter> parameters;
    std::unordered_map<StateGroupId, StateId> states;
    std::vector<Voice> voices;
    PlayingId nextPlayingId = 1;
    std::deque<ActivityRecord> log;
};

std::unique_ptr<Kit> g_kit;

Kit* RunningEngine()
{
    return g_kit && g_kit->engine ? g_kit.get() : nullptr;
}

// Appends first and trims after, so the log holds at most kActivityLogLength records once the call
// returns, with the oldest dropped.
void Record(Kit& kit, ActivityRecord record)
{
    kit.log.push_back(record);
    if (kit.log.size() > kActivityLogLength)
        kit.log.pop_front();
}

// The product of the parameters driving one volume, 0 to 1.
float DrivenScale(const Kit& kit, ParameterDrive drive)
{
    // Starting from 1 leaves a volume at full when no parameter drives it. Two parameters of 50
    // and 80 on the same drive give 0.5 * 0.8 = 0.4; values outside 0 to 100 are clamped first.
    float scale = 1.0f;
    for (const auto& [id, parameter] : kit.parameters)
    {
        if (parameter.drives == drive)
            scale *= std::clamp(parameter.value, 0.0f, 100.0f) / 100.0f;
    }
    return scale;
}

int MixerVolume(float scale)
{
    // Adding 0.5 before the cast rounds to the nearest step. With MIX_MAX_VOLUME at 128, a scale
    // of 0.4 gives 51.7 and so 51, and a scale of 1 gives 128.
    return static_cast<int>(scale * MIX_MAX_VOLUME + 0.5f);
}

int BusVolume(const Kit& kit, Bus bus)
{
    return MixerVolume(DrivenScale(kit, bus == Bus::Music ? ParameterDrive::MusicVolume : ParameterDrive::EffectsVolume));
}

// The whole mix follows the output volume; each playing voice its bus's.
void ApplyVolumes(Kit& kit)
{
    if (!kit.output)
        return;
    Mix_MasterVolume(MixerVolume(DrivenScale(kit, ParameterDrive::OutputVolume)));
    // Both bus volumes are worked out once before the loop, since each one walks the whole
    // parameter map.
    const int music = BusVolume(kit, Bus::Music), effects = BusVolume(kit, Bus::Effects);
    for (const Voice& voice : kit.voices)
    {
        if (voice.channel >= 0)
            Mix_Volume(voice.channel, voice.bus == Bus::Music ? music : effects);
    }
}

// Ends one voice: its channel stops (fading when asked); the voice is dropped.
void StopVoice(const Voice& voice, int32_t fadeMs)
{
    if (voice.channel < 0)
        return;
    if (fadeMs > 0)
        Mix_FadeOutChannel(voice.channel, fadeMs);
    else
        Mix_HaltChannel(voice.channel);
}

template <typename Match> void StopVoices(Kit& kit, Match match, int32_t fadeMs)
{
    // The predicate also does the stopping: erase_if calls it once per voice, so each match is
    // halted exactly once and then removed. A fading voice leaves the list at once, while its
    // channel plays on until the fade ends.
    std::erase_if(kit.voices,
                  [&](const Voice& voice)
                  {
                      if (!match(voice))
                          return false;
                      StopVoice(voice, fadeMs);
                      return true;
                  });
}

// Reads and decodes one clip. A failure prints a warning and returns null, which makes that event
// silent without failing the bank.
ChunkPointer LoadClip(const std::filesystem::path& clip, const std::string& bankName)
{
    std::vector<uint8_t> bytes;
    try
    {
        bytes = ReadFileBytes(clip.string());
    }
    catch (const std::runtime_error& error)
    {
        std::fprintf(stderr, "KSound: clip \"%s\" of bank \"%s\" is silent: %s\n", clip.string().c_str(),
                     bankName.c_str(), error.what());
        return nullptr;
    }
    // The RWops reads straight from the bytes without copying them, so the vector must live until
    // decoding is done. The 1 passed to Mix_LoadWAV_RW makes it close the source, even when it
    // fails.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    ChunkPointer chunk(source != nullptr ? Mix_LoadWAV_RW(source, 1) : nullptr);
    if (!chunk)
        std::fprintf(stderr, "KSound: clip \"%s\" of bank \"%s\" is silent: %s\n", clip.string().c_str(),
                     bankName.c_str(), Mix_GetError());
    return chunk;
}
} // namespace

Result InitMemory()
{
    if (g_kit)
        return Result::AlreadyInitialised;
    g_kit = std::make_unique<Kit>();
    return Result::Success;
}

void TermMemory()
{
    // The engine has to go first: resetting the Kit alone would free the clips but leave the mixer
    // and the audio subsystem open.
    if (g_kit && g_kit->engine)
        TermSoundEngine();
    g_kit.reset();
}

bool IsMemoryReady()
{
    return g_kit != nullptr;
}

Result InitStreams()
{
    if (!g_kit)
        return Result::NotInitialised;
    if (g_kit->streams)
        return Result::AlreadyInitialised;
    g_kit->streams = true;
    return Result::Success;
}

void TermStreams()
{
    if (g_kit)
        g_kit->streams = false;
}

Result InitSoundEngine(const SoundEngineSettings& settings)
{
    if (!g_kit || !g_kit->streams)
        return Result::NotInitialised;
    Kit& kit = *g_kit;
    if (kit.engine)
        return Result::AlreadyInitialised;

    // Starts SDL audio only if nobody else has, and remembers that, so that shut-down does not
    // close a subsystem the kit did not open.
    if ((SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) == 0)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            std::fprintf(stderr, "KSound: no audio output, sound is silent: %s\n", SDL_GetError());
        else
            kit.startedAudioSubsystem = true;
    }
    // Asked again because the attempt above may have failed. In that case the mixer is left alone
    // and output stays false.
    if ((SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) != 0)
    {
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(settings.frequency, MIX_DEFAULT_FORMAT, settings.outputChannels, settings.bufferFrames) == 0)
        {
            // Sets how many clips can sound at once; with the default settings, a 33rd
            // simultaneous clip finds no free channel.
            Mix_AllocateChannels(settings.mixChannels);
            kit.output = true;
        }
        else
        {
            std::fprintf(stderr, "KSound: no audio output, sound is silent: %s\n", Mix_GetError());
        }
    }
    kit.engine = true;
    // No parameter exists yet at this point, so this sets the master volume to full until a bank
    // or the game supplies one.
    ApplyVolumes(kit);
    return Result::Success;
}

void TermSoundEngine()
{
    Kit* kit = RunningEngine();
    if (kit == nullptr)
        return;
    // Channel -1 means all channels, so nothing is still playing from the clips freed below.
    if (kit->output)
        Mix_HaltChannel(-1);
    kit->voices.clear();
    kit->events.clear(); // frees the clips while the mixer is still open
    kit->banks.clear();
    kit->parameters.clear();
    kit->states.clear();
    kit->objects.clear();
    kit->listeners.clear();
    if (kit->output)
    {
        Mix_CloseAudio();
        Mix_Quit();
        kit->output = false;
    }
    // Comes after the mixer has closed, because the mixer's device depends on the subsystem.
    if (kit->startedAudioSubsystem)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        kit->startedAudioSubsystem = false;
    }
    kit->engine = false;
}

bool HasOutput()
{
    return g_kit && g_kit->output;
}

Result RegisterGameObject(GameObjectId object, std::string_view name)
{
    Kit* kit = RunningEngine();
    if (kit == nullptr)
        return Result::NotInitialised;
    if (object == kInvalidGameObject)
        return Result::InvalidGameObject;
    // Registering an id again replaces its name and still succeeds; its voices are untouched.
    kit->objects[object] = std::string(name);
    Record(*kit, {Activity::RegisterGameObject, object});
    return Result::Success;
}

Result UnregisterGameObject(GameObjectId object)
{
    Kit* kit = RunningEngine();
    if (kit == nullptr)
        return Result::NotInitialised;
    // The erase doubles as the check: an unknown object returns here, with nothing stopped and
    // nothing logged.
    if (kit->objects.erase(object) == 0)
        return Result::InvalidGameObject;
    StopVoices(
        *kit, [object](const Voice& voice) { return voice.object == object; }, 0);
    // Keeps the listener list from naming an object that is no longer registered.
    std::erase(kit->listeners, object);
    Record(*kit, {Activity::UnregisterGameObject, object});
    return Result::Success;
}

bool IsGameObjectRegistered(GameObjectId object)
{
    Kit* kit = RunningEngine();
    return kit != nullptr && kit->objects.contains(object);
}

Result SetDefaultListeners(std::span<const GameObjectId> listeners)
{
    Kit* kit = RunningEngine();
    if (kit == nullptr)
        return Result::NotInitialised;
    // Replaces the whole list rather than adding to it; the ids are not checked against the
    // registered objects.
    kit->listeners.assign(listeners.begin(), listeners.end());
    return Result::Success;
}

std::vector<GameObjectId> GetDefaultListeners()
{
    Kit* kit = RunningEngine();
    return kit != nullptr ? kit->listeners : std::vector<GameObjectId>{};
}

Result LoadBank(const std::filesystem::path& path, BankId* bankId)
{
    Kit* kit = RunningEngine();
    if (kit == nullptr || !kit->streams)
        return Result::NotInitialised;

    // The file is parsed in full before the kit is touched, so a malformed bank leaves the loaded
    // ones as they were. It must also come before the duplicate check, since the bank's id is only
    // known from its contents or file name.
    BankReadResult read = ReadBankFile(path);
    if (read.result != Result::Success)
    {
        std::fprintf(stderr, "KSound: cannot load bank \"%s\": %s\n", path.string().c_str(), read.error.c_str());
        return read.result;
    }
    BankDefinition& bank = read.bank;
    // Written before the duplicate check, so the caller gets the id with AlreadyLoaded too.
    if (bankId != nullptr)
        *bankId = bank.id;
    if (kit->banks.contains(bank.id))
        return Result::AlreadyLoaded;

    for (BankEvent& event : bank.events)
    {
        EventEntry entry;
        // Without an output device clips are not read at all, so a missing clip file gives no
        // warning in a silent run.
        if (kit->output && !event.clip.empty())
            entry.chunk = LoadClip(event.clip, bank.name);
        entry.definition = std::move(event);
        // An event id already defined by an earlier bank is replaced, and its old clip is freed.
        // LoadClip has to run before the definition is moved, because it uses the event's path.
        kit->events[entry.definition.id] = std::move(entry);
    }
    for (const BankParameter& declared : bank.parameters)
    {
        Parameter& parameter = kit->parameters[declared.id];
        // A value the game set before the bank was loaded wins over the bank's default, for
        // example a volume restored early.
        if (!parameter.setByGame)
            parameter.value = declared.defaultValue;
        // A bank that declares the parameter without a drive does not cancel the drive another
        // bank gave it.
        if (declared.drives != ParameterDrive::None)
            parameter.drives = declared.drives;
    }
    kit->banks.emplace(bank.id, bank.name);
    // New defaults or drives may change the volume of voices that are already playing.
    ApplyVolumes(*kit);
    Record(*kit, {Activity::LoadBank, bank.id});
    return Result::Success;
}

PlayingId PostEvent(EventId event, GameObjectId object)
{
    Kit* kit = RunningEngine();
    if (kit == nullptr || !kit->objects.contains(object))
        return kInvalidPlayingId;

    // Ids run upwards from 1. After 0xFFFFFFFF the counter wraps to 0, which is kInvalidPlayingId,
    // so it is moved on to 1.
    const PlayingId playingId = kit->nextPlayingId++;
    if (kit->nextPlayingId == kInvalidPlayingId)
        kit->nextPlayingId = 1;

    // These values stand for an event that no loaded bank defines: it still gets a voice, silent
    // and on the effects bus.
    int channel = -1;
    Bus bus = Bus::Effects;
    auto found = kit->events.find(event);
    if (found != kit->events.end())
    {
        const BankEvent& definition = found->second.definition;
        bus = definition.bus;
        // Runs before this post's own voice is added, so a stop event that targets itself ends
        // earlier voices but not the new one.
        if (definition.action == EventAction::Stop)
            StopVoices(
                *kit, [&](const Voice& voice) { return voice.event == definition.target && voice.object == object; },
                0);
    }
    if (kit->output && found != kit->events.end() && found->second.chunk)
    {
        // SDL2_mixer counts repeats after the first play: 0 plays once, -1 loops until the channel
        // is stopped.
        const int loops = found->second.definition.action == EventAction::Loop ? -1 : 0;
        channel = Mix_PlayChannel(-1, found->second.chunk.get(), loops);
        // A channel that SDL2_mixer hands out again has finished its old voice.
        if (channel >= 0)
        {
            std::erase_if(kit->voices, [channel](const Voice& voice) { return voice.channel == channel; });
            // A channel keeps the volume of its previous clip, so it is set for this event's bus
            // on every play.
            Mix_Volume(channel, BusVolume(*kit, bus));
        }
    }
    // If every channel was busy, Mix_PlayChannel returned -1 and the post is kept as a silent
    // voice, which the next Render removes.
    kit->voices.push_back(Voice{playingId, event, object, channel < 0 ? -1 : channel, bus});
    Record(*kit, {Activity::PostEvent, event, object, 0.0f, playingId});
    return playingId;
}

Result StopAll(GameObjectId object)
{
    Kit* kit = RunningEngine();
    if (kit == nullptr)
        return Result::NotInitialised;
    StopVoices(
        *kit, [object](const Voice& voice) { return object == kInvalidGameObject || voice.object == object; }, 0);
    Record(*kit, {Activity::StopAll, object});
    return Result::Success;
}

Result StopEvent(EventId event, GameObjectId object, int32_t fadeMs)
{
    Kit* kit = RunningEngine();
    if (kit == nullptr)
        return Result::NotInitialised;
    StopVoices(
        *kit, [event, object](const Voice& voice) { return voice.event == event && voice.object == object; }, fadeMs);
    Record(*kit, {Activity::StopEvent, event, object});
    return Result::Success;
}

Result SetGlobalParameter(ParameterId id, float value)
{
    Kit* kit = RunningEngine();
    if (kit == nullptr)
        return Result::NotInitialised;
    // Creates the parameter if no bank has declared it. The value is stored unclamped, so
    // GetGlobalParameter returns what was set; clamping happens in DrivenScale.
    Parameter& parameter = kit->parameters[id];
    parameter.value = value;
    parameter.setByGame = true;
    if (parameter.drives != ParameterDrive::None)
        ApplyVolumes(*kit);
    Record(*kit, {Activity::SetParameter, id, 0, value});
    return Result::Success;
}

Result GetGlobalParameter(ParameterId id, float& value)
{
    Kit* kit = RunningEngine();
    // Cleared before the checks, so a caller that ignores the result reads 0.
    value = 0.0f;
    if (kit == nullptr)
        return Result::NotInitialised;
    auto found = kit->parameters.find(id);
    if (found == kit->parameters.end())
        return Result::UnknownParameter;
    value = found->second.value;
    return Result::Success;
}

Result SetState(StateGroupId group, StateId state)
{
    Kit* kit = RunningEngine();
    if (kit == nullptr)
        return Result::NotInitialised;
    kit->states[group] = state;
    Record(*kit, {Activity::SetState, group, state});
    return Result::Success;
}

Result GetState(StateGroupId group, StateId& state)
{
    Kit* kit = RunningEngine();
    state = 0;
    if (kit == nullptr)
        return Result::NotInitialised;
    // A group that was never set gives Fail and state 0, which tells it apart from one set to
    // state 0.
    auto found = kit->states.find(group);
    if (found == kit->states.end())
        return Result::Fail;
    state = found->second;
    return Result::Success;
}

Result GetDeviceList(std::vector<DeviceDescription>& devices)
{
    devices.clear();
    if (RunningEngine() == nullptr)
        return Result::NotInitialised;
    if ((SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) == 0)
        return Result::Fail;
    // The 0 asks for playback devices rather than capture devices. SDL can return a negative count
    // when it cannot list them.
    const int count = SDL_GetNumAudioDevices(0);
    if (count < 0)
        return Result::Fail;

    std::string defaultName;
    char* name = nullptr;
    SDL_AudioSpec spec;
    // SDL allocates the name and the caller frees it. If the query fails, defaultName stays empty
    // and no device is marked as default.
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name != nullptr)
    {
        defaultName = name;
        SDL_free(name);
    }
    for (int i = 0; i < count; ++i)
    {
        const char* deviceName = SDL_GetAudioDeviceName(i, 0);
        if (deviceName == nullptr)
            continue;
        DeviceDescription device;
        device.name = deviceName;
        // Keeps the low 32 bits of the 64-bit hash. The id depends on the name alone, so it stays
        // the same when the list order changes, and devices with equal names share one.
        device.id = static_cast<DeviceId>(Hash::Fnv1a64(device.name));
        device.state = DeviceState::Active;
        device.isDefault = !defaultName.empty() && device.name == defaultName;
        devices.push_back(std::move(device));
    }
    return Result::Success;
}

Result Render()
{
    Kit* kit = RunningEngine();
    if (kit == nullptr)
        return Result::NotInitialised;
    // Silent voices are tested first, because Mix_Playing(-1) would count all playing channels
    // instead of one. Looping voices stay until something stops them.
    std::erase_if(kit->voices, [](const Voice& voice) { return voice.channel < 0 || Mix_Playing(voice.channel) == 0; });
    return Result::Success;
}

std::vector<Voice> GetVoices()
{
    // Returns a copy, so the caller can keep or walk it while later calls change the kit's list.
    return g_kit ? g_kit->voices : std::vector<Voice>{};
}

std::deque<ActivityRecord> GetActivityLog()
{
    return g_kit ? g_kit->log : std::deque<ActivityRecord>{};
}

void ClearActivityLog()
{
    if (g_kit)
        g_kit->log.clear();
}
} // namespace KSound
