// The chain of submit records one frame is made of, checked on stand-in
// handles (no device needed: the list only points at them).

#include "Engine/Source/Renderer/Renderer.h"

#include <gtest/gtest.h>

namespace
{
using Submission = hv::Renderer::ContextSubmission;

template <typename Handle> Handle Fake(uint64_t value)
{
    // The number becomes the handle's C type by a cast; such a handle can be compared but must
    // never reach a Vulkan call.
    return Handle(reinterpret_cast<typename Handle::CType>(value));
}

// Holds the handles that the submit records point at, so it must outlive every list built from it,
// and its vectors must not grow. It has room for two contexts, 0 and 1.
struct Frame
{
    vk::Semaphore imageAvailable = Fake<vk::Semaphore>(0x10);
    vk::Semaphore renderFinished = Fake<vk::Semaphore>(0x20);
    vk::CommandBuffer frameCommands = Fake<vk::CommandBuffer>(0x30);
    std::vector<vk::Semaphore> starts{Fake<vk::Semaphore>(0x41), Fake<vk::Semaphore>(0x42)};
    std::vector<vk::Semaphore> ends{Fake<vk::Semaphore>(0x51), Fake<vk::Semaphore>(0x52)};
    std::vector<vk::CommandBuffer> contextCommands{Fake<vk::CommandBuffer>(0x61), Fake<vk::CommandBuffer>(0x62)};
    vk::PipelineStageFlags stage = vk::PipelineStageFlagBits::eColorAttachmentOutput;

    // Context i records `count` submit records, the first waiting on its start,
    // the last signalling its end.
    Submission Context(size_t i, size_t count)
    {
        // count must be at least 1, as front and back need a record. With a count of 1 the same
        // record both waits and signals; with 3 the middle one has no semaphores.
        Submission s{&starts[i], &ends[i], std::vector<vk::SubmitInfo>(count)};
        for (vk::SubmitInfo& record : s.records)
        {
            record.commandBufferCount = 1;
            record.pCommandBuffers = &contextCommands[i];
        }
        s.records.front().waitSemaphoreCount = 1;
        s.records.front().pWaitSemaphores = &starts[i];
        s.records.front().pWaitDstStageMask = &stage;
        s.records.back().signalSemaphoreCount = 1;
        s.records.back().pSignalSemaphores = &ends[i];
        return s;
    }

    std::vector<vk::SubmitInfo> Build(const std::vector<Submission>& contexts)
    {
        return hv::Renderer::BuildSubmitList(imageAvailable, renderFinished, frameCommands, contexts);
    }
};

// Compares the handles pointed at, not the pointers. A null commands stands for a record that runs
// nothing and only passes one semaphore on to the next.
void ExpectRecord(const vk::SubmitInfo& record, vk::Semaphore waits, const vk::CommandBuffer* commands,
                  vk::Semaphore signals)
{
    ASSERT_EQ(record.waitSemaphoreCount, 1u);
    EXPECT_EQ(record.pWaitSemaphores[0], waits);
    EXPECT_EQ(record.pWaitDstStageMask[0], vk::PipelineStageFlagBits::eColorAttachmentOutput);
    if (commands)
    {
        ASSERT_EQ(record.commandBufferCount, 1u);
        EXPECT_EQ(record.pCommandBuffers[0], *commands);
    }
    else
    {
        EXPECT_EQ(record.commandBufferCount, 0u);
    }
    ASSERT_EQ(record.signalSemaphoreCount, 1u);
    EXPECT_EQ(record.pSignalSemaphores[0], signals);
}

TEST(FrameSubmitList, WithoutContextsOneRecordRunsTheFrameCommands)
{
    Frame f;
    std::vector<vk::SubmitInfo> list = f.Build({});
    ASSERT_EQ(list.size(), 1u);
    ExpectRecord(list[0], f.imageAvailable, &f.frameCommands, f.renderFinished);
}

TEST(FrameSubmitList, OneContextWithKRecordsGivesKPlusTwo)
{
    Frame f;
    std::vector<vk::SubmitInfo> list = f.Build({f.Context(0, 3)});
    // One record with the frame commands, the context's three, and a closing one that turns the
    // context's end semaphore into renderFinished: 1 + 3 + 1 = 5.
    ASSERT_EQ(list.size(), 5u);
    ExpectRecord(list[0], f.imageAvailable, &f.frameCommands, f.starts[0]);
    EXPECT_EQ(list[1].pWaitSemaphores[0], f.starts[0]);
    EXPECT_EQ(list[3].pSignalSemaphores[0], f.ends[0]);
    ExpectRecord(list[4], f.ends[0], nullptr, f.renderFinished);
}

TEST(FrameSubmitList, ContextsAreChainedInListOrder)
{
    Frame f;
    std::vector<vk::SubmitInfo> list = f.Build({f.Context(0, 1), f.Context(1, 2)});
    // Three context records and three of the renderer's own: the opening one, the link at index 2
    // from the first context's end to the second's start, and the closing one.
    ASSERT_EQ(list.size(), 6u);
    ExpectRecord(list[0], f.imageAvailable, &f.frameCommands, f.starts[0]);
    EXPECT_EQ(list[1].pCommandBuffers[0], f.contextCommands[0]);
    ExpectRecord(list[2], f.ends[0], nullptr, f.starts[1]);
    EXPECT_EQ(list[3].pWaitSemaphores[0], f.starts[1]);
    EXPECT_EQ(list[4].pSignalSemaphores[0], f.ends[1]);
    ExpectRecord(list[5], f.ends[1], nullptr, f.renderFinished);
}
} // namespace

namespace
{
// Compares pointers, not the handles behind them, so both lists have to be built from the same
// Frame.
bool SameRecord(const vk::SubmitInfo& a, const vk::SubmitInfo& b)
{
    return a.waitSemaphoreCount == b.waitSemaphoreCount && a.pWaitSemaphores == b.pWaitSemaphores &&
           a.commandBufferCount == b.commandBufferCount && a.pCommandBuffers == b.pCommandBuffers &&
           a.signalSemaphoreCount == b.signalSemaphoreCount && a.pSignalSemaphores == b.pSignalSemaphores;
}
} // namespace

TEST(SubmitListTest, AKeptListIsRefilledWithTheSameChainInItsOwnStorage)
{
    Frame frame;
    const std::vector<Submission> contexts{frame.Context(0, 2), frame.Context(1, 1)};
    const std::vector<vk::SubmitInfo> fresh = frame.Build(contexts);

    // The chain needs 2 + 1 context records and three of the renderer's own, six in all, so twelve
    // leave room to refill without a new allocation, and six old entries that must go.
    std::vector<vk::SubmitInfo> kept(12); // a longer list from an earlier frame
    const vk::SubmitInfo* storage = kept.data();
    hv::Renderer::BuildSubmitList(frame.imageAvailable, frame.renderFinished, frame.frameCommands, contexts, kept);
    ASSERT_EQ(kept.size(), fresh.size());
    // An unchanged address shows that no reallocation took place.
    EXPECT_EQ(kept.data(), storage);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_TRUE(SameRecord(kept[i], fresh[i])) << "record " << i;
}
