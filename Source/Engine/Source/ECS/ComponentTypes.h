#pragma once
// The component types of the program, in id order. A type's id is its place in
// this list and nothing else: no static initialiser, link order or first use
// can change it, and every signature has one word per entry, so the list is
// registered in full from the start.
//
// Only names are needed here. Each type's size and its move and destroy hooks
// are taken from the complete type where a component of it is first added
// (ComponentRegistry.h), so this module does not depend on the subsystems that
// define the types. A new component type is appended at the end; reordering
// changes every stored signature hash.

#include <cstdint>
#include <type_traits>

namespace X
{
struct Entity;
}

struct CTransform;
struct CUniformsForward;
struct AABBCollider;
struct CName;
struct CHierarchy;
struct CRender;
struct CPlayer;
struct CAnimation;
struct CPhysics;
struct CShuriken;
struct OBBCollider;
struct CSword;
struct CUIContext;
struct CUICollider;
struct CUISelectable;
struct CCamera;
struct CHealth;
struct CTextureRender;
struct CParticleEmitter;
struct CTextBox;
struct CParticlePhysics;
struct CSerializedData;
struct CGravity;
struct AudioEmitter;
struct CBall;
struct CLight;
struct CRenderDebug;
struct CUniformsDebug;
struct CColliderCollection;
struct CBomb;
struct CircleCollider;
struct CFriction;

namespace X::Internal
{
template <typename... T> struct TypeList
{
    static constexpr uint64_t kSize = sizeof...(T);
};

using ComponentTypeList = TypeList<X::Entity,           // 0
                                   CTransform,          // 1
                                   CUniformsForward,    // 2
                                   AABBCollider,        // 3
                                   CName,               // 4
                                   CHierarchy,          // 5
                                   CRender,             // 6
                                   CPlayer,             // 7
                                   CAnimation,          // 8
                                   CPhysics,            // 9
                                   CShuriken,           // 10
                                   OBBCollider,         // 11
                                   CSword,              // 12
                                   CUIContext,          // 13
                                   CUICollider,         // 14
                                   CUISelectable,       // 15
                                   CCamera,             // 16
                                   CHealth,             // 17
                                   CTextureRender,      // 18
                                   CParticleEmitter,    // 19
                                   CTextBox,            // 20
                                   CParticlePhysics,    // 21
                                   CSerializedData,     // 22
                                   CGravity,            // 23
                                   AudioEmitter,        // 24
                                   CBall,               // 25
                                   CLight,              // 26
                                   CRenderDebug,        // 27
                                   CUniformsDebug,      // 28
                                   CColliderCollection, // 29
                                   CBomb,               // 30
                                   CircleCollider,      // 31
                                   CFriction>;          // 32

// n: the number of registered types, the width of every signature and edge table.
inline constexpr uint64_t kComponentTypeCount = ComponentTypeList::kSize;

namespace Detail
{
template <typename T, typename List> struct IndexOf;

template <typename T> struct IndexOf<T, TypeList<>>
{
    static constexpr uint64_t kValue = ~uint64_t{0};
};

template <typename T, typename Head, typename... Tail> struct IndexOf<T, TypeList<Head, Tail...>>
{
    static constexpr uint64_t kValue = std::is_same_v<T, Head> ? 0
                                       : IndexOf<T, TypeList<Tail...>>::kValue == ~uint64_t{0}
                                           ? ~uint64_t{0}
                                           : 1 + IndexOf<T, TypeList<Tail...>>::kValue;
};
} // namespace Detail

template <typename T> constexpr uint64_t ComponentIdOf()
{
    constexpr uint64_t id = Detail::IndexOf<std::remove_cv_t<T>, ComponentTypeList>::kValue;
    static_assert(id != ~uint64_t{0}, "not a component type: add it to the list in ECS/ComponentTypes.h");
    return id;
}

// The id of component type T.
template <typename T> inline constexpr uint64_t ComponentId = ComponentIdOf<T>();
} // namespace X::Internal
