/*
 * Brings the sound kit up, loads the banks and forwards events, parameters and states to it.
 * Initialise has to succeed before events are posted, since it registers the object they play on;
 * Update then advances the kit each frame. Terminate shuts the stages down in the reverse of their
 * start order.
 */
#include "Engine/Source/AudioInterface/Audio.h"

#include "Engine/Source/Assets/AssetRegistry.h"

#include <cstdio>

bool Audio::Initialise()
{
    // Each stage must succeed before the next one starts; a failure returns with no objects
    // registered and no banks loaded.
    if (KSound::InitMemory() != KSound::Result::Success)
        return false;
    if (KSound::InitStreams() != KSound::Result::Success)
        return false;
    if (KSound::InitSoundEngine() != KSound::Result::Success)
        return false;

    // The returned list is dropped; the call is made because it also stores the default device's
    // name and id.
    GetOutputDevices();

    KSound::RegisterGameObject(kListenerObject, "Listener (Default)");
    KSound::RegisterGameObject(kGlobalObject, "Static Player");
    // A local copy gives the one-element listener list an address to point at.
    const KSound::GameObjectId listener = kListenerObject;
    KSound::SetDefaultListeners({&listener, 1});

    // Banks come last, once the engine runs. An unregistered bank is reported but does not make
    // Initialise fail.
    LoadBanks();
    return true;
}

void Audio::Terminate()
{
    KSound::TermSoundEngine();
    KSound::TermStreams();
    KSound::TermMemory();
}

void Audio::Update()
{
    // Emitters carry no position to the kit (it has no positioning), so the
    // frame's only audio work is the kit's own step.
    KSound::Render();
}

void Audio::LoadBanks()
{
    std::shared_ptr<AssetRegistry::Package>* package = AssetRegistry::FindPackage(kBankPackage);
    if (package == nullptr || !*package)
    {
        std::fprintf(stderr, "Audio: the asset package \"%s\" is not registered; no sound banks are loaded\n",
                     kBankPackage);
        return;
    }
    // Loaded in the order listed, Init first; an unregistered bank is skipped and the other is
    // still tried.
    for (const char* bank : {"Init", "Main"})
    {
        const std::shared_ptr<AssetRegistry::Asset> asset = (*package)->GetAsset<AssetRegistry::Asset>(bank).lock();
        if (!asset)
        {
            std::fprintf(stderr, "Audio: the sound bank asset \"%s:%s\" is not registered\n", kBankPackage, bank);
            continue;
        }
        KSound::LoadBank(asset->GetOSPath());
    }
}

KSound::PlayingId Audio::PostEvent(uint32_t event)
{
    return KSound::PostEvent(event, kGlobalObject);
}

KSound::Result Audio::ExecuteActionOnEvent(uint32_t event)
{
    // The action is a stop, aimed at the same object that PostEvent plays on.
    return KSound::StopEvent(event, kGlobalObject, 0);
}

KSound::Result Audio::SetRTPC(uint32_t parameter, uint32_t value)
{
    // The kit takes floats, which hold whole numbers exactly up to 16777216; larger values may be
    // rounded.
    return KSound::SetGlobalParameter(parameter, static_cast<float>(value));
}

float Audio::GetRTPC(uint32_t parameter)
{
    // The call's result is not checked, so 0 comes back whenever the kit leaves the value
    // untouched.
    float value = 0.0f;
    KSound::GetGlobalParameter(parameter, value);
    return value;
}

KSound::Result Audio::SetState(uint32_t group, uint32_t state)
{
    return KSound::SetState(group, state);
}

void Audio::StartMenuMusic()
{
    // Later calls return here, so the music event is not posted a second time on top of the first.
    if (startMenuMusicFlag)
        return;
    PostEvent(kMenuMusicEvent);
    startMenuMusicFlag = true;
}

std::vector<Audio::OutputDevice> Audio::GetOutputDevices()
{
    std::vector<KSound::DeviceDescription> devices;
    const KSound::Result listed = KSound::GetDeviceList(devices);
    return SelectOutputDevices(listed, devices);
}

std::vector<Audio::OutputDevice> Audio::SelectOutputDevices(KSound::Result listed,
                                                            const std::vector<KSound::DeviceDescription>& devices)
{
    std::vector<OutputDevice> out;
    // A failed or empty listing yields one generic entry with id 0 and leaves the stored default
    // device as it was.
    if (listed != KSound::Result::Success || devices.empty())
    {
        out.push_back({"Default Output", 0});
        return out;
    }
    for (const KSound::DeviceDescription& device : devices)
    {
        // Inactive devices are dropped before the default test, so an inactive default is not
        // stored. If no listed device is active, the result is empty, without the generic entry.
        if (device.state != KSound::DeviceState::Active)
            continue;
        out.push_back({device.name, device.id});
        if (device.isDefault)
        {
            defaultDeviceName = device.name;
            defaultDeviceId = device.id;
        }
    }
    return out;
}
