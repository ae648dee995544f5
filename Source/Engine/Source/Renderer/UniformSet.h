#pragma once
// One object's view of descriptor set N of a pipeline type: the descriptor-set
// index it holds (and with it element `index` of every uniform buffer of the
// set) and the bindings it writes. hv::UniformSet<hv::Descriptors, 0> is the
// global uniform set over the global set.
//
// Made as: Create(device) (owner link, the set record), AddBinding for each
// binding number it writes, AcquireIndex. The destructor gives the index back.

#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/Device.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace hv
{
template <typename Pipeline, int Set> class UniformSet : public IOwned<Device>
{
    static_assert(Set >= 0 && Set < kDescriptorSetCount, "descriptor sets are numbered 0 to 3");
    static_assert(Set != 0 || std::is_same_v<Pipeline, Descriptors>,
                  "set 0 is the global set; only hv::Descriptors holds a uniform set over it");

  public:
    UniformSet() = default;
    UniformSet(const UniformSet&) = delete;
    UniformSet& operator=(const UniformSet&) = delete;
    ~UniformSet() override
    {
        if (m_valid)
            ReleaseIndex();
        bindings.clear();
    }

    // Owner link and the set record of set N of the pipeline type.
    void Create(Device& device)
    {
        Link(&device);
        set = &Record(device.GetDescriptors());
    }

    void AddBinding(uint32_t number)
    {
        auto [it, inserted] = set->bindings.try_emplace(number);
        if (inserted)
        {
            it->second.reflection.binding = number;
            it->second.reflection.descriptorType = kUndeclaredDescriptorType;
        }
        bindings.emplace_back(number, &it->second);
    }

    void AcquireIndex()
    {
        ReleaseIndex();
        index = set->AcquireIndex();
        m_holdsIndex = true;
    }

    // While valid and holding one, the index goes back to the set's free list.
    void ReleaseIndex()
    {
        if (m_valid && m_holdsIndex && set)
            set->ReleaseIndex(index);
        m_holdsIndex = false;
    }

    bool HoldsIndex() const { return m_holdsIndex; }

    // The first binding reference with that number; throws std::out_of_range when absent.
    Descriptors::Binding& FindBinding(uint32_t number) const
    {
        for (const auto& [bindingNumber, binding] : bindings)
            if (bindingNumber == number)
                return *binding;
        throw std::out_of_range("Uniform set of set " + std::to_string(Set) + " has no binding " +
                                std::to_string(number));
    }

    // Writes the values of a uniform-buffer binding for the acquired image at
    // this set's index (through the mapped staging memory; no descriptor).
    void WriteBuffer(uint32_t number, const void* data, size_t size)
    {
        std::get<UniformBuffer>(FindBinding(number).uniform).Write(m_owner->GetImageIndex(), index, data, size);
    }

    // Writes this set's pending descriptors of the acquired image in one call.
    void WritePending()
    {
        const uint32_t image = m_owner->GetImageIndex();
        std::vector<vk::WriteDescriptorSet>& writes = m_writes;
        writes.clear();
        for (const auto& [number, binding] : bindings)
        {
            if (!binding->IsPending(image, index))
                continue;
            writes.push_back(binding->MakeWrite(set->descriptorSets.at(image).at(index), image, index));
            binding->ClearPending(image, index);
        }
        if (!writes.empty())
            m_owner->Get().updateDescriptorSets(writes, {});
    }

    uint32_t index = 0;
    std::vector<std::pair<uint32_t, Descriptors::Binding*>> bindings;
    Descriptors::SetDescriptors* set = nullptr;

  private:
    static Descriptors::SetDescriptors& Record(Descriptors& descriptors)
    {
        if constexpr (std::is_same_v<Pipeline, Descriptors> && Set == 0)
            return descriptors.globalSet;
        else
            return descriptors.GetSet<Pipeline>(Set);
    }

    bool m_holdsIndex = false;
    // Kept between calls: sets whose images are rebound every frame (the post
    // effects' sources) write each frame without allocating.
    std::vector<vk::WriteDescriptorSet> m_writes;
};
} // namespace hv
