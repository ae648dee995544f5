#pragma once
// The engine's audio layer over the KSound kit: starts and stops the kit in the
// order it needs, registers the listener and the object every global sound plays
// on, loads the banks of the package "DebugAudio:Banks" ("Init" first, then
// "Main") and wraps the few calls the game makes. Events, game parameters and
// states are the kit's 32-bit ids; callers pass them as numbers.
//
// Nothing here stops the game: a failed start leaves the game running silent, a
// missing package, bank asset or bank file prints one warning each.

#include "Engine/Source/AudioInterface/KSound.h"

#include <cstdint>
#include <string>
#include <vector>

class Audio
{
  public:
    static constexpr KSound::GameObjectId kListenerObject = 1;
    static constexpr KSound::GameObjectId kGlobalObject = 60; // "Static Player"
    static constexpr uint32_t kMenuMusicEvent = 0x84CEEE2B;
    static constexpr uint32_t kMasterVolumeParameter = 0xADED51D5;
    static constexpr uint32_t kMusicVolumeParameter = 0x8BDD39EC;
    static constexpr uint32_t kSfxVolumeParameter = 0x3AF239C4;
    static constexpr const char* kBankPackage = "DebugAudio:Banks";

    struct OutputDevice
    {
        std::string name;
        uint32_t deviceId = 0;
    };

    // True when every kit module started; stops at the first that fails.
    bool Initialise();
    void Terminate();
    // Once per frame, between the physics step and the scene queue.
    void Update();

    // On the global object, no callback; returns the playing id.
    static KSound::PlayingId PostEvent(uint32_t event);
    // Stops every instance of the event on the global object, at once.
    static KSound::Result ExecuteActionOnEvent(uint32_t event);
    // Sets the game parameter globally to the value as a float.
    static KSound::Result SetRTPC(uint32_t parameter, uint32_t value);
    // The parameter's global value; 0 when the kit does not know it.
    static float GetRTPC(uint32_t parameter);
    static KSound::Result SetState(uint32_t group, uint32_t state);

    // Posts the menu music unless the flag says it is already playing; the
    // scenes that stop the music clear the flag.
    static void StartMenuMusic();
    static inline bool startMenuMusicFlag = false;

    // The active output devices; {"Default Output", 0} alone when the kit knows
    // of none or cannot tell. Remembers the system default device.
    static std::vector<OutputDevice> GetOutputDevices();
    static std::vector<OutputDevice> SelectOutputDevices(KSound::Result listed,
                                                         const std::vector<KSound::DeviceDescription>& devices);
    static inline std::string defaultDeviceName;
    static inline uint32_t defaultDeviceId = 0;

    // Loads "Init" and "Main" of the bank package.
    static void LoadBanks();
};
