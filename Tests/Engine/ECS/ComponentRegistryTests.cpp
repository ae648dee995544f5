/*
 * Pins down the component registry: which id each type has, what its record holds and what the
 * move hook does to an object. The records are reached through a global accessor rather than
 * through a Space, so they are shared by the spaces of the process. Ids and the record count are
 * fixed from the start, while the size and hooks of CTransform and CName are checked after a first
 * add. The assertions at the end check at compile time the type traits that relocation relies on.
 */
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/ComponentRegistry.h"
#include "Engine/Source/ECS/Space.h"

#include <gtest/gtest.h>
#include <string>
#include <type_traits>

namespace
{
using X::Internal::ComponentId;

// Ids are part of the store's contract (signature hashes depend on them);
// a reordering of the type list must show up here.
TEST(ComponentRegistry, IdsFollowTheFixedTypeList)
{
    // The name is there for the failure message, since two differing numbers would not tell which
    // type moved.
    struct Row
    {
        uint64_t actual;
        uint64_t expected;
        const char* name;
    };
    const Row rows[] = {
        {ComponentId<X::Entity>, 0, "X::Entity"},
        {ComponentId<CTransform>, 1, "CTransform"},
        {ComponentId<CUniformsForward>, 2, "CUniformsForward"},
        {ComponentId<AABBCollider>, 3, "AABBCollider"},
        {ComponentId<CName>, 4, "CName"},
        {ComponentId<CHierarchy>, 5, "CHierarchy"},
        {ComponentId<CRender>, 6, "CRender"},
        {ComponentId<CPlayer>, 7, "CPlayer"},
        {ComponentId<CAnimation>, 8, "CAnimation"},
        {ComponentId<CPhysics>, 9, "CPhysics"},
        {ComponentId<CShuriken>, 10, "CShuriken"},
        {ComponentId<OBBCollider>, 11, "OBBCollider"},
        {ComponentId<CSword>, 12, "CSword"},
        {ComponentId<CUIContext>, 13, "CUIContext"},
        {ComponentId<CUICollider>, 14, "CUICollider"},
        {ComponentId<CUISelectable>, 15, "CUISelectable"},
        {ComponentId<CCamera>, 16, "CCamera"},
        {ComponentId<CHealth>, 17, "CHealth"},
        {ComponentId<CTextureRender>, 18, "CTextureRender"},
        {ComponentId<CParticleEmitter>, 19, "CParticleEmitter"},
        {ComponentId<CTextBox>, 20, "CTextBox"},
        {ComponentId<CParticlePhysics>, 21, "CParticlePhysics"},
        {ComponentId<CSerializedData>, 22, "CSerializedData"},
        {ComponentId<CGravity>, 23, "CGravity"},
        {ComponentId<AudioEmitter>, 24, "AudioEmitter"},
        {ComponentId<CBall>, 25, "CBall"},
        {ComponentId<CLight>, 26, "CLight"},
        {ComponentId<CRenderDebug>, 27, "CRenderDebug"},
        {ComponentId<CUniformsDebug>, 28, "CUniformsDebug"},
        {ComponentId<CColliderCollection>, 29, "CColliderCollection"},
        {ComponentId<CBomb>, 30, "CBomb"},
        {ComponentId<CircleCollider>, 31, "CircleCollider"},
        {ComponentId<CFriction>, 32, "CFriction"},
    };
    // EXPECT lets the loop go on after a mismatch, so a type inserted in the middle of the list
    // reports all the ids it shifted.
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;
    // A const-qualified type shares the id of the plain type, so asking for read access does not
    // name a different component.
    EXPECT_EQ(ComponentId<const CName>, 4u);
}

TEST(ComponentRegistry, HasOneRecordPerIdFromTheStart)
{
    // Ids run from 0 to 32, which makes 33 records. Adding a type changes this count, the table
    // above and the signature size and hashes expected in the signature tests.
    EXPECT_EQ(X::Internal::kComponentTypeCount, 33u);
    const auto& types = X::Internal::GetComponentTypes();
    ASSERT_EQ(types.size(), 33u);
    // Record 0 describes the entity handles, which tables store as a column of their own. It is
    // complete before an entity has been created, and its destroy hook does nothing because a
    // handle owns nothing.
    const auto& entity = types[0];
    EXPECT_EQ(entity.size, sizeof(X::Entity));
    EXPECT_EQ(entity.destroy, &X::Internal::NoOp);
    EXPECT_NE(entity.move, nullptr);
}

TEST(ComponentRegistry, TakesSizeAndHooksFromTheTypeOnFirstAdd)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    // The two adds are made for their side effect: they ensure that the records read below have
    // been filled in.
    space.AddComponent<CTransform>(entity);
    space.AddComponent<CName>(entity, "named");

    const auto& types = X::Internal::GetComponentTypes();
    const auto& transform = types[ComponentId<CTransform>];
    EXPECT_EQ(transform.size, sizeof(CTransform));
    // A trivially copyable type has a trivial destructor, so the shared NoOp is enough. CName
    // holds a string and needs a destroy hook of its own.
    EXPECT_EQ(transform.destroy, &X::Internal::NoOp);
    EXPECT_EQ(transform.move, &X::Internal::MoveComponent<CTransform>);

    const auto& name = types[ComponentId<CName>];
    EXPECT_EQ(name.size, sizeof(CName));
    EXPECT_EQ(name.destroy, &X::Internal::DestroyComponent<CName>);
    EXPECT_EQ(name.move, &X::Internal::MoveComponent<CName>);
}

TEST(ComponentRegistry, MoveHookRelocatesAndEndsTheSource)
{
    // Raw aligned buffers get no automatic destructor call, so the test alone decides when each
    // CName begins and ends. With ordinary locals the source would be destroyed a second time at
    // the end of the scope.
    alignas(CName) unsigned char source[sizeof(CName)];
    alignas(CName) unsigned char destination[sizeof(CName)];
    const std::string text(100, 'x'); // long enough to own heap memory
    new (source) CName(text);
    X::Internal::MoveComponent<CName>(source, destination);
    CName* moved = reinterpret_cast<CName*>(destination);
    EXPECT_EQ(moved->name, text);
    // The source is gone; only the destination is destroyed (LeakSanitizer
    // and AddressSanitizer catch a leak or a double free here).
    X::Internal::DestroyComponent<CName>(destination);
}

// Transforms relocate by a byte copy; names and nodes by their constructors.
static_assert(std::is_trivially_copyable_v<CTransform>);
static_assert(std::is_trivially_copyable_v<X::Entity>);
static_assert(!std::is_trivially_copyable_v<CName>);
// A node's move constructor must not throw, or relocating a row could stop with some components
// moved and others not.
static_assert(std::is_nothrow_move_constructible_v<CHierarchy>);
} // namespace
