// The descriptor model without a GPU: merging reflected shaders into a pass's
// set descriptions, the index lists, and the pending-write rule. Descriptor
// writes go to a stand-in for vkUpdateDescriptorSets in the dispatcher, which
// records what the driver would have been handed.
#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/UniformSet.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{
std::string ShaderPath(const std::string& name)
{
    return std::string(KORVANE_RESOURCE_SHADER_DIR) + "/" + name;
}

// A copy of one VkWriteDescriptorSet, taken because the arrays it points to need only live as long
// as the call.
struct RecordedWrite
{
    VkDescriptorSet set;
    uint32_t binding;
    uint32_t count;
    VkDescriptorType type;
    // Both stay 0 for writes that carry no buffer info.
    VkDeviceSize offset = 0, range = 0;
    // One view per array element; empty for buffer and sampler writes.
    std::vector<VkImageView> views;
};

// Calls are counted apart from writes, so a test can tell one batched call from several and see
// that no call was made.
struct UpdateLog
{
    int calls = 0;
    std::vector<RecordedWrite> writes;
};
// Global because the Vulkan entry point is a plain function pointer with no room for user data.
// SetUp empties it for each test.
UpdateLog g_log;

VKAPI_ATTR void VKAPI_CALL RecordUpdate(VkDevice, uint32_t writeCount, const VkWriteDescriptorSet* writes, uint32_t,
                                        const VkCopyDescriptorSet*)
{
    ++g_log.calls;
    for (uint32_t i = 0; i < writeCount; ++i)
    {
        const VkWriteDescriptorSet& w = writes[i];
        RecordedWrite record{w.dstSet, w.dstBinding, w.descriptorCount, w.descriptorType, 0, 0, {}};
        if (w.pBufferInfo)
        {
            record.offset = w.pBufferInfo->offset;
            record.range = w.pBufferInfo->range;
        }
        // Sampler writes also come with image info, but Vulkan ignores the view in them, so there
        // is nothing meaningful to record.
        if (w.pImageInfo && w.descriptorType != VK_DESCRIPTOR_TYPE_SAMPLER)
            for (uint32_t e = 0; e < w.descriptorCount; ++e)
                record.views.push_back(w.pImageInfo[e].imageView);
        g_log.writes.push_back(record);
    }
}

// Packs image and index into the handle value, so that a recorded write can be traced to its set:
// image 1, index 2 gives 0x11002. The low 12 bits hold the index, which keeps handles distinct for
// indices below 4096.
VkDescriptorSet FakeSet(uint32_t image, uint32_t index)
{
    return reinterpret_cast<VkDescriptorSet>(static_cast<uintptr_t>(0x10000 + image * 0x1000 + index));
}

// The base keeps view 0 from being a null handle, so it can be told from an element with no view.
VkImageView FakeView(uintptr_t n)
{
    return reinterpret_cast<VkImageView>(0x900 + n);
}

class DescriptorTests : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The dispatcher is shared by the whole process, so the real entry point is kept here and
        // put back in TearDown; otherwise later tests would still write into the log.
        m_saved = VULKAN_HPP_DEFAULT_DISPATCHER.vkUpdateDescriptorSets;
        VULKAN_HPP_DEFAULT_DISPATCHER.vkUpdateDescriptorSets = &RecordUpdate;
        g_log = {};
    }
    void TearDown() override { VULKAN_HPP_DEFAULT_DISPATCHER.vkUpdateDescriptorSets = m_saved; }

    // A set record of `perImage` descriptor sets per image over two images,
    // with distinguishable handles.
    hv::Descriptors::SetDescriptors MakeSet(uint32_t perImage)
    {
        hv::Descriptors::SetDescriptors set;
        // Sizes the table to two images of perImage sets each, which the loop below then fills by
        // index.
        set.ResetSets(2, perImage);
        for (uint32_t image = 0; image < 2; ++image)
            for (uint32_t i = 0; i < perImage; ++i)
                set.descriptorSets[image][i] = FakeSet(image, i);
        return set;
    }

    // Makes a binding entry without running reflection. It has no resource until the caller
    // emplaces a UniformBuffer or UniformImage in its uniform field.
    static hv::Descriptors::Binding& AddEntry(hv::Descriptors::SetDescriptors& set, uint32_t number,
                                              VkDescriptorType type, uint32_t count)
    {
        hv::Descriptors::Binding& entry = set.bindings[number];
        entry.reflection.binding = number;
        entry.reflection.descriptorType = type;
        entry.count = count;
        return entry;
    }

    hv::Device m_device; // never created: the descriptor code only names it
    PFN_vkUpdateDescriptorSets m_saved = nullptr;
};

// A binding that both shaders declare must come out once, with both stage bits set; one declared
// by the fragment shader alone keeps only that bit.
TEST_F(DescriptorTests, APassesShadersMergeIntoFourSetDescriptions)
{
    const hv::ReflectedPipeline pass =
        hv::ReflectPipelineShaders({ShaderPath("Reflection/Pass.vert.spv"), ShaderPath("Reflection/Pass.frag.spv")});
    const auto both = vk::ShaderStageFlagBits::eVertex | vk::ShaderStageFlagBits::eFragment;

    struct Expected
    {
        int set;
        uint32_t binding;
        vk::DescriptorType type;
        uint32_t count;
        vk::ShaderStageFlags stages;
        const char* name;
        uint32_t blockSize;
    };
    // Rows must be sorted by set and then binding, since they are matched to the reflected lists
    // by position. Position and binding number can differ: in set 3, binding 2 sits at position 1.
    // The block size is 0 for anything but a uniform buffer.
    const Expected table[] = {
        {0, 0, vk::DescriptorType::eUniformBuffer, 1, both, "u_global", 64},
        {0, 1, vk::DescriptorType::eSampler, 1, both, "u_globalSampler", 0},
        {0, 2, vk::DescriptorType::eSampledImage, 100, both, "u_textures", 0},
        {1, 0, vk::DescriptorType::eUniformBuffer, 1, both, "u_transform", 80},
        {1, 1, vk::DescriptorType::eCombinedImageSampler, 4, vk::ShaderStageFlagBits::eFragment, "u_layers", 0},
        {3, 0, vk::DescriptorType::eUniformBuffer, 1, vk::ShaderStageFlagBits::eFragment, "u_extra", 20},
        {3, 2, vk::DescriptorType::eSampledImage, 6, vk::ShaderStageFlagBits::eFragment, "u_grid", 0},
    };
    // Counts the rows met so far for each set. That count is the position of the next row within
    // its set and, after the loop, the number of bindings the set should have.
    size_t next[4] = {};
    for (const Expected& e : table)
    {
        SCOPED_TRACE(e.name);
        const hv::Descriptors::SetLayoutInfo& info = pass.sets[e.set];
        const size_t i = next[e.set]++;
        // Must stop the test, because the checks below index the lists with i.
        ASSERT_LT(i, info.layoutBindings.size());
        EXPECT_EQ(info.setNumber, e.set);
        EXPECT_EQ(info.layoutBindings[i].binding, e.binding);
        EXPECT_EQ(info.layoutBindings[i].descriptorType, e.type);
        EXPECT_EQ(info.layoutBindings[i].descriptorCount, e.count);
        EXPECT_EQ(info.layoutBindings[i].stageFlags, e.stages);
        EXPECT_EQ(info.names[i], e.name);
        EXPECT_EQ(info.blockSizes[i], e.blockSize);
        EXPECT_EQ(info.reflectedBindings[i].binding, e.binding);
    }
    // Catches reflected bindings that have no row in the table. Set 2 has no rows, so its list
    // must be empty.
    for (int set = 0; set < 4; ++set)
        EXPECT_EQ(pass.sets[set].layoutBindings.size(), next[set]) << "set " << set;
    EXPECT_EQ(pass.sets[2].setNumber, -1) << "no shader declares set 2";

    // Plain inputs pack into binding 0 by location; "i_" anywhere in a name
    // makes an input per-instance, each in a binding of its own.
    struct Attribute
    {
        uint32_t location, binding;
        vk::Format format;
        uint32_t offset;
    };
    // Locations 0, 1 and 4 share binding 0: three floats end at byte 12, two more at 20, where the
    // last float starts. Locations 2 and 3 are per-instance, so they take bindings 1 and 2 at
    // offset 0 and add nothing to the packing.
    const Attribute attributes[] = {
        {0, 0, vk::Format::eR32G32B32Sfloat, 0},    {1, 0, vk::Format::eR32G32Sfloat, 12},
        {2, 1, vk::Format::eR32G32B32A32Sfloat, 0}, {3, 2, vk::Format::eR32G32Sfloat, 0},
        {4, 0, vk::Format::eR32Sfloat, 20},
    };
    ASSERT_EQ(pass.vertexAttributes.size(), std::size(attributes));
    for (size_t i = 0; i < std::size(attributes); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(pass.vertexAttributes[i].location, attributes[i].location);
        EXPECT_EQ(pass.vertexAttributes[i].binding, attributes[i].binding);
        EXPECT_EQ(pass.vertexAttributes[i].format, attributes[i].format);
        EXPECT_EQ(pass.vertexAttributes[i].offset, attributes[i].offset);
    }
}

TEST_F(DescriptorTests, ASetNumberAboveThreeIsRejected)
{
    const std::string path = ShaderPath("Reflection/SetFour.frag.spv");
    // Caught by hand rather than with EXPECT_THROW, because the message has to name both the
    // shader file and the set number.
    try
    {
        hv::ReflectPipelineShaders({path});
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        const std::string what = error.what();
        EXPECT_NE(what.find(path), std::string::npos) << what;
        EXPECT_NE(what.find("set 4"), std::string::npos) << what;
    }
}

// Empty types that serve as keys for a pass's sets; their names must turn up in the error
// messages.
struct ProbePass
{
};
struct OtherProbePass
{
};

// One set description holding a single binding.
hv::Descriptors::SetLayoutInfo OneBinding(int set, vk::DescriptorType type, uint32_t count, uint32_t blockSize,
                                          const std::string& name)
{
    // Layout bindings, reflected bindings, names and block sizes are parallel lists, so each gets
    // exactly one entry here.
    hv::Descriptors::SetLayoutInfo info;
    info.setNumber = set;
    info.layoutBindings.emplace_back(0, type, count, vk::ShaderStageFlagBits::eFragment);
    info.reflectedBindings.push_back(
        {static_cast<uint32_t>(set), 0, static_cast<VkDescriptorType>(type), name, count, blockSize});
    info.names.push_back(name);
    info.blockSizes.push_back(blockSize);
    return info;
}

TEST_F(DescriptorTests, KindsThePassesCannotFillAreRefusedNamingThePassAndTheBinding)
{
    struct Case
    {
        vk::DescriptorType type;
        uint32_t count;
        const char* expected;
    };
    // Uniform buffers and samplers are refused as arrays, so those cases use a count of 2. The
    // storage and texel buffer kinds are refused even as a single descriptor.
    for (const Case c : {Case{vk::DescriptorType::eUniformBuffer, 2, "array of 2 uniform buffers"},
                         Case{vk::DescriptorType::eSampler, 2, "array of 2 samplers"},
                         Case{vk::DescriptorType::eStorageBuffer, 1, "StorageBuffer"},
                         Case{vk::DescriptorType::eStorageImage, 1, "StorageImage"},
                         Case{vk::DescriptorType::eUniformTexelBuffer, 1, "UniformTexelBuffer"}})
    {
        SCOPED_TRACE(c.expected);
        hv::Descriptors descriptors;
        descriptors.Link(&m_device);
        std::array<hv::DescriptorSetLayout, 4> layouts;
        std::array<hv::Descriptors::SetLayoutInfo, 4> infos;
        // Only set 1 is described; the other three keep their defaults, as for sets no shader
        // declares.
        infos[1] = OneBinding(1, c.type, c.count, 16, "u_probe");
        std::vector<vk::VertexInputAttributeDescription> attributes;
        try
        {
            hv::BuildPipelineDescriptors<ProbePass>(descriptors, layouts, infos, attributes);
            // Records the failure without returning, so the remaining kinds are still tried.
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& error)
        {
            const std::string what = error.what();
            EXPECT_NE(what.find("ProbePass"), std::string::npos) << what;
            EXPECT_NE(what.find("\"u_probe\" (set 1, binding 0)"), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
        // Checked after the throw: the binding must be refused before an entry for it is stored in
        // the pass's set.
        EXPECT_TRUE(descriptors.GetSet<ProbePass>(1).bindings.empty()) << "no half-made entry is left";
    }
}

TEST_F(DescriptorTests, TwoPassesDeclaringOneGlobalBindingDifferentlyIsAnErrorNamingBoth)
{
    hv::Descriptors descriptors;
    descriptors.Link(&m_device);
    // The first pass's entry, as its build left it.
    hv::Descriptors::Binding& first = AddEntry(descriptors.globalSet, 0, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 4);
    first.name = "u_images";
    // No build of the first pass runs in this test, so its name is put in by hand for the error
    // message to quote.
    first.declaredBy = "ProbePass";

    std::array<hv::DescriptorSetLayout, 4> layouts;
    std::array<hv::Descriptors::SetLayoutInfo, 4> infos;
    // Clashes with the entry above at set 0, binding 0: one uniform buffer against four sampled
    // images. All passes share the global set, so one binding cannot be both.
    infos[0] = OneBinding(0, vk::DescriptorType::eUniformBuffer, 1, 64, "u_global");
    std::vector<vk::VertexInputAttributeDescription> attributes;
    try
    {
        hv::BuildPipelineDescriptors<OtherProbePass>(descriptors, layouts, infos, attributes);
        ADD_FAILURE() << "accepted";
    }
    catch (const std::runtime_error& error)
    {
        const std::string what = error.what();
        for (const char* part : {"Set 0, binding 0", "ProbePass", "OtherProbePass", "u_images", "u_global"})
            EXPECT_NE(what.find(part), std::string::npos) << part << " in: " << what;
    }
    EXPECT_EQ(descriptors.globalSet.bindings.at(0).declaredBy, "ProbePass") << "the first declaration stays";
}

TEST_F(DescriptorTests, APoolHoldsExactlyWhatTheBindingsDeclare)
{
    const std::vector<vk::DescriptorSetLayoutBinding> bindings = {
        {0, vk::DescriptorType::eUniformBuffer, 1, vk::ShaderStageFlagBits::eFragment},
        {1, vk::DescriptorType::eSampledImage, 8, vk::ShaderStageFlagBits::eFragment},
        {2, vk::DescriptorType::eUniformBuffer, 1, vk::ShaderStageFlagBits::eVertex}};
    // Counts are multiplied by the 3 * 128 = 384 sets, and bindings of one type are added up: the
    // two uniform buffers share one entry of 768, and the eight images need 3072.
    const std::vector<vk::DescriptorPoolSize> sizes = hv::PoolSizesFor(bindings, 3 * 128);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], vk::DescriptorPoolSize(vk::DescriptorType::eUniformBuffer, 2 * 384));
    EXPECT_EQ(sizes[1], vk::DescriptorPoolSize(vk::DescriptorType::eSampledImage, 8 * 384));
    EXPECT_TRUE(hv::PoolSizesFor({}, 3).empty());
}

TEST_F(DescriptorTests, RunningPastTheDescriptorBudgetNamesThePass)
{
    hv::Descriptors descriptors;
    // Passed in by the test, so the limits do not depend on a real device.
    const std::vector<vk::DescriptorPoolSize> budget = {{vk::DescriptorType::eUniformBuffer, 100},
                                                        {vk::DescriptorType::eSampledImage, 1000}};
    const std::vector<vk::DescriptorSetLayoutBinding> bindings = {
        {0, vk::DescriptorType::eUniformBuffer, 1, vk::ShaderStageFlagBits::eFragment},
        {1, vk::DescriptorType::eSampledImage, 8, vk::ShaderStageFlagBits::eFragment}};

    descriptors.ReservePool(hv::PoolSizesFor(bindings, 60), 60, "FirstPass", 1000, budget); // 60 buffers, 480 images
    struct Case
    {
        uint32_t sets;
        uint32_t setBudget;
        const char* expected;
    };
    // Each case breaks one limit only. With 50 more sets, buffers reach 110 of 100 while images
    // stay at 880 of 1000. With 10 more, buffers and images fit, but the sets reach 70 of 65.
    for (const Case c : {Case{50, 1000, "UniformBuffer"}, Case{10, 65, "descriptor sets"}})
    {
        try
        {
            descriptors.ReservePool(hv::PoolSizesFor(bindings, c.sets), c.sets, "SecondPass", c.setBudget, budget);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_NE(std::string(error.what()).find("SecondPass"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(descriptors.setsReserved, 60u) << "a refused reservation books nothing";
    // Lands exactly on the limit, 60 + 40 = 100 buffers, which is still allowed. It would be
    // refused if either failed attempt had booked anything.
    descriptors.ReservePool(hv::PoolSizesFor(bindings, 40), 40, "SecondPass", 1000, budget);
    EXPECT_EQ(descriptors.descriptorsReserved[VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER], 100u);
    // A type that has no budget at all.
    EXPECT_THROW(descriptors.ReservePool({{vk::DescriptorType::eSampler, 1}}, 1, "ThirdPass", 1000, budget),
                 std::runtime_error);
}

TEST_F(DescriptorTests, MoreUniformSetsThanDescriptorSetsNamesThePass)
{
    hv::Descriptors descriptors;
    // Fetched by pass type rather than built with MakeSet, because the error must carry the name
    // of the pass the set belongs to.
    hv::Descriptors::SetDescriptors& set = descriptors.GetSet<ProbePass>(1);
    // Two images with one set each still give a single index, since an index stands for the same
    // position in every image.
    set.ResetSets(2, 1);
    EXPECT_EQ(set.AcquireIndex(), 0u);
    try
    {
        set.AcquireIndex();
        ADD_FAILURE() << "a second index of a set with one descriptor set per image";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("ProbePass"), std::string::npos) << error.what();
    }
}

TEST_F(DescriptorTests, IndicesAreHandedOutInOrderAndReturnedLastInFirstOut)
{
    // Set 3 gets 8192 descriptor sets per image, and every one of them has an index to hand out.
    hv::Descriptors::SetDescriptors set = MakeSet(hv::DescriptorSetsPerImage(3));
    EXPECT_EQ(set.descriptorSets[0].size(), 8192u);
    EXPECT_EQ(set.AcquireIndex(), 0u);
    EXPECT_EQ(set.AcquireIndex(), 1u);
    EXPECT_EQ(set.AcquireIndex(), 2u);
    set.ReleaseIndex(1);
    EXPECT_EQ(set.AcquireIndex(), 1u);
    // The free list works as a stack: after 2 and then 0 are returned, 0 comes out first, then 2,
    // and only then the untouched 3.
    set.ReleaseIndex(2);
    set.ReleaseIndex(0);
    EXPECT_EQ(set.AcquireIndex(), 0u);
    EXPECT_EQ(set.AcquireIndex(), 2u);
    EXPECT_EQ(set.AcquireIndex(), 3u);
}

TEST_F(DescriptorTests, RunningOutOfIndicesIsAClearError)
{
    hv::Descriptors::SetDescriptors set = MakeSet(hv::DescriptorSetsPerImage(2));
    // MakeSet gives the record no set number, and the error message is expected to quote it.
    set.description.setNumber = 2;
    // Set 2 holds 128 indices per image, so this loop takes 0 to 127 and leaves none.
    for (uint32_t i = 0; i < 128; ++i)
        EXPECT_EQ(set.AcquireIndex(), i);
    try
    {
        set.AcquireIndex();
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("set 2"), std::string::npos) << error.what();
    }
    // The failed request must leave the list usable: 77 is now the only free index, so it has to
    // come back.
    set.ReleaseIndex(77);
    EXPECT_EQ(set.AcquireIndex(), 77u);
}

struct TestPass
{
};

TEST_F(DescriptorTests, AUniformSetGivesItsIndexBackOnceWhenItGoes)
{
    hv::Descriptors::SetDescriptors set = MakeSet(8);
    {
        hv::UniformSet<TestPass, 3> first;
        first.Link(&m_device);
        first.set = &set;
        first.AcquireIndex();
        // Held by pointer so that it can be destroyed while the first set is still alive and
        // holding index 0.
        auto second = std::make_unique<hv::UniformSet<TestPass, 3>>();
        second->Link(&m_device);
        second->set = &set;
        second->AcquireIndex();
        EXPECT_EQ(first.index, 0u);
        EXPECT_EQ(second->index, 1u);
        second->ReleaseIndex();
        second.reset(); // a released set does not give its index back twice
        // Of the 8 indices, two were taken and one came back, which leaves 7. Returning it again
        // in the destructor would make 8.
        EXPECT_EQ(set.freeIndices.size(), 7u);
        EXPECT_EQ(set.freeIndices.back(), 1u);
    }
    // The first set never released its index by hand, so its destructor did it at the end of the
    // block. That index 0 was returned last and is therefore handed out next.
    EXPECT_EQ(set.freeIndices.size(), 8u);
    EXPECT_EQ(set.AcquireIndex(), 0u);
}

TEST_F(DescriptorTests, WriteAllWritesExactlyThePendingDescriptorsOnce)
{
    hv::Descriptors::SetDescriptors set = MakeSet(4);
    auto& buffer = AddEntry(set, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1).uniform.emplace<hv::UniformBuffer>();
    // Four elements of 80 bytes for two images, at an alignment of 256.
    buffer.Layout(80, 4, 2, 256);
    buffer.buffers.resize(2); // descriptor infos only; no memory behind them here
    auto& images = AddEntry(set, 1, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 3).uniform.emplace<hv::UniformImage>();
    // An array of three slots for two images. It is a single binding, so each descriptor set needs
    // one write for it, not three.
    images.Create(3, 2, m_device);
    AddEntry(set, 5, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1); // no resource: never written

    // Every buffer element starts pending; the image array is clean until a slot changes.
    EXPECT_EQ(set.CountPendingWrites(), 8u);
    EXPECT_EQ(images.TakeSlot(vk::DescriptorImageInfo({}, FakeView(0), vk::ImageLayout::eShaderReadOnlyOptimal)), 0u);
    // Taking a slot makes the array dirty for both images. That adds one write for each of the 4 *
    // 2 descriptor sets to the 8 buffer writes still waiting, giving 16.
    const uint32_t pending = set.CountPendingWrites();
    EXPECT_EQ(pending, 16u);

    set.WriteAll(m_device);
    // All pending writes go to the driver in one batch.
    ASSERT_EQ(g_log.calls, 1);
    ASSERT_EQ(g_log.writes.size(), pending);
    EXPECT_EQ(set.CountPendingWrites(), 0u);
    for (const RecordedWrite& w : g_log.writes)
    {
        // Told apart by type, so the test does not depend on the order of the writes.
        if (w.type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER)
        {
            // Each descriptor set index i owns element i: 80 bytes round up to 256.
            const uint32_t index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w.set) & 0xFFF);
            EXPECT_EQ(w.offset, index * 256u);
            // The range covers the whole aligned element, not just the 80 bytes of the block.
            EXPECT_EQ(w.range, 256u);
            EXPECT_EQ(w.count, 1u);
        }
        else
        {
            // Elements nobody holds show slot 0.
            EXPECT_EQ(w.type, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
            EXPECT_EQ(w.views, (std::vector<VkImageView>{FakeView(0), FakeView(0), FakeView(0)}));
        }
    }

    set.WriteAll(m_device);
    EXPECT_EQ(g_log.calls, 1) << "nothing pending, nothing written";

    g_log = {};
    // Marks one element of one image, here image 1, element 2. Only that set's buffer binding is
    // written again, at offset 2 * 256 = 512.
    buffer.SetPending(1, 2);
    EXPECT_EQ(set.CountPendingWrites(), 1u);
    set.WriteAll(m_device);
    ASSERT_EQ(g_log.writes.size(), 1u);
    EXPECT_EQ(g_log.writes[0].set, FakeSet(1, 2));
    EXPECT_EQ(g_log.writes[0].binding, 0u);
    EXPECT_EQ(g_log.writes[0].offset, 512u);
}

TEST_F(DescriptorTests, TextureSlotsAreReusedMostRecentFirstAndShowSlotZeroWhenFree)
{
    hv::UniformImage images;
    images.Create(4, 2, m_device);
    auto info = [](uintptr_t n)
    { return vk::DescriptorImageInfo({}, FakeView(n), vk::ImageLayout::eShaderReadOnlyOptimal); };
    // The first slot taken doubles as the fallback: elements without an image of their own show
    // its view.
    EXPECT_EQ(images.TakeSlot(info(0)), 0u);
    EXPECT_EQ(images.TakeSlot(info(1)), 1u);
    EXPECT_EQ(images.TakeSlot(info(2)), 2u);
    EXPECT_EQ(images.highestSlot, 2);
    // Nothing is written in this test, so the flags left by TakeSlot are cleared by hand.
    // Otherwise the check after ReturnSlot would pass whether or not it marks the images.
    images.ClearDirty(0);
    images.ClearDirty(1);

    images.ReturnSlot(1);
    // A freed slot must stop naming its old view, because shaders can still reach the whole array
    // and the image behind that view may be gone.
    EXPECT_EQ(static_cast<VkImageView>(images.imageInfos[1].imageView), FakeView(0));
    EXPECT_TRUE(images.IsDirty(0) && images.IsDirty(1)) << "every image's descriptors are rewritten";
    // The returned slot 1 goes out before slot 3, which was never used. After that all four are
    // held and the next request throws.
    EXPECT_EQ(images.TakeSlot(info(7)), 1u);
    EXPECT_EQ(images.TakeSlot(info(8)), 3u);
    try
    {
        images.TakeSlot(info(9));
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("no free slot"), std::string::npos) << error.what();
    }
}

TEST_F(DescriptorTests, AnImageArrayWritesEveryElementAndTheUnusedOnesNameTheFirstImage)
{
    hv::UniformImage images;
    images.Create(8, 2, m_device);
    images.TakeSlot(vk::DescriptorImageInfo({}, FakeView(0), vk::ImageLayout::eShaderReadOnlyOptimal));
    images.TakeSlot(vk::DescriptorImageInfo({}, FakeView(1), vk::ImageLayout::eShaderReadOnlyOptimal));
    vk::WriteDescriptorSet write;
    images.WriteDescriptor(write);
    // Covers the full array although only two slots are taken, so no element is left without a
    // valid view.
    ASSERT_EQ(write.descriptorCount, 8u);
    EXPECT_EQ(static_cast<VkImageView>(write.pImageInfo[1].imageView), FakeView(1));
    for (uint32_t i = 2; i < 8; ++i)
        EXPECT_EQ(static_cast<VkImageView>(write.pImageInfo[i].imageView), FakeView(0)) << "element " << i;
}

TEST_F(DescriptorTests, UniformBufferElementsAreAlignedToTheDevice)
{
    struct Case
    {
        uint32_t blockSize;
        vk::DeviceSize alignment, stride;
    };
    // Sizes round up to the next multiple of the alignment: 300 at 256 becomes 512, and 64 at 64
    // stays as it is. An alignment of 1 or 0 leaves the size unchanged, so 0 must not reach a
    // division.
    for (const Case& c : {Case{80, 256, 256}, Case{300, 256, 512}, Case{64, 64, 64}, Case{20, 1, 20}, Case{20, 0, 20}})
        EXPECT_EQ(hv::UniformBuffer::AlignedStride(c.blockSize, c.alignment), c.stride)
            << c.blockSize << " bytes at " << c.alignment;

    hv::UniformBuffer set1;
    set1.Layout(80, hv::DescriptorSetsPerImage(1), 3, 256);
    // The single descriptor set that set 1 has per image does not get an element of its own,
    // unlike those of set 3 below.
    EXPECT_FALSE(set1.perElement);
    hv::UniformBuffer set3;
    set3.Layout(80, hv::DescriptorSetsPerImage(3), 3, 256);
    EXPECT_TRUE(set3.perElement);
    // One list per image, with a flag for each element. The last flag of the last image is checked
    // because every element must start out pending.
    EXPECT_EQ(set3.pending.size(), 3u);
    EXPECT_EQ(set3.pending[2].size(), 8192u);
    EXPECT_TRUE(set3.IsPending(2, 8191));
}
} // namespace
