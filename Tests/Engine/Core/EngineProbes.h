#pragma once
// Probes for the engine's frame in tests that run a real engine: each probe
// writes one line into a shared log when the frame reaches the step it sits in,
// so a test reads the order of the steps from the log.
//
// - QueueProbe: a countdown that never runs out, so every run of its queue
//   ticks it and the tick is the record;
// - RecordingInputManager: the SDL input manager with its frame calls logged;
// - ProbeScene<N>: a scene that logs its construction and its updates;
// - ProbeContext: a rendering context that logs its per-frame update.
//
// The engine exists once per process (it is never destroyed), so a test
// executable builds it once and every test leaves the scene stack and the
// queues as it found them.

#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Engine/Source/Renderer/RenderingContext.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class Engine;

namespace EngineProbes
{
std::vector<std::string>& Log();
void Write(std::string line);
// The lines of the log that start with one of the prefixes, in log order.
std::vector<std::string> LogLines(std::initializer_list<std::string_view> prefixes);

class QueueProbe final : public Delegate::Countdown
{
  public:
    QueueProbe(std::string label, std::function<std::string()> detail = nullptr)
        : m_label(std::move(label)), m_detail(std::move(detail))
    {
    }
    bool Tick(float) override;

  private:
    std::string m_label;
    std::function<std::string()> m_detail;
};

// A probe on a named queue for as long as the object lives.
class ScopedQueueProbe
{
  public:
    ScopedQueueProbe(std::string_view queue, std::string label, std::function<std::string()> detail = nullptr);
    ~ScopedQueueProbe();
    ScopedQueueProbe(const ScopedQueueProbe&) = delete;
    ScopedQueueProbe& operator=(const ScopedQueueProbe&) = delete;

  private:
    std::string m_queue;
    uint64_t m_id = 0;
};

class RecordingInputManager final : public Input::WindowsInputManager
{
  public:
    void BeginFrame() override;
    void Update() override;
    void EndFrame() override;

    std::function<std::string()> endFrameDetail;
};

// Shuts down and deletes the engine's input manager and puts a recording one
// in its place.
RecordingInputManager& InstallRecordingInputManager();

template <int N> class ProbeScene : public Scene<ProbeScene<N>>
{
  public:
    static inline std::function<void(float dt)> onUpdate;

    ProbeScene() { Write("construct " + Name()); }
    ~ProbeScene() override { Write("destroy " + Name()); }
    void Update(float dt) override
    {
        Write("update " + Name());
        if (onUpdate)
            onUpdate(dt);
    }
    static std::string Name() { return "scene " + std::to_string(N); }
};

// Adds the probe scene classes to the engine's scene registry.
void RegisterProbeScenes(Engine& engine);

class ProbeContext final : public hv::IRenderingContext
{
  public:
    using hv::IRenderingContext::IRenderingContext;
    void Resize() override {}
    void Update(float dt) override;
    // These tests never draw: a probe that records nothing cannot be presented.
    std::vector<vk::SubmitInfo> Record() override;
};

// A window event of the engine's window, put on SDL's queue.
void PushWindowEvent(Engine& engine, SDL_WindowEventID id, int32_t data1 = 0, int32_t data2 = 0);
void PushQuit();
} // namespace EngineProbes
