/*
 * Works by swapping function pointers in the global component registry. Each wrapper notes the
 * call and forwards to the saved original; as the hooks carry no context argument, the wrappers
 * find their recorder through a static pointer. So only one recorder of a given type list may
 * exist at a time, and recorders that share a component type must end in reverse order of
 * creation.
 */
#pragma once
// Records every call the store makes to the move and destroy hooks of the
// listed component types, with a short tag of the component involved (a
// CName's text, an entity's index, a transform's x), then forwards to the real
// hook. The registry is restored when the recorder goes away.

#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/ComponentRegistry.h"
#include "Engine/Source/ECS/Entity.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ECSTest
{
struct HookCall
{
    enum class Kind
    {
        Move,
        Destroy
    };
    Kind kind;
    uint64_t id;
    std::string tag;

    // Lets a test compare the whole call list, order included, with an expected vector.
    friend bool operator==(const HookCall&, const HookCall&) = default;
};

// A component type needs an overload of Tag before it can be recorded.
inline std::string Tag(const CName& name)
{
    return name.name;
}
inline std::string Tag(const X::Entity& entity)
{
    return std::to_string(entity.index);
}
inline std::string Tag(const CTransform& transform)
{
    // The cast drops the fraction, so x values of 7.2 and 7.9 would both be tagged "7".
    return std::to_string(static_cast<int>(transform.GetPosition().x));
}

template <typename... T> class HookRecorder
{
  public:
    HookRecorder()
    {
        // Set before the wrappers go in, and cleared in the destructor after they are out, so no
        // installed wrapper ever meets a null pointer.
        s_current = this;
        (Install<T>(), ...);
    }
    ~HookRecorder()
    {
        (Restore<T>(), ...);
        s_current = nullptr;
    }
    // A copy would restore the registry a second time, while the static pointer would still refer
    // to the first recorder.
    HookRecorder(const HookRecorder&) = delete;
    HookRecorder& operator=(const HookRecorder&) = delete;

    std::vector<HookCall> calls;

    size_t Count(HookCall::Kind kind, uint64_t id) const
    {
        return std::count_if(calls.begin(), calls.end(),
                             [&](const HookCall& call) { return call.kind == kind && call.id == id; });
    }

  private:
    // One saved record per component type, kept in a function-local static so that the static
    // wrappers can reach it.
    template <typename U> static X::Internal::ComponentTypeInfo& Original()
    {
        static X::Internal::ComponentTypeInfo original;
        return original;
    }

    template <typename U> static void Move(void* source, void* destination)
    {
        constexpr uint64_t id = X::Internal::ComponentId<U>;
        // The tag has to be read before forwarding, because the real hook ends the source object.
        s_current->calls.push_back({HookCall::Kind::Move, id, Tag(*static_cast<const U*>(source))});
        Original<U>().move(source, destination);
    }

    template <typename U> static void Destroy(void* component)
    {
        constexpr uint64_t id = X::Internal::ComponentId<U>;
        s_current->calls.push_back({HookCall::Kind::Destroy, id, Tag(*static_cast<const U*>(component))});
        Original<U>().destroy(component);
    }

    template <typename U> static void Install()
    {
        // Id 0 is X::Entity, whose record is complete from the start. Other types are filled in on
        // demand, so without this call the saved record might still lack its hooks.
        if constexpr (X::Internal::ComponentId<U> != 0)
            X::Internal::EnsureComponentType<U>();
        X::Internal::ComponentTypeInfo& record = X::Internal::GetComponentTypes()[X::Internal::ComponentId<U>];
        // Saved before the pointers are replaced; the other way round, each wrapper would forward
        // to itself without end.
        Original<U>() = record;
        record.move = &Move<U>;
        record.destroy = &Destroy<U>;
    }

    template <typename U> static void Restore()
    {
        X::Internal::GetComponentTypes()[X::Internal::ComponentId<U>] = Original<U>();
    }

    static inline HookRecorder* s_current = nullptr;
};
} // namespace ECSTest
