// Colliders: relative sizes and fit modes, world corners, default masks, the
// collider collection's ids and names, and where listeners go when colliders
// are copied or moved between archetype rows.

#include "Engine/Physics/PhysicsFixture.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/Physics/CColliderCollection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace PhysicsTest;

namespace
{
// A size component of -1 stands for the entity's own scale on that axis, so scale {16, 16} with
// size {8, -1} gives a world size of {8, 16}. The listed worldSize is the one expected before the
// test doubles the scale.
struct BoxSizeCase
{
    glm::vec2 scale;
    glm::vec2 size;
    glm::vec2 worldSize;
};

class BoxSizeTest : public testing::TestWithParam<BoxSizeCase>
{
};

TEST_P(BoxSizeTest, SizeIsKeptRelativeToTheWorldScale)
{
    const BoxSizeCase& c = GetParam();
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f}, c.scale);
    AABBCollider& box = AddBox(space, entity, 2, 2, c.size);
    EXPECT_TRUE(Near(box.GetWorldSize(Handle(space, entity)), c.worldSize));
    // The box follows the entity's scale with no update.
    space.GetComponent<CTransform>(entity).SetScale(c.scale * 2.0f);
    // The collider stores size divided by scale, so doubling the scale doubles the box. For scale
    // {4, 2} and size {10, 3} the stored ratio is {2.5, 1.5}, and at scale {8, 4} that comes to
    // {20, 6}.
    EXPECT_TRUE(Near(box.GetWorldSize(Handle(space, entity)), c.worldSize * 2.0f));
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxSizeTest,
                         testing::Values(BoxSizeCase{{16.0f, 16.0f}, {-1.0f, -1.0f}, {16.0f, 16.0f}},
                                         BoxSizeCase{{16.0f, 16.0f}, {8.0f, -1.0f}, {8.0f, 16.0f}},
                                         BoxSizeCase{{4.0f, 2.0f}, {10.0f, 3.0f}, {10.0f, 3.0f}},
                                         // A mirroring scale keeps the box's size positive.
                                         BoxSizeCase{{16.0f, -16.0f}, {-1.0f, -1.0f}, {16.0f, 16.0f}},
                                         BoxSizeCase{{65.0f, -65.0f}, {24.0f, 50.0f}, {24.0f, 50.0f}},
                                         BoxSizeCase{{-4.0f, 2.0f}, {10.0f, -1.0f}, {10.0f, 2.0f}}));

// A radius of -1 takes half of the chosen scale axis: with scale {10, 20}, mode 0 gives 5 from x
// and mode 1 gives 10 from y. An explicit radius keeps its world value under either mode.
struct CircleCase
{
    float radius;
    // 0 fits to x and 1 fits to y. The other values tried, 2 and 7, leave a world radius of 0,
    // even when an explicit radius of 3 was given.
    int32_t fitMode;
    float worldRadius;
};

class CircleRadiusTest : public testing::TestWithParam<CircleCase>
{
};

TEST_P(CircleRadiusTest, RadiusIsFittedToOneScaleAxis)
{
    const CircleCase& c = GetParam();
    // Mirrored on either axis, the circle measures the same axes by their size.
    for (const glm::vec2 scale : {glm::vec2(10.0f, 20.0f), glm::vec2(10.0f, -20.0f), glm::vec2(-10.0f, 20.0f)})
    {
        X::Space space;
        const X::Entity entity = MakeEntity(space, {0.0f, 0.0f}, scale);
        // The same worldRadius must hold for all three scales, so a negative axis has to count by
        // its magnitude; a signed division or product would turn the radius negative for the
        // default size.
        const CircleCollider& circle =
            space.AddComponent<CircleCollider>(entity, Handle(space, entity), 32, 4, c.radius, c.fitMode);
        EXPECT_FLOAT_EQ(circle.GetWorldRadius(Handle(space, entity)), c.worldRadius)
            << "scale " << scale.x << ", " << scale.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CircleRadiusTest,
                         testing::Values(CircleCase{-1.0f, 0, 5.0f}, CircleCase{-1.0f, 1, 10.0f},
                                         CircleCase{-1.0f, 2, 0.0f}, CircleCase{3.0f, 0, 3.0f},
                                         CircleCase{3.0f, 1, 3.0f}, CircleCase{3.0f, 7, 0.0f}));

TEST(Colliders, AnAxisAlignedBoxIgnoresItsEntitysRotation)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {5.0f, 5.0f}, {2.0f, 4.0f});
    AABBCollider& box = AddBox(space, entity, 2, 2);
    box.SetOffset({1.0f, 0.0f});
    const CollisionGeometry::Quad before = box.GetWorldCorners(Handle(space, entity));
    space.GetComponent<CTransform>(entity).SetRotation(45.0f * CPhysics::kDegreesToRadians);
    const CollisionGeometry::Quad after = box.GetWorldCorners(Handle(space, entity));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(after[i], before[i]));
    // The offset is in world units and is not multiplied by the scale: the centre is {5 + 1, 5} =
    // {6, 5} and the half size is {1, 2}. Corner 0 is therefore the top left at {5, 7}, and corner
    // 2, diagonally opposite, is the bottom right at {7, 3}.
    EXPECT_TRUE(Near(after[0], {5.0f, 7.0f}));
    EXPECT_TRUE(Near(after[2], {7.0f, 3.0f}));
}

// Unlike the axis-aligned box, the offset here is rotated about the entity's position: a quarter
// turn carries {3, 0} to {0, 3}.
TEST(Colliders, AnOrientedBoxTurnsItsOffsetWithTheEntity)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f}, {1.0f, 1.0f}, 1.5707964f);
    OBBCollider& box = space.AddComponent<OBBCollider>(entity, Handle(space, entity), 8, 6, glm::vec2(2.0f, 2.0f), 0.0f,
                                                       glm::vec2(3.0f, 0.0f));
    const CollisionGeometry::Quad corners = box.GetWorldCorners(Handle(space, entity));
    // The mean of the four corners is the box's centre, whatever corner the quad starts from, so
    // this check does not depend on corner order.
    glm::vec2 centre(0.0f);
    for (const glm::vec2& corner : corners)
        centre += corner * 0.25f;
    EXPECT_TRUE(Near(centre, {0.0f, 3.0f}));
    EXPECT_NEAR(box.GetWorldRotation(Handle(space, entity)), 1.5707964f, 1e-5f);
}

// Sizes are stored as ratios to the scale, so a zero axis makes the ratio infinite (8 / 0 on x
// here). Such a shape must report itself unusable rather than pass infinities on to the collision
// maths.
TEST(Colliders, AZeroWorldScaleLeavesNoUsableShape)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f}, {0.0f, 16.0f});
    AABBCollider& box = AddBox(space, entity, 2, 2, {8.0f, 8.0f});
    EXPECT_TRUE(std::isinf(box.GetRelativeSize().x));
    EXPECT_FALSE(box.HasUsableShape(Handle(space, entity)));
    CPhysics body;
    // The hull starts with a point in it, so finding it empty afterwards proves that
    // BuildSweptHull clears old contents for an unusable shape and does not merely return early.
    body.sweptHull = {{1.0f, 1.0f}};
    box.BuildSweptHull(Handle(space, entity), body);
    EXPECT_TRUE(body.sweptHull.empty());

    const X::Entity round = MakeEntity(space, {0.0f, 0.0f}, {0.0f, 0.0f});
    const CircleCollider& circle = space.AddComponent<CircleCollider>(round, Handle(space, round), 32, 4, 2.0f, 0);
    EXPECT_FALSE(circle.HasUsableShape(Handle(space, round)));
}

// Both fields are bit sets: layer is what the collider is, and mask is the set of layers it
// accepts by default.
struct MaskCase
{
    uint64_t layer;
    uint64_t mask;
};

class DefaultMaskTest : public testing::TestWithParam<MaskCase>
{
};

TEST_P(DefaultMaskTest, TheLayerChoosesTheMask)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    EXPECT_EQ(AddBox(space, entity, GetParam().layer, 2).GetMask(), GetParam().mask);
}

// Mask 93 is 64 + 16 + 8 + 4 + 1, so layer 2 does not accept itself, while 63 for layer 8 includes
// 8. Among layers 2 to 128 acceptance is mutual: a bit changed in one mask needs its counterpart
// in the other. Layers without an entry of their own get mask 1, and so does 6, because a
// combination of 2 and 4 matches neither.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultMaskTest,
                         testing::Values(MaskCase{2, 93}, MaskCase{4, 155}, MaskCase{8, 63}, MaskCase{16, 47},
                                         MaskCase{32, 57}, MaskCase{64, 3}, MaskCase{128, 5}, MaskCase{1, 1},
                                         MaskCase{256, 1}, MaskCase{6, 1}));

TEST(Colliders, AddToMaskOrsTheBitsIn)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    AABBCollider& box = AddBox(space, entity, 4, 6);
    box.AddToMask(4);
    // Layer 4 starts with mask 155, which lacks bit 4, and 155 | 4 = 159. The checks after this
    // one pin the defaults of a new collider.
    EXPECT_EQ(box.GetMask(), 159u);
    EXPECT_EQ(box.GetTag(), 1u);
    EXPECT_TRUE(box.IsEnabled());
    EXPECT_FALSE(box.IsTrigger());
    EXPECT_FALSE(box.GetTrackContacts());
}

// The pool starts at size 2 and doubles whenever an add finds no free id. Ids 0 to 2 come from the
// first fill, 3 and 4 from size 4, 5 to 8 from size 8, and the tenth add takes id 9 from size 16.
TEST(ColliderCollection, IdsComeFromADoublingPoolAndNamesStayUnique)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    const ColliderVariant box(std::in_place_type<AABBCollider>, Handle(space, entity), 32, 2);
    CColliderCollection collection;
    std::vector<uint32_t> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back(collection.Add("Hitbox", box));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(collection.idPoolSize, 16u);
    EXPECT_EQ(collection.colliders[0].name, "Hitbox");
    EXPECT_EQ(collection.colliders[1].name, "Hitbox1");
    EXPECT_EQ(collection.colliders[2].name, "Hitbox2");
    EXPECT_EQ(collection.colliders[3].name, "Hitbox3");
}

// The third add clashes with "a" and becomes "a2" by appending its number, 2. That clashes with
// the next entry, so 2 is appended again, giving "a22".
TEST(ColliderCollection, ARenamedNameIsComparedWithTheLaterEntries)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    const ColliderVariant box(std::in_place_type<AABBCollider>, Handle(space, entity), 32, 2);
    CColliderCollection collection;
    collection.Add("a", box);
    collection.Add("a2", box);
    EXPECT_EQ(collection.Add("a", box), 2u);
    EXPECT_EQ(collection.colliders[2].name, "a22");
}

TEST(ColliderCollection, TheFourthAddRefillsThePool)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    const ColliderVariant box(std::in_place_type<AABBCollider>, Handle(space, entity), 32, 2);
    CColliderCollection collection;
    EXPECT_EQ(collection.idPoolSize, 2u);
    collection.Add("a", box);
    collection.Add("b", box);
    collection.Add("c", box);
    // A pool of size 2 holds three ids, 0 to 2, because the size itself is a valid id. The next
    // add therefore doubles the pool to 4, takes 3 and leaves only 4 free.
    EXPECT_TRUE(collection.freeIds.empty());
    EXPECT_EQ(collection.Add("d", box), 3u);
    EXPECT_EQ(collection.idPoolSize, 4u);
    ASSERT_EQ(collection.freeIds.size(), 1u);
    EXPECT_EQ(collection.freeIds.back(), 4u);
}

TEST(ColliderCollection, FindReturnsTheFirstEntryOfAName)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    CColliderCollection collection;
    collection.Add("Slash HurtBox", ColliderVariant(std::in_place_type<AABBCollider>, Handle(space, entity), 32, 4));
    collection.Add("Hitbox", ColliderVariant(std::in_place_type<AABBCollider>, Handle(space, entity), 32, 2));
    collection.colliders[1].name = "Slash HurtBox"; // a clash the renaming would never make
    Collider* found = collection.Find("Slash HurtBox");
    ASSERT_NE(found, nullptr);
    // The two entries differ in their hit roles, 4 and 2, which is how the test tells which of
    // them was found.
    EXPECT_EQ(found->GetHitRoles(), 4u);
    EXPECT_EQ(collection.Find("Nothing"), nullptr);
}

struct Listener
{
    std::vector<void*> contexts;
};

// The record is static and shared by the tests, so each must clear it before firing or it would
// see contexts left from earlier.
Listener& Heard()
{
    static Listener listener;
    return listener;
}

void RecordContext(void* context, const Physics::CollisionInfo&)
{
    Heard().contexts.push_back(context);
}

// The event carries a null entity, a null collider and an empty contact, so it suits only
// listeners that leave the info alone.
void Fire(Collider& collider, X::Space& space)
{
    collider.GetHitEvent().Invoke(Physics::CollisionInfo(&space, X::NullEntity, nullptr, ContactInfo()));
}

// A listener whose context is the collider itself must be rebound to the copy, while one bound to
// another object keeps its context. Both must still run in the order they subscribed.
TEST(Colliders, ACopyHandsSelfBoundListenersTheCopy)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    AABBCollider source(Handle(space, entity), 4, 6);
    int other = 0;
    source.GetHitEvent().Subscribe<Collider>(&source,
                                             [](Collider* c, const Physics::CollisionInfo& i) { RecordContext(c, i); });
    source.GetHitEvent().Subscribe<int>(&other, [](int* c, const Physics::CollisionInfo& i) { RecordContext(c, i); });
    source.SetTag(7);
    source.SetTrigger(true);

    const AABBCollider copy(source);
    EXPECT_EQ(copy.GetTag(), 7u);
    EXPECT_TRUE(copy.IsTrigger());
    Heard().contexts.clear();
    Fire(const_cast<AABBCollider&>(copy), space);
    // Contexts are compared as raw addresses: the listener records a Collider pointer and the test
    // expects an AABBCollider one, so they match only while the Collider base sits at the start of
    // the object.
    EXPECT_EQ(Heard().contexts, (std::vector<void*>{const_cast<AABBCollider*>(&copy), &other}));

    // The source keeps its own.
    Heard().contexts.clear();
    Fire(source, space);
    EXPECT_EQ(Heard().contexts, (std::vector<void*>{&source, &other}));
}

// Adding a component moves the entity's collider to another archetype row, so a context that kept
// the old address would dangle.
TEST(Colliders, SelfBoundListenersFollowTheColliderThroughAnArchetypeMove)
{
    X::Space space;
    const X::Entity entity = MakeEntity(space, {0.0f, 0.0f});
    AABBCollider& box = AddBox(space, entity, 4, 6);
    box.GetHitEvent().Subscribe<Collider>(&box,
                                          [](Collider* c, const Physics::CollisionInfo& i) { RecordContext(c, i); });
    // A second entity in the same archetype, then new components on the
    // first: its collider moves to other rows twice.
    const X::Entity neighbour = MakeEntity(space, {0.0f, 0.0f});
    AddBox(space, neighbour, 4, 6);
    space.AddComponent<CName>(entity, "mover");
    space.AddComponent<CPhysics>(entity);
    AABBCollider& moved = space.GetComponent<AABBCollider>(entity);
    // After the moves only the address of box may be used, not the object behind it. If the
    // collider had stayed in place, the checks below would prove nothing.
    ASSERT_NE(&moved, &box);
    Heard().contexts.clear();
    Fire(moved, space);
    EXPECT_EQ(Heard().contexts, (std::vector<void*>{&moved}));
    // The event's owner pointer has to follow the move as well as the listener's context, since it
    // too holds the collider's address.
    EXPECT_EQ(moved.GetHitEvent().GetOwner(), &moved);
}
} // namespace
