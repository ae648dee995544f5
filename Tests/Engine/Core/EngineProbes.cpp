/*
 * Records the steps of an engine frame as lines in one process-wide log. The probes sit on
 * countdown queues, in the input manager, in scenes and in a rendering context, and all report
 * through Write; tests clear the log, run a frame and read it back, whole or filtered by LogLines.
 * The helpers at the end put events on SDL's queue for the next frame to find.
 */
#include "Engine/Core/EngineProbes.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Renderer/Window.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace EngineProbes
{
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

void Write(std::string line)
{
    Log().push_back(std::move(line));
}

std::vector<std::string> LogLines(std::initializer_list<std::string_view> prefixes)
{
    std::vector<std::string> lines;
    for (const std::string& line : Log())
        for (std::string_view prefix : prefixes)
            if (line.starts_with(prefix))
            {
                lines.push_back(line);
                // A line that matches several prefixes is listed once.
                break;
            }
    return lines;
}

bool QueueProbe::Tick(float)
{
    // The detail is evaluated at the tick, so it describes the state at that step.
    Write(m_detail ? m_label + " " + m_detail() : m_label);
    // False keeps the countdown in its queue, so the empty completion callback given to
    // AppendCountdown is not reached.
    return false;
}

ScopedQueueProbe::ScopedQueueProbe(std::string_view queue, std::string label, std::function<std::string()> detail)
    : m_queue(queue)
{
    m_id = Delegate::AppendCountdown(queue, std::make_unique<QueueProbe>(std::move(label), std::move(detail)), [] {});
}

ScopedQueueProbe::~ScopedQueueProbe()
{
    // The detail often refers to locals of the test, so the probe must leave the queue before they
    // die.
    Delegate::GetCountdownQueue(m_queue).Cancel(m_id);
}

void RecordingInputManager::BeginFrame()
{
    Write("input begin");
    WindowsInputManager::BeginFrame();
}

void RecordingInputManager::Update()
{
    Write("input update");
    WindowsInputManager::Update();
}

void RecordingInputManager::EndFrame()
{
    Write(endFrameDetail ? "input end " + endFrameDetail() : "input end");
    WindowsInputManager::EndFrame();
}

RecordingInputManager& InstallRecordingInputManager()
{
    Input::InputManager* previous = Input::InputManager::Get();
    if (previous == nullptr)
        throw std::logic_error("the engine has not been started");
    auto* recording = new RecordingInputManager();
    // The new manager is installed before the old one is deleted, so InputManager::Get() never
    // returns a dead object.
    Input::InputManager::Set(recording);
    previous->Shutdown();
    delete previous;
    return *recording;
}

void RegisterProbeScenes(Engine& engine)
{
    engine.sceneManager.RegisterScene(SceneId::Of<ProbeScene<1>>(), {"Probe Scene 1", &ProbeScene<1>::Create});
    engine.sceneManager.RegisterScene(SceneId::Of<ProbeScene<2>>(), {"Probe Scene 2", &ProbeScene<2>::Create});
}

void ProbeContext::Update(float)
{
    Write("contexts update");
}

std::vector<vk::SubmitInfo> ProbeContext::Record()
{
    ADD_FAILURE() << "a frame was drawn with the probe context attached";
    return {};
}

void PushWindowEvent(Engine& engine, SDL_WindowEventID id, int32_t data1, int32_t data2)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(engine.window->GetSDLWindow());
    event.window.event = static_cast<Uint8>(id);
    event.window.data1 = data1;
    event.window.data2 = data2;
    // SDL_PushEvent returns 1 on success, 0 if the event was filtered and a negative value on
    // error.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}
} // namespace EngineProbes
