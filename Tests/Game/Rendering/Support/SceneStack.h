#pragma once
// The one rendering stack of a scene-test process (see SceneTest in
// SceneCapture.h for how tests use it).
//
// Building a stack (window, device, swapchain, the game's passes with their
// up-front descriptor sets) costs seconds under the validation layer and the
// sanitizers, drawing a test's frames milliseconds; so a test program builds
// one on first use and every test draws on it. That is sound only while each
// test leaves the stack as it found it, which this class makes checkable:
//
// - A baseline is taken once the stack is built: every descriptor set
//   record's free list, the global texture array's free slots, the particle
//   pool's free blocks, the number of live spaces (none).
// - FindLeaks compares the stack with it after a test: an index, slot or
//   block not back, or a space still alive, is named, one line each.
// - Reset puts back what tests change on purpose and the baseline cannot see:
//   scene time, the post effects' state, shadow geometry, debug shapes, the
//   backdrop's depth map, the projection, the boxes pass, the window at
//   640 x 360, and the free lists and slots in their baseline order (tests
//   read index and slot numbers).
//
// The asset registry lives on the source tree's Assets for the stack's life;
// the registry itself is emptied after every test, so that the textures a
// test loaded give their slots back.

#include "Game/Rendering/BoxesPass.h"
#include "Game/Rendering/GameRenderingContext.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace hv
{
class Renderer;
class Window;
} // namespace hv

class ParticleDataPool;

namespace SceneCapture
{
class FrameGrabber;

class SceneStack
{
  public:
    // Registry, window, renderer, the context with the boxes pass and the
    // game's passes, and the frame grabber behind it; then the baseline.
    SceneStack();
    // Registry first (its textures live on the device), then the renderer
    // with its contexts, the window and SDL.
    ~SceneStack();
    SceneStack(const SceneStack&) = delete;
    SceneStack& operator=(const SceneStack&) = delete;

    // Empty when everything the baseline holds free is free again and no
    // space is alive; otherwise one line per thing a test kept.
    std::string FindLeaks() const;
    // Drops the debug shapes queued and not drawn (they hold descriptor
    // indices) and the debug pass's shape space (a test's own).
    void DropQueuedShapes();
    // Back to the state of a fresh stack (see the top of the file). Throws
    // std::runtime_error when the window does not return to 640 x 360.
    void Reset();

    // Stacks built in this process so far.
    static inline int builds = 0;

    std::shared_ptr<hv::Window> window;
    std::unique_ptr<hv::Renderer> renderer;
    GameRenderingContext* context = nullptr;
    FrameGrabber* grabber = nullptr;
    BoxesPass* boxes = nullptr;

  private:
    struct FreeList
    {
        std::type_index pass;
        int set;
        std::deque<uint32_t> indices;
    };

    void TakeBaseline();
    void RestoreSize();
    std::vector<FreeList> m_freeLists; // the global set first (pass = Descriptors)
    std::deque<uint32_t> m_freeSlots;
    int32_t m_highestSlot = 0;
    ParticleDataPool* m_particles = nullptr;
    size_t m_freeBlocks = 0;
    size_t m_spaces = 0;
    std::filesystem::path m_previousFolder;
};

// The process's stack, built on the first call; a GoogleTest environment
// registered then destroys it at the end of the run, so that what the
// validation layer says during its teardown still fails the run.
SceneStack& SharedStack();
// Destroys the process's stack now; the next SharedStack builds a new one.
void DropSharedStack();
// Renders n frames of dt seconds each in the engine's order (the contexts'
// Update, the end-of-update destruction of queued entities in every space,
// then the renderer's frame).
void RenderFrames(hv::Renderer& renderer, int n, float dt);
} // namespace SceneCapture
