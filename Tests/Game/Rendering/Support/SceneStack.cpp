/*
 * Keeps one rendering stack alive across tests and brings it back to a known state between them.
 * SharedStack builds it on demand in a static slot, and the constructor ends by recording free
 * descriptor indices, texture slots, particle blocks and live spaces. FindLeaks compares the
 * current state with that record without changing anything, while Reset overwrites the live lists
 * with the recorded ones. A leak check therefore has to come before Reset, which would hide
 * missing indices and slots. RenderFrames drives the frames, both for callers and for Reset when
 * the window has to return to its size.
 */
#include "Game/Rendering/Support/SceneStack.h"

#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Renderer/Support/RendererTest.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/Window.h"
#include "Game/Rendering/DebugPipeline.h"
#include "Game/Rendering/Lighting/CompositePipeline.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"
#include "Game/Rendering/OutputPipeline.h"
#include "Game/Rendering/ParticleData.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/PixelExplosion.h"
#include "Game/Rendering/PostFX/Shockwave.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace SceneCapture
{
namespace
{
// RestoreSize compares both the window and the render target with this. Its two error messages
// spell the numbers out, so a new size has to be changed there too.
constexpr vk::Extent2D kViewSize{640, 360};

// A function-local static, so the slot exists from the first call on. SharedStack fills it and
// DropSharedStack empties it through the same reference.
std::unique_ptr<SceneStack>& StackSlot()
{
    static std::unique_ptr<SceneStack> stack;
    return stack;
}

// Destroys the stack at the end of the run, inside GoogleTest, so that what
// its teardown makes the validation layer say fails the run.
class SceneStackEnvironment : public testing::Environment
{
  public:
    void TearDown() override
    {
        // The drop comes before the messages are taken, so that they include what the teardown
        // caused.
        DropSharedStack();
        const std::string said = GpuTest::TakeValidationMessages();
        if (!said.empty())
            ADD_FAILURE() << "the validation layer reported while the shared scene stack was torn down:\n" << said;
    }
};

// The indices of `now` that `baseline` holds free and `now` does not, as a
// short list for the message.
std::string MissingFrom(const std::deque<uint32_t>& baseline, const std::deque<uint32_t>& now, size_t& missing)
{
    // set_difference needs sorted ranges, and the order of the live list matters to Reset, so
    // copies are sorted. With a baseline of 0, 1, 2, 3 and 3, 0 free now, held becomes 1, 2 and
    // missing 2. Indices free now but not in the baseline are not reported.
    std::vector<uint32_t> expected(baseline.begin(), baseline.end());
    std::vector<uint32_t> found(now.begin(), now.end());
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    std::vector<uint32_t> held;
    std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(), std::back_inserter(held));
    missing = held.size();
    std::ostringstream out;
    for (size_t i = 0; i < held.size() && i < 8; ++i)
        out << (i ? ", " : "") << held[i];
    // With ten indices missing, eight are listed and the dots follow; the count in missing is
    // still ten.
    if (held.size() > 8)
        out << ", ...";
    return out.str();
}

// The global set has no pipeline record, so the type of Descriptors itself stands for it and the
// set number is ignored. The result is a reference because Reset assigns to its free list; a set
// number out of range throws from at().
hv::Descriptors::SetDescriptors& SetOf(hv::Descriptors& descriptors, std::type_index pass, int set)
{
    if (pass == std::type_index(typeid(hv::Descriptors)))
        return descriptors.globalSet;
    return descriptors.GetPipeline(pass).sets.at(static_cast<size_t>(set));
}

// Works on any effect with accessible paused and remaining members.
template <typename Effect> void ResetEffectRun(Effect& effect)
{
    effect.paused = false;
    effect.remaining = 0.0f;
}
} // namespace

// The old working folder is stored in the initialiser, before the body changes it, so that the
// destructor can go back.
SceneStack::SceneStack() : m_previousFolder(std::filesystem::current_path())
{
    // The registry finds Assets by walking up from the working folder.
    std::filesystem::current_path(TestSupport::SourceDir());
    window = GpuTest::OpenTestWindow({kViewSize.width, kViewSize.height});
    renderer = std::make_unique<hv::Renderer>();
    renderer->Initialise(window);
    // Set before the passes are made below, because they look up textures while they are being set
    // up.
    TextureWrapper::SetDefaultDevice(&renderer->GetDevice());

    // The renderer owns both contexts; context, grabber and boxes are plain pointers that dangle
    // once it is reset.
    context = renderer->AddRenderingContext(new GameRenderingContext(*renderer));
    grabber = renderer->AddRenderingContext(new FrameGrabber(*renderer));
    context->Initialise(
        [this](GameRenderingContext& c)
        {
            // Added first, so it runs right after the object pass in the particle slot.
            boxes = &c.AddPass<BoxesPass>(PassSlot::Particles);
            GameRenderingContext::AddGamePasses(c);
        });
    // What the registry alone holds (textures the passes looked up and did not
    // keep) is released here as after every test, so the baseline is what a
    // test finds.
    AssetRegistry::Shutdown();
    TakeBaseline();
    // Counted last, so a build that throws on the way is not included.
    ++builds;
}

SceneStack::~SceneStack()
{
    AssetRegistry::Shutdown();
    // Cleared while the device still exists, so the default does not point at a destroyed one
    // after the next line.
    TextureWrapper::SetDefaultDevice(nullptr);
    renderer.reset();
    window.reset();
    SDL_Quit();
    std::error_code ignored;
    // The overload with an error code does not throw when the folder is gone; an exception leaving
    // a destructor would end the process.
    std::filesystem::current_path(m_previousFolder, ignored);
}

void SceneStack::TakeBaseline()
{
    hv::Descriptors& descriptors = renderer->GetDevice().GetDescriptors();
    m_freeLists.clear();
    m_freeLists.push_back(FreeList{typeid(hv::Descriptors), 0, descriptors.globalSet.freeIndices});
    // Sets without descriptor sets are skipped, so FindLeaks and Reset visit just the recorded
    // ones.
    for (auto& [pass, record] : descriptors.pipelines)
        for (int set = 0; set < hv::kDescriptorSetCount; ++set)
            if (!record.sets[static_cast<size_t>(set)].descriptorSets.empty())
                m_freeLists.push_back(FreeList{pass, set, record.sets[static_cast<size_t>(set)].freeIndices});
    const hv::UniformImage& textures = descriptors.GetGlobalTextureArray();
    m_freeSlots = textures.freeSlots;
    m_highestSlot = textures.highestSlot;
    m_particles = ParticleDataPool::instance;
    m_freeBlocks = m_particles ? m_particles->FreeCount() : 0;
    m_spaces = X::Internal::GetSpaces().size();
}

std::string SceneStack::FindLeaks() const
{
    std::ostringstream out;
    hv::Descriptors& descriptors = renderer->GetDevice().GetDescriptors();
    for (const FreeList& list : m_freeLists)
    {
        size_t missing = 0;
        const std::string held = MissingFrom(list.indices, SetOf(descriptors, list.pass, list.set).freeIndices, missing);
        if (missing > 0)
            out << (list.pass == std::type_index(typeid(hv::Descriptors)) ? std::string("the global set")
                                                                            : hv::PassName(list.pass))
                << " set " << list.set << ": " << missing << " descriptor index(es) not given back (" << held << ")\n";
    }
    size_t missing = 0;
    const std::string slots = MissingFrom(m_freeSlots, descriptors.GetGlobalTextureArray().freeSlots, missing);
    if (missing > 0)
        out << "the global texture array: " << missing << " texture slot(s) not given back (" << slots << ")\n";
    // The pointers are compared first, so FreeCount is read from the recorded pool just when it is
    // still the current one.
    if (ParticleDataPool::instance != m_particles)
        out << "ParticleDataPool::instance no longer points at the stack's particle pool\n";
    else if (m_particles != nullptr && m_particles->FreeCount() != m_freeBlocks)
        out << "the particle pool: " << (m_freeBlocks - m_particles->FreeCount())
            << " block(s) not given back (an emitter outlived its test)\n";
    const size_t spaces = X::Internal::GetSpaces().size();
    if (spaces != m_spaces)
        out << spaces - m_spaces << " X::Space(s) still alive\n";
    return out.str();
}

void SceneStack::Reset()
{
    // First: it draws frames, which advance what the lines below put back.
    RestoreSize();
    // Each pipeline is looked up and skipped when the context does not have it.
    if (auto* output = context->GetPipeline<OutputPipeline>())
        output->sceneTime = 0.0f;
    if (auto* shockwave = context->GetPipeline<PostFX::Shockwave>())
    {
        ResetEffectRun(*shockwave);
        shockwave->record = {};
        shockwave->cameraMatrix = glm::mat4(1.0f);
    }
    if (auto* aberration = context->GetPipeline<PostFX::ChromaticAberration>())
    {
        ResetEffectRun(*aberration);
        // As the pass is made.
        aberration->value = 0.0f;
        aberration->duration = 1.0f;
        aberration->strength = 0.5f;
    }
    if (auto* explosion = context->GetPipeline<PostFX::PixelExplosion>())
    {
        ResetEffectRun(*explosion);
        explosion->record = {};
        explosion->cameraMatrix = glm::mat4(1.0f);
    }
    if (auto* shadows = context->GetPipeline<Lighting::ShadowPipeline>())
        shadows->RemoveShadowGeometry();
    if (auto* composite = context->GetPipeline<Lighting::CompositePipeline>())
        composite->backdropDepthMap = Lighting::BackdropDepthMap{};
    // Has to come before the free lists are written back, or queued shapes would hold indices that
    // the lists already call free.
    DropQueuedShapes();
    context->pendingProjection = GameRenderingContext::ScreenProjection();
    boxes->Stop();

    hv::Descriptors& descriptors = renderer->GetDevice().GetDescriptors();
    // The order is restored as well as the content. A list that went from 0, 1, 2 to 1, 2, 0
    // passes FindLeaks, yet could hand the next test different numbers.
    for (const FreeList& list : m_freeLists)
        SetOf(descriptors, list.pass, list.set).freeIndices = list.indices;
    hv::UniformImage& textures = descriptors.GetGlobalTextureArray();
    textures.freeSlots = m_freeSlots;
    textures.highestSlot = m_highestSlot;
    // Cleared after RestoreSize, whose frames may have been counted.
    grabber->framesGrabbed = 0;
}

void SceneStack::DropQueuedShapes()
{
    if (auto* debug = context->GetPipeline<DebugPipeline>())
        debug->SetShapeSpace(nullptr);
    if (DebugPipeline::pendingShapes != nullptr)
        DebugPipeline::pendingShapes->clear();
}

void SceneStack::RestoreSize()
{
    // Both are checked because the window can already have its size while the render target still
    // has the old one.
    if (window->GetSize().width == kViewSize.width && window->GetSize().height == kViewSize.height &&
        context->GetTargetExtent() == kViewSize)
        return;
    if (!window->SetSize(kViewSize.width, kViewSize.height))
        throw std::runtime_error("the shared scene stack's window could not be set back to 640 x 360");
    // The new size reaches the target through pumped events and drawn frames, so up to six are
    // tried, stopping as soon as it fits. They advance time by at most 6/60 = 0.1 s.
    for (int frame = 0; frame < 6 && context->GetTargetExtent() != kViewSize; ++frame)
    {
        SDL_PumpEvents();
        RenderFrames(*renderer, 1, 1.0f / 60.0f);
    }
    if (context->GetTargetExtent() != kViewSize)
        throw std::runtime_error("the shared scene stack's swapchain was not rebuilt at 640 x 360 after a resize");
}

SceneStack& SharedStack()
{
    std::unique_ptr<SceneStack>& stack = StackSlot();
    if (!stack)
    {
        // The stack can be dropped and rebuilt several times, but the environment is registered
        // once; GoogleTest takes ownership of it. If the build below throws, the slot stays empty
        // and the next call tries again.
        static bool registered = false;
        if (!registered)
            testing::AddGlobalTestEnvironment(new SceneStackEnvironment);
        registered = true;
        stack = std::make_unique<SceneStack>();
    }
    return *stack;
}

void DropSharedStack()
{
    // Resetting an empty slot does nothing, so the environment's teardown also works after a test
    // has dropped the stack itself.
    StackSlot().reset();
}

void RenderFrames(hv::Renderer& renderer, int n, float dt)
{
    for (int i = 0; i < n; ++i)
    {
        renderer.Update(dt);
        std::vector<X::Space*>& spaces = X::Internal::GetSpaces();
        // The size is read again at each step, so the loop stays valid if destroying entities adds
        // a space and the vector reallocates.
        for (size_t s = 0; s < spaces.size(); ++s)
            spaces[s]->DestroyPendingEntities();
        renderer.DrawFrame();
    }
}
} // namespace SceneCapture
