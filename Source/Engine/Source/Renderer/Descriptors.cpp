/*
 * Turns shader reflection into descriptor layouts, pools, sets and the resources behind them, and
 * writes the sets whose resources changed. ReflectShaderBindings merges a pass's shaders and
 * creates layouts; BuildPipelineDescriptors then makes one resource per binding and allocates the
 * pass's sets. Bindings of set 0 go into one global record shared by the passes, which
 * BuildGlobalSet merges and allocates once they have registered, and which must be built before
 * BindGlobalSet. Afterwards pending flags in the resources decide which descriptors CollectWrites
 * and WriteAll write.
 */
#include "Engine/Source/Renderer/Descriptors.h"

#include "Engine/Source/Assets/ReadFileBytes.h"
#include "Engine/Source/Renderer/DeviceHandle.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/UniformSet.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

namespace hv
{
namespace
{
// The one table from descriptor type to resource: the index of the Uniform
// alternative that holds it, or kNoResource for the types the pass frame
// does not support. Every operation on a binding goes through VisitResource.
constexpr size_t kNoResource = std::variant_npos;

// Combined image samplers and plain sampled images share one resource kind, so code that visits a
// binding cannot tell them apart by the alternative and must look at the descriptor type.
constexpr size_t AlternativeOf(VkDescriptorType type)
{
    switch (type)
    {
    case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER:
        return 0; // UniformBuffer
    case VK_DESCRIPTOR_TYPE_SAMPLER:
        return 1; // UniformSampler
    case VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER:
    case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
        return 2; // UniformImage
    default:
        return kNoResource;
    }
}
// The indices above are bare numbers. Reordering the alternatives of Uniform stops the build here
// instead of selecting the wrong resource at run time.
static_assert(std::is_same_v<std::variant_alternative_t<0, Uniform>, UniformBuffer> &&
              std::is_same_v<std::variant_alternative_t<1, Uniform>, UniformSampler> &&
              std::is_same_v<std::variant_alternative_t<2, Uniform>, UniformImage>);

// Visitors name the resource through decltype, which yields a reference and, in const methods, a
// const one. Both are stripped before comparing, or the test would be false for real buffers.
template <typename R> constexpr bool kIsBuffer = std::is_same_v<std::remove_cvref_t<R>, UniformBuffer>;

// Calls fn with the binding's resource. A binding whose type has no resource
// is skipped; one that holds another kind than its type asks for raises
// std::bad_variant_access.
template <typename Entry, typename F> void VisitResource(Entry& entry, F&& fn)
{
    const size_t alternative = AlternativeOf(entry.reflection.descriptorType);
    if (alternative == kNoResource)
        return;
    // std::visit accepts whatever alternative is held, so a mismatch has to be caught here. A
    // default-constructed variant holds its first alternative, which would be wrong for a sampler
    // binding that was never given its resource.
    if (entry.uniform.index() != alternative)
        throw std::bad_variant_access();
    std::visit(std::forward<F>(fn), entry.uniform);
}

template <size_t... I> void EmplaceAlternative(Uniform& uniform, size_t index, std::index_sequence<I...>)
{
    ((index == I ? (void)uniform.template emplace<I>() : void()), ...);
}

std::string DescribeBinding(const Descriptors::Binding& entry, int setNumber, const std::string& passName)
{
    return "Binding \"" + entry.name + "\" (set " + std::to_string(setNumber) + ", binding " +
           std::to_string(entry.reflection.binding) + ") of " + passName;
}

// Gives the text used in conflict messages, such as "UniformBuffer x1 of 64 bytes" or
// "CombinedImageSampler x4"; the block size is left out for types other than uniform buffers.
std::string DescribeDeclaration(const vk::DescriptorSetLayoutBinding& binding, uint32_t blockSize)
{
    return vk::to_string(binding.descriptorType) + " x" + std::to_string(binding.descriptorCount) +
           (binding.descriptorType == vk::DescriptorType::eUniformBuffer ? " of " + std::to_string(blockSize) + " bytes"
                                                                         : std::string());
}

// Chooses the resource kind from the reflected type and creates it in place. Unsupported types
// throw here, although VisitResource would skip them silently, so a shader that needs one fails
// when its pass is set up.
void CreateResource(Descriptors::Binding& entry, int setNumber, Device& device, const std::string& passName)
{
    const size_t alternative = AlternativeOf(entry.reflection.descriptorType);
    if (alternative == kNoResource)
        throw std::runtime_error(DescribeBinding(entry, setNumber, passName) + " is a " +
                                 vk::to_string(static_cast<vk::DescriptorType>(entry.reflection.descriptorType)) +
                                 ", which the passes cannot fill; only uniform buffers, samplers, combined image "
                                 "samplers and sampled images are supported");
    EmplaceAlternative(entry.uniform, alternative, std::make_index_sequence<std::variant_size_v<Uniform>>());
    VisitResource(entry,
                  [&](auto& resource)
                  {
                      using R = std::remove_cvref_t<decltype(resource)>;
                      if constexpr (std::is_same_v<R, UniformImage>)
                          resource.Create(entry.count, device.GetSwapchainImageCount(), device);
                      else
                      {
                          // Only images may be arrays; a uniform buffer or sampler declared with
                          // any other count than 1 is refused.
                          if (entry.count != 1)
                              throw std::runtime_error(DescribeBinding(entry, setNumber, passName) +
                                                       " is an array of " + std::to_string(entry.count) +
                                                       (kIsBuffer<R> ? " uniform buffers" : " samplers") +
                                                       "; only single uniform buffers and samplers are supported");
                          // The buffer is told how many sets each image has, since its pending
                          // bits and descriptor writes are addressed by image and set index.
                          if constexpr (kIsBuffer<R>)
                              resource.Create(entry.reflection.blockSize,
                                              static_cast<int32_t>(DescriptorSetsPerImage(setNumber)), device);
                          else
                              resource.Create(device);
                      }
                  });
}
} // namespace

// ---- binding entries ------------------------------------------------------

bool Descriptors::Binding::IsWritten() const
{
    return AlternativeOf(reflection.descriptorType) != kNoResource;
}

// Buffers track each set index separately, while images and samplers keep one flag per swapchain
// image and ignore the index. With 3 sets per image, one dirty texture therefore counts as pending
// for all 3.
bool Descriptors::Binding::IsPending(uint32_t image, uint32_t index) const
{
    bool pending = false;
    VisitResource(*this,
                  [&](const auto& resource)
                  {
                      if constexpr (kIsBuffer<decltype(resource)>)
                          pending = resource.IsPending(image, index);
                      else
                          pending = resource.IsDirty(image);
                  });
    return pending;
}

// Covers the whole binding from array element 0. A Vulkan write only points at its buffer or image
// info, so the info the resource supplies must stay alive and in place until updateDescriptorSets
// has run.
vk::WriteDescriptorSet Descriptors::Binding::MakeWrite(vk::DescriptorSet set, uint32_t image, uint32_t index)
{
    vk::WriteDescriptorSet write(set, reflection.binding, 0, count,
                                 static_cast<vk::DescriptorType>(reflection.descriptorType));
    VisitResource(*this,
                  [&](auto& resource)
                  {
                      if constexpr (kIsBuffer<decltype(resource)>)
                          resource.WriteDescriptor(write, image, index);
                      else
                          resource.WriteDescriptor(write);
                  });
    return write;
}

// For images and samplers the flag stands for all sets of that swapchain image, so clearing it for
// one index clears it for the others too. An image or buffer index out of range throws
// std::out_of_range.
void Descriptors::Binding::SetPending(uint32_t image, uint32_t index, bool pending)
{
    VisitResource(*this,
                  [&](auto& resource)
                  {
                      if constexpr (kIsBuffer<decltype(resource)>)
                          resource.pending.at(image).at(index) = pending;
                      else
                          resource.dirty.at(image) = pending;
                  });
}

// Only the values are reset; the tables keep their sizes, which the at() calls in SetPending
// depend on.
void Descriptors::Binding::ClearAllPending()
{
    VisitResource(*this,
                  [&](auto& resource)
                  {
                      if constexpr (kIsBuffer<decltype(resource)>)
                          for (std::vector<bool>& bits : resource.pending)
                              bits.assign(bits.size(), false);
                      else
                          resource.dirty.assign(resource.dirty.size(), false);
                  });
}

// Only uniform buffers have contents to upload here; for images and samplers nothing is recorded.
void Descriptors::Binding::RecordUpload(vk::CommandBuffer commandBuffer, uint32_t image)
{
    VisitResource(*this,
                  [&](auto& resource)
                  {
                      if constexpr (kIsBuffer<decltype(resource)>)
                          resource.Update(commandBuffer, image);
                  });
}

// ---- set records ----------------------------------------------------------

void Descriptors::SetDescriptors::ResetSets(size_t imageCount, uint32_t perImage)
{
    // Fills the table with null handles, perImage for each swapchain image, which Allocate then
    // replaces with real sets.
    descriptorSets.assign(imageCount, std::vector<vk::DescriptorSet>(perImage));
    // A set allocated again starts with every index free.
    freeIndices.clear();
    // Pushed from high to low because AcquireIndex takes from the back: with perImage 3 the list
    // is 2, 1, 0 and the indices are handed out as 0, 1, 2.
    for (uint32_t i = perImage; i > 0; --i)
        freeIndices.push_back(i - 1);
}

// Sums the descriptors per type over all sets, with one entry for each type. With 6 sets, two
// single uniform buffers and an array of 16 combined image samplers give 12 uniform buffers and 96
// combined image samplers.
std::vector<vk::DescriptorPoolSize> PoolSizesFor(const std::vector<vk::DescriptorSetLayoutBinding>& bindings,
                                                 uint32_t setCount)
{
    std::vector<vk::DescriptorPoolSize> sizes;
    for (const vk::DescriptorSetLayoutBinding& binding : bindings)
    {
        auto size = std::find_if(sizes.begin(), sizes.end(),
                                 [&](const vk::DescriptorPoolSize& s) { return s.type == binding.descriptorType; });
        // Inserting can move the vector's storage, so the iterator it returns replaces the old
        // one.
        if (size == sizes.end())
            size = sizes.insert(sizes.end(), vk::DescriptorPoolSize(binding.descriptorType, 0));
        size->descriptorCount += binding.descriptorCount * setCount;
    }
    return sizes;
}

// Needs the layout and description to be in place already. The pool is sized for exactly these
// sets and has no flag for freeing single sets, so reuse happens through the index list, not by
// returning sets to Vulkan.
void Descriptors::SetDescriptors::Allocate(Device& device, int setNumber)
{
    const uint32_t perImage = DescriptorSetsPerImage(setNumber);
    const uint32_t imageCount = static_cast<uint32_t>(device.GetSwapchainImageCount());
    const uint32_t setCount = perImage * imageCount;
    const std::vector<vk::DescriptorPoolSize> sizes = PoolSizesFor(description.layoutBindings, setCount);
    // Reserved before the pool is created, so that going over the budget throws with the existing
    // pool and sets untouched.
    device.GetDescriptors().ReservePool(sizes, setCount, ownerName, Renderer::MaxDescriptorSets(imageCount),
                                        Renderer::DescriptorPoolSizes(imageCount));
    pool.Create(device, vk::DescriptorPoolCreateInfo({}, setCount, sizes));
    // Sizes the outer table, which the loop below walks to fill in one image at a time.
    ResetSets(imageCount, perImage);
    const std::vector<vk::DescriptorSetLayout> layouts(perImage, layout.Get());
    for (std::vector<vk::DescriptorSet>& sets : descriptorSets)
        sets = device.Get().allocateDescriptorSets(vk::DescriptorSetAllocateInfo(pool.Get(), layouts));
}

// An index stands for the same position in the set list of each swapchain image, so a holder of
// index 2 uses sets[2] whichever image is current.
uint32_t Descriptors::SetDescriptors::AcquireIndex()
{
    if (freeIndices.empty())
    {
        // Before the first Allocate there is no image entry to measure, and front() on an empty
        // vector is undefined.
        const size_t held = descriptorSets.empty() ? 0 : descriptorSets.front().size();
        throw std::runtime_error("Descriptor set " + std::to_string(description.setNumber) + " of " + ownerName +
                                 " has no free index left (all " + std::to_string(held) +
                                 " descriptor sets per image are held by uniform sets)");
    }
    const uint32_t index = freeIndices.back();
    freeIndices.pop_back();
    return index;
}

// Appends to the caller's list and leaves the pending flags set; whoever submits the writes has to
// clear them, as WriteAll does.
void Descriptors::SetDescriptors::CollectWrites(std::vector<vk::WriteDescriptorSet>& writes, uint32_t imageIndex)
{
    std::vector<vk::DescriptorSet>& sets = descriptorSets.at(imageIndex);
    for (auto& [number, entry] : bindings)
    {
        if (!entry.IsWritten())
            continue;
        for (uint32_t i = 0; i < sets.size(); ++i)
            if (entry.IsPending(imageIndex, i))
                writes.push_back(entry.MakeWrite(sets[i], imageIndex, i));
    }
}

// Applies the same tests as CollectWrites, but over all images, so the two must change together if
// the reserved size is to stay exact.
uint32_t Descriptors::SetDescriptors::CountPendingWrites() const
{
    uint32_t count = 0;
    for (const auto& [number, entry] : bindings)
    {
        if (!entry.IsWritten())
            continue;
        for (uint32_t image = 0; image < descriptorSets.size(); ++image)
            for (uint32_t i = 0; i < descriptorSets[image].size(); ++i)
                count += entry.IsPending(image, i) ? 1 : 0;
    }
    return count;
}

// Writes the sets of every swapchain image at once, so none of them may be in use by submitted
// commands. When nothing is pending it returns without calling Vulkan.
void Descriptors::SetDescriptors::WriteAll(Device& device)
{
    const uint32_t count = CountPendingWrites();
    if (count == 0)
        return;
    std::vector<vk::WriteDescriptorSet> writes;
    writes.reserve(count);
    for (uint32_t image = 0; image < descriptorSets.size(); ++image)
        CollectWrites(writes, image);
    // The flags may go only after all images are collected, because CollectWrites reads them. They
    // are cleared for whole bindings, which is right here since every pending write is already in
    // the list.
    for (auto& [number, entry] : bindings)
        entry.ClearAllPending();
    device.Get().updateDescriptorSets(writes, {});
}

// Takes over the layouts and descriptions by moving them, so the caller's arrays must not be read
// afterwards.
void Descriptors::PipelineDescriptors::Create(Device& device,
                                              std::array<DescriptorSetLayout, kDescriptorSetCount>& layouts,
                                              std::array<SetLayoutInfo, kDescriptorSetCount>& descriptions)
{
    Link(&device);
    for (int n = 0; n < kDescriptorSetCount; ++n)
    {
        sets[n].layout = std::move(layouts[n]);
        sets[n].description = std::move(descriptions[n]);
        // A set number without bindings keeps its layout but gets no pool and uses none of the
        // budget.
        if (!sets[n].description.layoutBindings.empty())
            sets[n].Allocate(device, n);
    }
}

// ---- the registry ---------------------------------------------------------

Descriptors::Descriptors()
{
    globalSet.ownerName = "the global set";
}

// Creates the record on first request and names its sets after the pass for error messages; later
// calls with the same type return the existing record unchanged.
Descriptors::PipelineDescriptors& Descriptors::GetPipeline(std::type_index type)
{
    auto [it, inserted] = pipelines.try_emplace(type);
    if (inserted)
        for (SetDescriptors& set : it->second.sets)
            set.ownerName = PassName(type);
    return it->second;
}

std::string PassName(std::type_index type)
{
    int status = 0;
    // The demangled name is allocated with malloc, so it is released with std::free. When
    // demangling fails, the raw type name is used instead.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

Descriptors::~Descriptors()
{
    // The global uniform set gives its index back to the global set, so it
    // must go before the set record it points into.
    globalUniformSet.reset();
}

// Tests everything first and books afterwards, so a throw leaves the reserved counts as they were.
// Each type may occur only once in needed, which PoolSizesFor ensures: two entries of one type
// would each be compared with the same used count and could pass together while exceeding the
// budget.
void Descriptors::ReservePool(const std::vector<vk::DescriptorPoolSize>& needed, uint32_t setCount,
                              const std::string& owner, uint32_t setBudget,
                              const std::vector<vk::DescriptorPoolSize>& typeBudgets)
{
    // The sum is made in 64 bits so it cannot wrap. With 90 sets reserved, 12 wanted and a budget
    // of 100, 102 exceeds 100 and the message reports 10 left. The min keeps that subtraction from
    // wrapping when more is reserved than this call's budget.
    if (static_cast<uint64_t>(setsReserved) + setCount > setBudget)
        throw std::runtime_error(owner + " needs " + std::to_string(setCount) + " descriptor sets, but only " +
                                 std::to_string(setBudget - std::min<uint64_t>(setsReserved, setBudget)) +
                                 " of the budget of " + std::to_string(setBudget) + " are left");
    for (const vk::DescriptorPoolSize& need : needed)
    {
        const auto budget = std::find_if(typeBudgets.begin(), typeBudgets.end(),
                                         [&](const vk::DescriptorPoolSize& size) { return size.type == need.type; });
        // A type without a budget entry has none available, so any need for it throws.
        const uint64_t available = budget == typeBudgets.end() ? 0 : budget->descriptorCount;
        const uint64_t used = descriptorsReserved[static_cast<VkDescriptorType>(need.type)];
        if (used + need.descriptorCount > available)
            throw std::runtime_error(owner + " needs " + std::to_string(need.descriptorCount) +
                                     " descriptors of type " + vk::to_string(need.type) + ", but only " +
                                     std::to_string(available - std::min(used, available)) + " of the budget of " +
                                     std::to_string(available) + " are left");
    }
    setsReserved += setCount;
    for (const vk::DescriptorPoolSize& need : needed)
        descriptorsReserved[static_cast<VkDescriptorType>(need.type)] += need.descriptorCount;
}

// Merges what the passes declared for set 0 into one layout, allocates its sets and attaches the
// global uniform set to them. It does the work only when a pass has declared something since the
// last build, so repeated calls cost little.
void Descriptors::BuildGlobalSet()
{
    // Made before the dirty test, so the object exists even when no pass uses set 0.
    if (!globalUniformSet)
        globalUniformSet = std::make_unique<UniformSet<Descriptors, 0>>();
    if (!dirty)
        return;
    Device& device = *m_owner;

    SetLayoutInfo merged;
    merged.setNumber = 0;
    std::unordered_set<uint32_t> kept;
    // The first declaration of a binding supplies its entry and later ones only add stages:
    // binding 0 from a vertex shader in one pass and a fragment shader in another becomes a single
    // entry visible to both. Type, count and block size already agree, because
    // BuildPipelineDescriptors rejects differences.
    for (const SetLayoutInfo& description : globalDescriptions)
        for (size_t i = 0; i < description.layoutBindings.size(); ++i)
            if (!kept.insert(description.layoutBindings[i].binding).second)
            {
                // Another pass's stages reach the same binding.
                for (vk::DescriptorSetLayoutBinding& binding : merged.layoutBindings)
                    if (binding.binding == description.layoutBindings[i].binding)
                        binding.stageFlags |= description.layoutBindings[i].stageFlags;
            }
            else
            {
                // These four lists run in parallel, so an entry has to be added to all of them
                // together.
                merged.layoutBindings.push_back(description.layoutBindings[i]);
                merged.reflectedBindings.push_back(description.reflectedBindings[i]);
                merged.names.push_back(description.names[i]);
                merged.blockSizes.push_back(description.blockSizes[i]);
            }

    // Allocate reads both the layout and the description, so they are replaced first.
    globalSet.layout.Create(device, merged.layoutBindings);
    globalSet.description = std::move(merged);
    globalSet.Allocate(device, 0);

    UniformSet<Descriptors, 0>& uniformSet = *globalUniformSet;
    uniformSet.Link(&device);
    uniformSet.set = &globalSet;
    uniformSet.bindings.clear();
    for (uint32_t number : {0u, 1u, 2u})
        uniformSet.AddBinding(number);
    // Allocate has just refilled the free list, so the index is taken only now, against the new
    // sets.
    uniformSet.AcquireIndex();

    const uint32_t imageCount = static_cast<uint32_t>(globalSet.descriptorSets.size());
    // The new sets contain no descriptors yet, so each binding is marked for every image, even
    // where its resource has not changed.
    for (auto& [number, entry] : uniformSet.bindings)
        for (uint32_t image = 0; image < imageCount; ++image)
            entry->MarkPending(image, uniformSet.index);

    device.Get().waitIdle();
    dirty = false;
}

// Requires BuildGlobalSet to have run, since the index comes from the global uniform set. The
// pipeline layout passed in must have a compatible layout at set 0; an image index out of range
// throws.
void Descriptors::BindGlobalSet(uint32_t imageIndex, vk::CommandBuffer commandBuffer, vk::PipelineLayout layout) const
{
    commandBuffer.bindDescriptorSets(vk::PipelineBindPoint::eGraphics, layout, 0,
                                     globalSet.descriptorSets.at(imageIndex).at(globalUniformSet->index), {});
}

// The resource exists as soon as a pass declaring it is registered, even before BuildGlobalSet has
// run. If binding 2 was declared as something other than an image, std::get throws
// std::bad_variant_access.
UniformImage& Descriptors::GetGlobalTextureArray()
{
    auto it = globalSet.bindings.find(2);
    if (it == globalSet.bindings.end())
        throw std::runtime_error("The global texture array (set 0, binding 2) does not exist: no shader declared it "
                                 "before the global set was built");
    return std::get<UniformImage>(it->second.uniform);
}

// ---- reflection into the model --------------------------------------------

void MergeShaderReflection(ReflectedPipeline& pipeline, const ShaderReflection& shader, const std::string& shaderName)
{
    // Only the vertex stage reads vertex buffers, so inputs of other stages add no attributes.
    if (shader.stage == VK_SHADER_STAGE_VERTEX_BIT)
    {
        std::vector<ReflectedInput> inputs = shader.inputs;
        // Offsets are summed in location order, whatever order reflection lists the inputs in, so
        // the vertex data must be packed in location order too.
        std::stable_sort(inputs.begin(), inputs.end(),
                         [](const ReflectedInput& a, const ReflectedInput& b) { return a.location < b.location; });
        uint32_t offset = 0;
        uint32_t instanceBinding = 1;
        for (const ReflectedInput& input : inputs)
        {
            const vk::Format format = static_cast<vk::Format>(input.format);
            // An input whose name contains "i_" gets a vertex binding of its own, counted from 1,
            // at offset 0. The others are interleaved in binding 0: inputs of 3 components, then
            // an "i_" one, then 2 components give binding 0 offset 0, binding 1 offset 0 and
            // binding 0 offset 12.
            if (input.name.find("i_") != std::string::npos)
                pipeline.vertexAttributes.emplace_back(input.location, instanceBinding++, format, 0);
            else
            {
                pipeline.vertexAttributes.emplace_back(input.location, 0, format, offset);
                // Counts 4 bytes for each component and assumes no padding between attributes.
                offset += 4 * input.componentCount;
            }
        }
    }

    for (const ReflectedBinding& binding : shader.bindings)
    {
        if (binding.set >= static_cast<uint32_t>(kDescriptorSetCount))
            throw std::runtime_error("Shader \"" + shaderName + "\" declares descriptor set " +
                                     std::to_string(binding.set) + " (\"" + binding.name +
                                     "\"); only sets 0 to 3 exist");
        Descriptors::SetLayoutInfo& description = pipeline.sets[binding.set];
        // A binding used by several stages of one pipeline is listed once. Later shaders only add
        // their stage, so the name, count and block size come from the first shader that declares
        // it.
        auto found =
            std::find_if(description.layoutBindings.begin(), description.layoutBindings.end(),
                         [&](const vk::DescriptorSetLayoutBinding& b) { return b.binding == binding.binding; });
        if (found != description.layoutBindings.end())
        {
            found->stageFlags |= static_cast<vk::ShaderStageFlagBits>(shader.stage);
        }
        else
        {
            description.layoutBindings.emplace_back(binding.binding,
                                                    static_cast<vk::DescriptorType>(binding.descriptorType),
                                                    binding.count, static_cast<vk::ShaderStageFlagBits>(shader.stage));
            description.names.push_back(binding.name);
            // Stored as 0 for other types, since only uniform buffers have a block.
            description.blockSizes.push_back(
                binding.descriptorType == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER ? binding.blockSize : 0);
            description.reflectedBindings.push_back(binding);
        }
        description.setNumber = static_cast<int32_t>(binding.set);
    }
}

// Files are merged in the given order, which decides whose name a shared binding keeps.
ReflectedPipeline ReflectPipelineShaders(const std::vector<std::string>& files)
{
    ReflectedPipeline pipeline;
    for (const std::string& file : files)
    {
        const std::vector<uint8_t> bytes = ReadFileBytes(file);
        MergeShaderReflection(pipeline, ReflectShader(bytes, file), file);
    }
    return pipeline;
}

// Creates the resources behind the bindings first and hands over the layouts last. Existing
// resources are kept, so passes that share set 0 refer to the same buffers, samplers and images.
void BuildPipelineDescriptors(Descriptors& descriptors, std::type_index type,
                              std::array<DescriptorSetLayout, kDescriptorSetCount>& layouts,
                              std::array<Descriptors::SetLayoutInfo, kDescriptorSetCount>& descriptions,
                              std::vector<vk::VertexInputAttributeDescription>& vertexAttributes)
{
    Device& device = *descriptors.GetOwner();
    Descriptors::PipelineDescriptors& record = descriptors.GetPipeline(type);

    for (int n = 0; n < kDescriptorSetCount; ++n)
    {
        const Descriptors::SetLayoutInfo& description = descriptions[n];
        if (n == 0 && !description.layoutBindings.empty())
        {
            // A copy is stored, because record.Create below moves the original description away.
            // The flag makes the next BuildGlobalSet merge it in.
            descriptors.globalDescriptions.push_back(description);
            descriptors.dirty = true;
        }
        // Set 0 resources go to the shared global record, the others to this pass's own.
        auto& target = n == 0 ? descriptors.globalSet.bindings : record.sets[n].bindings;
        for (size_t i = 0; i < description.layoutBindings.size(); ++i)
        {
            const vk::DescriptorSetLayoutBinding& declared = description.layoutBindings[i];
            const uint32_t number = declared.binding;
            if (auto existing = target.find(number); existing != target.end())
            {
                // Only set 0 is shared: one binding number, one declaration.
                const Descriptors::Binding& first = existing->second;
                // Stages are left out of the comparison because BuildGlobalSet combines them. A
                // uniform block of 64 bytes in one pass and 80 in another throws, since a single
                // buffer could not match both.
                if (n == 0 &&
                    (static_cast<vk::DescriptorType>(first.reflection.descriptorType) != declared.descriptorType ||
                     first.count != declared.descriptorCount ||
                     first.reflection.blockSize != description.blockSizes[i]))
                    throw std::runtime_error(
                        "Set 0, binding " + std::to_string(number) + " is declared differently by two passes: " +
                        first.declaredBy + " declares \"" + first.name + "\" as " +
                        DescribeDeclaration(vk::DescriptorSetLayoutBinding(
                                                number,
                                                static_cast<vk::DescriptorType>(first.reflection.descriptorType),
                                                first.count, {}),
                                            first.reflection.blockSize) +
                        ", " + PassName(type) + " declares \"" + description.names[i] + "\" as " +
                        DescribeDeclaration(declared, description.blockSizes[i]));
                // The resource made first stays in use. Sets 1 to 3 also come here when the same
                // pass type is built again, because GetPipeline returns its earlier record.
                continue;
            }
            Descriptors::Binding& entry = target[number];
            entry.reflection = description.reflectedBindings[i];
            entry.name = description.names[i];
            entry.count = declared.descriptorCount;
            entry.declaredBy = PassName(type);
            try
            {
                CreateResource(entry, n, device, entry.declaredBy);
            }
            catch (...)
            {
                // Without this, the half-made entry would be found by a later attempt and skipped
                // as if its resource existed.
                target.erase(number);
                throw;
            }
        }
    }

    // Comes last because it empties the arrays the loop above reads.
    record.Create(device, layouts, descriptions);
    record.vertexAttributes = std::move(vertexAttributes);
}

// Entry point for setting up a pass from its shader files; the type identifies the record that
// receives the result.
void ReflectShaderBindings(Device& device, std::type_index type, const std::vector<std::string>& files)
{
    ReflectedPipeline reflected = ReflectPipelineShaders(files);
    std::array<DescriptorSetLayout, kDescriptorSetCount> layouts;
    // Each set number gets a layout, even one without bindings, so the layouts can be listed by
    // number without gaps. They are created before the descriptions are moved into the record.
    for (int n = 0; n < kDescriptorSetCount; ++n)
        layouts[n].Create(device, reflected.sets[n].layoutBindings);
    BuildPipelineDescriptors(device.GetDescriptors(), type, layouts, reflected.sets, reflected.vertexAttributes);
}
} // namespace hv
