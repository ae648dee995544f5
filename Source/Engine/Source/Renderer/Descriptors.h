#pragma once
// The descriptor model every pass shares.
//
// A pipeline has four descriptor set numbers, 0 to 3, and nothing about them
// is written by hand: each pass's compiled shaders are reflected and the
// result kept here, one record per pass class. Set 0 is global: whatever any
// pass declares in set 0 goes into one global set record, where the first pass
// to declare a binding number decides it. Sets 1 to 3 belong to the pass.
//
// Per swapchain image a set record allocates a fixed number of descriptor sets
// up front (128 for set 2, 8192 for set 3, one otherwise) from a pool sized
// for exactly what its bindings declare, so that making a
// per-object uniform set costs only an index from a free list. Uniform buffers
// of a set hold one element per index: index i of set 3 owns element i of
// every uniform buffer of set 3. Indices are handed out from the back of the
// free list (0, 1, 2, ... on a fresh set) and given back to the back, so the
// most recently released index is handed out next.
//
// Descriptors are written only where the resources' pending bits say so
// (UniformResources.h): WriteAll on a set record writes every pending
// descriptor of every image in one vkUpdateDescriptorSets; WritePending on a
// uniform set writes that set's pending descriptors of the acquired image.
//
// Calling order, all on the main thread:
//   1. each pass, once: ReflectShaderBindings<Pass> over its shader files;
//   2. after every pass did 1: BuildGlobalSet, then take slot 0 of the global
//      texture array with the missing texture, then WriteAll on the global set;
//   3. each pass: WriteAll on its four sets, then its pipeline layout
//      (global set-0 layout first, then its sets 1, 2 and 3);
//   4. objects: a UniformSet<Pass, N>, AddBinding per binding, AcquireIndex;
//   5. every frame: WritePending on the global uniform set.

#include "Engine/Source/Renderer/Device.h"
#include "Engine/Source/Renderer/Owned.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/ShaderReflection.h"
#include "Engine/Source/Renderer/UniformResources.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace hv
{
template <typename Pipeline, int Set> class UniformSet;

inline constexpr int kDescriptorSetCount = 4;

// Descriptor sets per swapchain image of a set number; also the element count
// of every uniform buffer of that set.
constexpr uint32_t DescriptorSetsPerImage(int setNumber)
{
    return setNumber == 2 ? 128u : setNumber == 3 ? 8192u : 1u;
}

// Marks a binding entry that no shader declared (made by AddBinding): it has no
// resource and is never written.
inline constexpr VkDescriptorType kUndeclaredDescriptorType = VK_DESCRIPTOR_TYPE_MAX_ENUM;

class Descriptors : public IOwned<Device>
{
  public:
    // What reflection found for one set number; the four vectors are parallel.
    struct SetLayoutInfo
    {
        int32_t setNumber = -1; // -1 while no shader declared the set
        std::vector<vk::DescriptorSetLayoutBinding> layoutBindings;
        std::vector<ReflectedBinding> reflectedBindings;
        std::vector<std::string> names;
        std::vector<uint32_t> blockSizes; // uniform buffers only, else 0
    };

    struct Binding
    {
        // The pending bit of descriptor-set index `index` of an image: a
        // buffer's bit of that element, a sampler's or image array's bit of
        // the image (the same for every index). Bindings of other types are
        // never pending. The uniform must hold the alternative the type calls
        // for (std::bad_variant_access otherwise), here and below.
        bool IsPending(uint32_t image, uint32_t index) const;
        // The write of this binding into `set`, pointed at the resource.
        vk::WriteDescriptorSet MakeWrite(vk::DescriptorSet set, uint32_t image, uint32_t index);
        // Sets or clears the bit IsPending reads.
        void MarkPending(uint32_t image, uint32_t index) { SetPending(image, index, true); }
        void ClearPending(uint32_t image, uint32_t index) { SetPending(image, index, false); }
        void SetPending(uint32_t image, uint32_t index, bool pending);
        // Clears every pending bit of every image.
        void ClearAllPending();
        bool IsWritten() const; // has a resource whose descriptors are written
        // A uniform buffer records the copy of its changed staging memory of
        // the image; other kinds only check that they hold what their type asks.
        void RecordUpload(vk::CommandBuffer commandBuffer, uint32_t image);

        ReflectedBinding reflection;
        Uniform uniform; // by descriptor type: 6 buffer, 0 sampler, 1 or 2 images
        std::string name;
        uint32_t count = 0;
        std::string declaredBy; // the pass class whose shaders made the entry
    };

    class SetDescriptors
    {
      public:
        SetDescriptors() = default;
        SetDescriptors(SetDescriptors&&) noexcept = default;
        SetDescriptors& operator=(SetDescriptors&&) noexcept = default;

        // The set's descriptor sets for every swapchain image, from a pool of
        // the set's own sized for exactly them, and a full free list.
        void Allocate(Device& device, int setNumber);
        // The bookkeeping of Allocate without the pool: imageCount lists of
        // perImage null sets, free indices perImage-1 ... 0 from the front.
        void ResetSets(size_t imageCount, uint32_t perImage);

        // Removes and returns the index at the back of the free list. Throws
        // std::runtime_error naming the set's owner when every index is held.
        uint32_t AcquireIndex();
        void ReleaseIndex(uint32_t index) { freeIndices.push_back(index); }

        // Every pending descriptor of every image in one update call; then
        // every pending bit of the set is clear.
        void WriteAll(Device& device);
        // Appends the pending writes of one image.
        void CollectWrites(std::vector<vk::WriteDescriptorSet>& writes, uint32_t imageIndex);
        uint32_t CountPendingWrites() const;

        std::unordered_map<uint32_t, Binding> bindings;
        DescriptorSetLayout layout;
        SetLayoutInfo description;
        std::vector<std::vector<vk::DescriptorSet>> descriptorSets; // [image][index]
        std::deque<uint32_t> freeIndices;
        DescriptorPool pool;              // holds descriptorSets
        std::string ownerName = "a pass"; // the pass class, for error messages
    };

    class PipelineDescriptors : public IOwned<Device>
    {
      public:
        PipelineDescriptors() = default;
        PipelineDescriptors(PipelineDescriptors&&) noexcept = default;
        PipelineDescriptors& operator=(PipelineDescriptors&&) noexcept = default;

        // Takes the layouts and descriptions and allocates the sets that have bindings.
        void Create(Device& device, std::array<DescriptorSetLayout, kDescriptorSetCount>& layouts,
                    std::array<SetLayoutInfo, kDescriptorSetCount>& descriptions);

        std::array<SetDescriptors, kDescriptorSetCount> sets;
        std::vector<vk::VertexInputAttributeDescription> vertexAttributes;
    };

    Descriptors();
    ~Descriptors() override;
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;

    // Set N of pass type T's record, made when missing.
    template <typename T> SetDescriptors& GetSet(int setNumber) { return GetPipeline(typeid(T)).sets.at(setNumber); }
    PipelineDescriptors& GetPipeline(std::type_index type);

    // Merges the passes' set-0 declarations into the global layout, allocates
    // the global set and makes the global uniform set over bindings 0, 1, 2.
    void BuildGlobalSet();
    // Books setCount descriptor sets needing these descriptors against the
    // budget all set records share (the renderer's figures, Renderer.h).
    // Throws std::runtime_error naming the owner (the pass class) and the set
    // count or descriptor type that would run past it; nothing is booked then.
    void ReservePool(const std::vector<vk::DescriptorPoolSize>& needed, uint32_t setCount, const std::string& owner,
                     uint32_t setBudget, const std::vector<vk::DescriptorPoolSize>& typeBudgets);

    // Binds the global set of the image at set number 0 for graphics.
    void BindGlobalSet(uint32_t imageIndex, vk::CommandBuffer commandBuffer, vk::PipelineLayout layout) const;

    UniformSet<Descriptors, 0>* GetGlobalUniformSet() const { return globalUniformSet.get(); }
    // The image array of set 0, binding 2. Throws std::runtime_error when no
    // shader declared it, std::bad_variant_access when it is not an image array.
    UniformImage& GetGlobalTextureArray();

    std::unordered_map<std::type_index, PipelineDescriptors> pipelines;
    std::vector<SetLayoutInfo> globalDescriptions;
    std::unique_ptr<UniformSet<Descriptors, 0>> globalUniformSet;
    SetDescriptors globalSet;
    bool dirty = false;
    // What the allocated sets take of the pool (ReservePool).
    uint64_t setsReserved = 0;
    std::unordered_map<VkDescriptorType, uint64_t> descriptorsReserved;
};

// The readable name of a pass class ("OutputPipeline"), for error messages.
std::string PassName(std::type_index type);

// The pool sizes that hold setCount sets of these bindings, one entry per type.
std::vector<vk::DescriptorPoolSize> PoolSizesFor(const std::vector<vk::DescriptorSetLayoutBinding>& bindings,
                                                 uint32_t setCount);

// One pass's four set descriptions and vertex attributes as its shaders declare them.
struct ReflectedPipeline
{
    std::array<Descriptors::SetLayoutInfo, kDescriptorSetCount> sets;
    std::vector<vk::VertexInputAttributeDescription> vertexAttributes;
};

// Adds one shader to a pass's descriptions: a binding number already seen in
// its set gains the shader's stage; a new one is appended. A vertex shader's
// inputs become attributes, by ascending location: an input whose name holds
// "i_" is per-instance (its own binding from 1 up, offset 0), any other sits
// in binding 0 at the running offset. Throws std::runtime_error naming the
// shader when it declares a set number above 3.
void MergeShaderReflection(ReflectedPipeline& pipeline, const ShaderReflection& shader, const std::string& shaderName);
// Reads and reflects the files in order.
ReflectedPipeline ReflectPipelineShaders(const std::vector<std::string>& files);

// Fills the record of a pass type from its layouts, descriptions and vertex
// attributes: set-0 declarations join the global descriptions, every new
// binding number gets its entry and resource, the sets with bindings are
// allocated. Throws std::runtime_error naming the pass and the binding for a
// descriptor kind the passes cannot fill (storage buffers and images, texel
// buffers, input attachments) and for an array of uniform buffers or
// samplers, and naming both passes when a set-0 binding number is declared
// with another type, count or block size than the pass that declared it first.
void BuildPipelineDescriptors(Descriptors& descriptors, std::type_index type,
                              std::array<DescriptorSetLayout, kDescriptorSetCount>& layouts,
                              std::array<Descriptors::SetLayoutInfo, kDescriptorSetCount>& descriptions,
                              std::vector<vk::VertexInputAttributeDescription>& vertexAttributes);

template <typename T>
void BuildPipelineDescriptors(Descriptors& descriptors, std::array<DescriptorSetLayout, kDescriptorSetCount>& layouts,
                              std::array<Descriptors::SetLayoutInfo, kDescriptorSetCount>& descriptions,
                              std::vector<vk::VertexInputAttributeDescription>& vertexAttributes)
{
    BuildPipelineDescriptors(descriptors, typeid(T), layouts, descriptions, vertexAttributes);
}

// Reflects the files and builds pass type T's record on the device's registry.
void ReflectShaderBindings(Device& device, std::type_index type, const std::vector<std::string>& files);

// The pass must already know its device (IGraphicsPipeline::Initialise stores it).
template <typename T> void ReflectShaderBindings(T& pass, const std::vector<std::string>& files)
{
    ReflectShaderBindings(*pass.GetOwner(), typeid(T), files);
}
} // namespace hv
