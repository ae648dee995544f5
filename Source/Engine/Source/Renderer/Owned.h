#pragma once
// Ownership of GPU objects.
//
// Every renderer-side object keeps a link to the object that owns the Vulkan
// parent it was created from, and a flag saying whether it currently holds
// something it must release. The links form one chain from any resource up to
// the renderer: resource -> hv::Device -> hv::PhysicalDevice -> hv::Renderer,
// which code climbs instead of reaching for a global.
//
// Rules every wrapper follows:
//   - creation links the owner and sets valid first, then calls Vulkan;
//   - the destructor releases through the owner only while valid;
//   - objects are moved, never copied; a moved-from object releases nothing;
//   - moving into an object that still holds something releases that first.

#include <utility>

namespace hv
{
template <typename Owner> class IOwned
{
  public:
    using OwnerType = Owner;

    IOwned() = default;
    IOwned(const IOwned&) = delete;
    IOwned& operator=(const IOwned&) = delete;
    IOwned(IOwned&& other) noexcept
        : m_owner(std::exchange(other.m_owner, nullptr)), m_valid(std::exchange(other.m_valid, false))
    {
    }
    IOwned& operator=(IOwned&& other) noexcept
    {
        if (this != &other)
        {
            m_owner = std::exchange(other.m_owner, nullptr);
            m_valid = std::exchange(other.m_valid, false);
        }
        return *this;
    }
    virtual ~IOwned()
    {
        m_owner = nullptr;
        m_valid = false;
    }

    // Links to the owner and marks the object as holding something to release.
    void Link(Owner* owner) noexcept
    {
        m_owner = owner;
        m_valid = true;
    }
    Owner* GetOwner() const noexcept { return m_owner; }
    bool IsValid() const noexcept { return m_valid; }
    void SetValid(bool valid) noexcept { m_valid = valid; }
    void SetOwner(Owner* owner) noexcept { m_owner = owner; }

  protected:
    Owner* m_owner = nullptr;
    bool m_valid = false;
};

// Mixin that makes a wrapper usable wherever its Vulkan-Hpp handle is
// expected. Placed after the IOwned part; holds exactly one handle.
template <typename Handle, typename Raw = typename Handle::CType> class IVulkanType : public Handle
{
  public:
    using HandleType = Handle;
    using RawType = Raw;

    IVulkanType() = default;
    IVulkanType(const IVulkanType&) = delete;
    IVulkanType& operator=(const IVulkanType&) = delete;
    IVulkanType(IVulkanType&& other) noexcept : Handle(other.Get()) { other.ResetHandle(); }
    IVulkanType& operator=(IVulkanType&& other) noexcept
    {
        if (this != &other)
        {
            Get() = other.Get();
            other.ResetHandle();
        }
        return *this;
    }

    Handle& Get() noexcept { return *this; }
    const Handle& Get() const noexcept { return *this; }
    Raw GetRaw() const noexcept { return static_cast<Raw>(Get()); }
    // Forgets the handle without releasing it.
    void ResetHandle() noexcept { Get() = nullptr; }
};
} // namespace hv
