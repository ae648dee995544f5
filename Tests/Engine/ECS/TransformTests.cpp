/*
 * Checks 2D transforms from single values up to stored records. CTransform keeps local values and
 * a 3x3 matrix that GetMatrix rebuilds after a setter has marked it dirty, and the Transform
 * functions multiply and invert such matrices. TransformHandle joins them along the CHierarchy
 * parents, so that values can be read and set in the world or relative to another entity. The last
 * tests write and read NBT records, where version 1 holds local values and version 0 holds world
 * values. Matrices are indexed by column first and row second, as glm does.
 */
#include "Engine/Source/Assets/ComponentInfo.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/Transform.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTWriter.h"
#include "Support/TestSupport.h"
#include "VectorNear.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
// Sine and cosine of a float near pi/2 miss 0 and 1 by tiny amounts, so results that involve a
// rotation are compared with this tolerance.
constexpr float kEps = 1e-5f;

// Compares exactly, without kEps. It is meant for places where an identity is handed out as such,
// not for one that results from a calculation.
void ExpectIdentity(const glm::mat3& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(m[c][r], c == r ? 1.0f : 0.0f) << "column " << c << " row " << r;
}

// A space with helpers for placed nodes.
struct Scene
{
    X::Space space;

    X::Entity Node(glm::vec2 position, float rotation = 0.0f, glm::vec2 scale = {1.0f, 1.0f},
                   X::Entity parent = X::NullEntity)
    {
        const X::Entity entity = space.CreateEntity();
        // The constructor takes position, scale, layer, rotation. The last two are both floats, so
        // swapping them would compile without a word.
        space.AddComponent<CTransform>(entity, position, scale, 0.0f, rotation);
        // Nodes without a parent get a CHierarchy too, which makes them roots. Tests that need an
        // entity with no hierarchy at all create it by hand.
        space.AddComponent<CHierarchy>(entity, space, entity, parent);
        return entity;
    }
    // The reference points into component storage, and adding or removing components can move the
    // row. Fetch it again after such changes instead of keeping it.
    CTransform& T(X::Entity entity) { return space.GetComponent<CTransform>(entity); }
};

TEST(CTransform, LocalMatrixIsTranslateRotateScale)
{
    CTransform transform(glm::vec2(3.0f, 4.0f), glm::vec2(2.0f, 1.0f), 0.0f, kPi / 2);
    const glm::mat3& m = transform.GetMatrix();
    // Each inner list is a column. The x axis is scaled to (2, 0) and turned by a quarter to (0,
    // 2), the y axis (0, 1) turns to (-1, 0), and the position fills the last column. Rotating
    // before scaling would give other numbers.
    const float expected[3][3] = {{0, 2, 0}, {-1, 0, 0}, {3, 4, 1}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(m[c][r], expected[c][r], kEps) << "column " << c << " row " << r;
}

TEST(CTransform, SettersMarkDirtyExceptTheLayer)
{
    struct Case
    {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*set)(CTransform&);
        bool dirties;
    };
    const Case cases[] = {
        {"SetLayer", [](CTransform& t) { t.SetLayer(0.5f); }, false},
        {"SetPosition",
         [](CTransform& t) {
             t.SetPosition({1, 2});
         },
         true},
        {"SetPositionXY", [](CTransform& t) { t.SetPositionXY(1, 2); }, true},
        {"SetX", [](CTransform& t) { t.SetX(1); }, true},
        {"SetY", [](CTransform& t) { t.SetY(1); }, true},
        {"SetScale",
         [](CTransform& t) {
             t.SetScale({2, 2});
         },
         true},
        {"SetScaleXY", [](CTransform& t) { t.SetScaleXY(2, 3); }, true},
        {"SetRotation", [](CTransform& t) { t.SetRotation(1); }, true},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a new transform, so a flag left by one setter cannot hide what the
        // next one does.
        CTransform transform(glm::vec2(5.0f, 6.0f));
        EXPECT_TRUE(transform.IsDirty()) << "a new transform is dirty";
        // GetMatrix clears the flag, so the setter alone decides the next state. The result is
        // copied, because a reference would follow the transform and be compared with itself
        // later.
        const glm::mat3 before = transform.GetMatrix();
        EXPECT_FALSE(transform.IsDirty());
        c.set(transform);
        EXPECT_EQ(transform.IsDirty(), c.dirties) << c.name;
        // The layer is not part of the 3x3 matrix, so the cached one stays valid after SetLayer.
        if (!c.dirties)
        {
            EXPECT_EQ(transform.GetMatrix(), before) << c.name;
        }
    }
    CTransform transform(glm::vec2(5.0f, 6.0f));
    // Setting one coordinate must keep the other: (5, 6) becomes (9, 6) and then (9, 1).
    transform.SetX(9.0f);
    EXPECT_EQ(transform.GetPosition(), glm::vec2(9.0f, 6.0f));
    transform.SetY(1.0f);
    EXPECT_EQ(transform.GetPosition(), glm::vec2(9.0f, 1.0f));
}

TEST(Transform, InverseUndoesAndSingularGivesIdentity)
{
    CTransform transform(glm::vec2(3.0f, -2.0f), glm::vec2(2.0f, 0.5f), 0.0f, 0.7f);
    const glm::mat3 product = Transform::Multiply(transform.GetMatrix(), Transform::Inverse(transform.GetMatrix()));
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(product[c][r], c == r ? 1.0f : 0.0f, kEps);

    // The determinant is the product of both scales, so a single zero is enough to leave no
    // inverse. The identity is returned in that case, instead of values divided by zero.
    for (glm::vec2 scale : {glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 0.0f), glm::vec2(0.0f, 0.0f)})
    {
        CTransform flat(glm::vec2(3.0f, 4.0f), scale);
        ExpectIdentity(Transform::Inverse(flat.GetMatrix()));
    }
}

TEST(TransformHandle, EntityWithoutParentConvertsNothing)
{
    Scene scene;
    const X::Entity plain = scene.space.CreateEntity();
    scene.space.AddComponent<CTransform>(plain, glm::vec2(4.0f, 5.0f));
    const X::Entity root = scene.Node({4.0f, 5.0f}, 0.3f);
    // `plain` has no CHierarchy and `root` has one with a null parent; both count as having no
    // parent.
    for (X::Entity entity : {plain, root})
    {
        const TransformHandle handle = TransformHandle::Make(scene.space, entity);
        // These matrices cover what lies between the entity's parent space and the reference. The
        // entity's own transform is not in them, so the root's rotation of 0.3 does not show.
        ExpectIdentity(handle.GetToReference());
        ExpectIdentity(handle.GetFromReference());
        EXPECT_TRUE(ECSTest::Near(handle.GetWorldPosition(), 4.0f, 5.0f));
    }
}

TEST(TransformHandle, ChildUnderARotatedParent)
{
    Scene scene;
    const X::Entity parent = scene.Node({10.0f, 0.0f}, kPi / 2);
    const X::Entity child = scene.Node({1.0f, 0.0f}, 0.0f, {2.0f, 1.0f}, parent);
    const TransformHandle handle = TransformHandle::Make(scene.space, child);
    // The parent turns the local (1, 0) into (0, 1) and then adds its own position (10, 0).
    EXPECT_TRUE(ECSTest::Near(handle.GetWorldPosition(), 10.0f, 1.0f));
    // Scale is carried as a vector: the rotated parent swaps and signs it.
    EXPECT_TRUE(ECSTest::Near(handle.GetWorldScale(), -1.0f, 2.0f));
    EXPECT_NEAR(handle.GetWorldRotation(), kPi / 2, kEps);
}

TEST(TransformHandle, WorldRotationStaysWithinPlusMinusPi)
{
    struct Case
    {
        float rotation;
        glm::vec2 scale;
        float expected;
    };
    // The angle is read from the direction the x axis ends up in, so whole turns are lost: 3pi/2
    // comes back as -pi/2. A negative x scale adds half a turn, so pi/4 becomes 5pi/4, which is
    // -3pi/4 within the range.
    const Case cases[] = {
        {3 * kPi / 2, {1, 1}, -kPi / 2},  {kPi / 4, {1, 1}, kPi / 4},
        {-kPi / 4, {1, 1}, -kPi / 4},     {0.0f, {-1, 1}, kPi},    // a negative x scale turns the angle by pi
        {kPi / 4, {-2, 1}, -3 * kPi / 4}, {kPi / 3, {0, 1}, 0.0f}, // no x axis left to measure: no rotation, not NaN
    };
    for (const Case& c : cases)
    {
        X::Space space;
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, glm::vec2(0.0f), c.scale, 0.0f, c.rotation);
        const float angle = TransformHandle::Make(space, entity).GetWorldRotation();
        EXPECT_NEAR(angle, c.expected, kEps) << "rotation " << c.rotation << " scale x " << c.scale.x;
    }
}

TEST(TransformHandle, SettingWorldValuesRoundTrips)
{
    Scene scene;
    // The parent moves, turns and scales unevenly, so a missing or misplaced step of the inverse
    // would show. Neither scale is zero, so an inverse exists.
    const X::Entity parent = scene.Node({-3.0f, 7.0f}, 0.9f, {2.0f, 0.5f});
    const X::Entity child = scene.Node({0.0f, 0.0f}, 0.0f, {1.0f, 1.0f}, parent);
    TransformHandle handle = TransformHandle::Make(scene.space, child);
    handle.SetWorldPosition({12.0f, -4.0f});
    handle.SetWorldScale({3.0f, 1.5f});
    // A second handle reads from the component, which shows that the setters stored local values
    // there and did not just update the first handle.
    const TransformHandle fresh = TransformHandle::Make(scene.space, child);
    EXPECT_TRUE(ECSTest::Near(fresh.GetWorldPosition(), 12.0f, -4.0f));
    EXPECT_TRUE(ECSTest::Near(fresh.GetWorldScale(), 3.0f, 1.5f));
    // The flag is still set after both reads, so world position and scale are found without
    // building the child's own matrix.
    EXPECT_TRUE(scene.T(child).IsDirty());
}

TEST(TransformHandle, ZeroScaleParentDoesNotProduceNaN)
{
    Scene scene;
    // A scale of zero flattens everything below this parent, and no local value could reach the
    // requested world position.
    const X::Entity parent = scene.Node({2.0f, 3.0f}, 0.0f, {0.0f, 0.0f});
    const X::Entity child = scene.Node({1.0f, 1.0f}, 0.0f, {1.0f, 1.0f}, parent);
    TransformHandle handle = TransformHandle::Make(scene.space, child);
    handle.SetWorldPosition({5.0f, 6.0f});
    handle.SetWorldScale({1.0f, 1.0f});
    // With the identity in place of the inverse, the world value is stored unchanged as the local
    // one, so (5, 6) is expected here.
    const glm::vec2 position = scene.T(child).GetPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y));
    EXPECT_TRUE(ECSTest::Near(position, 5.0f, 6.0f)); // the identity stands in for the missing inverse
    // The parent leaves the child's x axis with no length, so there is no direction to measure,
    // and the result must still be a number.
    EXPECT_TRUE(std::isfinite(handle.GetWorldRotation()));
}

TEST(TransformHandle, RelativeToAnotherBranchGoesThroughTheCommonAncestor)
{
    Scene scene;
    const X::Entity root = scene.Node({100.0f, 0.0f});
    const X::Entity a = scene.Node({10.0f, 0.0f}, 0.0f, {1.0f, 1.0f}, root);
    // In the world b sits at (100, 5), turned by a quarter. From there c at (111, 0) is (11, -5)
    // away, and turning back maps (x, y) to (y, -x), which gives (-5, -11).
    const X::Entity b = scene.Node({0.0f, 5.0f}, kPi / 2, {1.0f, 1.0f}, root);
    const X::Entity c = scene.Node({1.0f, 0.0f}, 0.0f, {1.0f, 1.0f}, a);
    // c sits at (111, 0) in the world; in b's space that is (-5, -11).
    EXPECT_TRUE(ECSTest::Near(TransformHandle::MakeRelativeTo(scene.space, c, b).GetWorldPosition(), -5.0f, -11.0f));
    // Relative to its own parent nothing changes.
    EXPECT_TRUE(ECSTest::Near(TransformHandle::MakeRelativeTo(scene.space, c, a).GetWorldPosition(), 1.0f, 0.0f));
    // Separate trees: both chains run up to their roots, as through the world.
    const X::Entity other = scene.Node({0.0f, 1.0f}, kPi / 2);
    EXPECT_TRUE(
        ECSTest::Near(TransformHandle::MakeRelativeTo(scene.space, c, other).GetWorldPosition(), -1.0f, -111.0f));
}

TEST(TransformHandle, ReferencesWithoutAHierarchy)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, glm::vec2(5.0f, 5.0f));
    const X::Entity plainReference = space.CreateEntity();
    space.AddComponent<CTransform>(plainReference, glm::vec2(2.0f, 0.0f));
    const X::Entity nodeReference = space.CreateEntity();
    space.AddComponent<CTransform>(nodeReference, glm::vec2(0.0f, 1.0f), glm::vec2(1.0f), 0.0f, kPi / 2);
    space.AddComponent<CHierarchy>(nodeReference, space, nodeReference);

    // Even without a CHierarchy the reference's own transform counts: (5, 5) less (2, 0) is (3,
    // 5).
    EXPECT_TRUE(
        ECSTest::Near(TransformHandle::MakeRelativeTo(space, entity, plainReference).GetWorldPosition(), 3.0f, 5.0f));
    // Taking away (0, 1) leaves (5, 4), and turning back by a quarter gives (4, -5).
    EXPECT_TRUE(
        ECSTest::Near(TransformHandle::MakeRelativeTo(space, entity, nodeReference).GetWorldPosition(), 4.0f, -5.0f));
    // A reference that is no longer valid is the world.
    space.DestroyEntity(plainReference);
    // Without the flush the queued entity would still be valid and the result would stay (3, 5).
    space.DestroyPendingEntities();
    EXPECT_TRUE(
        ECSTest::Near(TransformHandle::MakeRelativeTo(space, entity, plainReference).GetWorldPosition(), 5.0f, 5.0f));
}

TEST(TransformHandle, ModelMatrixCarriesTheOwnLayerAsDepth)
{
    Scene scene;
    const X::Entity parent = scene.Node({10.0f, 0.0f}, kPi / 2);
    scene.T(parent).SetLayer(0.25f);
    const X::Entity child = scene.Node({1.0f, 0.0f}, 0.0f, {2.0f, 1.0f}, parent);
    scene.T(child).SetLayer(0.75f);
    const glm::mat4 model = TransformHandle::Make(scene.space, child).GetModelMatrix();
    // The upper part is the 2D matrix of parent times child with a z axis put in between. The
    // depth is the child's own 0.75; the parent's 0.25 is neither added nor used in its place.
    const float expected[4][4] = {{0, 2, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {10, 1, 0.75f, 1}};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(model[c][r], expected[c][r], kEps) << "column " << c << " row " << r;
    TransformHandle handle = TransformHandle::Make(scene.space, child);
    // Builds the matrix only to clear the flag, so the check below can tell whether SetLayer sets
    // it.
    scene.T(child).GetMatrix();
    handle.SetLayer(0.5f);
    EXPECT_EQ(scene.T(child).GetLayer(), 0.5f);
    EXPECT_FALSE(scene.T(child).IsDirty());
    // Setting a layer through the child's handle must not reach up to the parent.
    EXPECT_EQ(scene.T(parent).GetLayer(), 0.25f);
}

TEST(TransformHandle, CopyWorldPositionAndScaleKeepsTheRotation)
{
    Scene scene;
    const X::Entity parent = scene.Node({10.0f, 0.0f}, kPi / 2);
    // In the world the position (1, 2) turns to (-2, 1) and moves to (8, 1), and the scale (2, 3)
    // turns to (-3, 2). The target has no parent, so these numbers arrive unchanged as its local
    // values.
    const X::Entity source = scene.Node({1.0f, 2.0f}, 0.0f, {2.0f, 3.0f}, parent);
    const X::Entity target = scene.Node({0.0f, 0.0f}, 0.4f);
    TransformHandle targetHandle = TransformHandle::Make(scene.space, target);
    targetHandle.CopyWorldPositionAndScale(TransformHandle::Make(scene.space, source));
    EXPECT_TRUE(ECSTest::Near(scene.T(target).GetPosition(), 8.0f, 1.0f));
    EXPECT_TRUE(ECSTest::Near(scene.T(target).GetScale(), -3.0f, 2.0f));
    EXPECT_FLOAT_EQ(scene.T(target).GetRotation(), 0.4f);
}
} // namespace

namespace
{
// Writes a root compound with the given floats (and an int "x" when asked) and
// opens it for reading.
class TransformRecord
{
  public:
    // With `intX` the record gets an "x" of the wrong type. Callers that ask for it leave "x" out
    // of the floats, so the name occurs once.
    TransformRecord(std::initializer_list<std::pair<const char*, float>> floats, bool intX = false)
    {
        ImNBT::Writer writer;
        for (const auto& [name, value] : floats)
            writer.WriteFloat(name, value);
        if (intX)
            writer.WriteInt("x", 99);
        writer.EndAllScopes();
        const std::string path = (m_folder / "entity.nbt").string();
        // The ASSERT macros return from the function they are used in, which a constructor does
        // not allow, so failures are recorded with EXPECT and the test goes on.
        EXPECT_TRUE(writer.SaveToFile(path));
        EXPECT_TRUE(reader.OpenFile(path));
    }

    ImNBT::Reader reader;

  private:
    // The default initializer runs before the constructor body, so the folder is ready when the
    // path is built.
    TestSupport::TempDir m_folder{"korvane-ecs-transform"};
};

TEST(CTransformRecord, NamesItsTwoVersions)
{
    const ComponentInfo& info = CTransform::GetComponentInfo();
    // Both calls must return the same object, not just equal ones, so a reference to it can be
    // kept.
    EXPECT_EQ(&info, &CTransform::GetComponentInfo());
    EXPECT_EQ(info.name, "CTransform");
    // The position in `readers` is the version number: 0 reads world values and 1 reads local
    // ones.
    EXPECT_EQ(info.readers.size(), 2u);
    EXPECT_TRUE(info.writer);
}

TEST(CTransformRecord, VersionOneStoresLocalValuesAndVersionZeroWorldValues)
{
    Scene scene;
    const X::Entity parent = scene.Node({2.0f, 0.0f}, kPi / 2);
    // Both versions read the same numbers under the same parent, so each difference in the result
    // comes from the reader.
    const std::initializer_list<std::pair<const char*, float>> values = {
        {"x", 5.0f}, {"y", 5.0f}, {"width", 2.0f}, {"height", 1.0f}, {"layer", 0.5f}, {"rotation", 0.25f}};

    const X::Entity local = scene.Node({0.0f, 0.0f}, 0.0f, {1.0f, 1.0f}, parent);
    TransformRecord localRecord(values);
    CTransform::GetComponentInfo().readers[1](scene.space, local, localRecord.reader);
    EXPECT_TRUE(ECSTest::Near(scene.T(local).GetPosition(), 5.0f, 5.0f));
    EXPECT_TRUE(ECSTest::Near(scene.T(local).GetScale(), 2.0f, 1.0f));
    EXPECT_EQ(scene.T(local).GetLayer(), 0.5f);
    EXPECT_EQ(scene.T(local).GetRotation(), 0.25f);
    // A reader has to mark the transform as the setters do, or GetMatrix would go on returning the
    // matrix of the old values.
    EXPECT_TRUE(scene.T(local).IsDirty());

    const X::Entity world = scene.Node({0.0f, 0.0f}, 0.0f, {1.0f, 1.0f}, parent);
    TransformRecord worldRecord(values);
    // This reader needs the entity's parent to convert, so the CHierarchy is in place before it
    // runs.
    CTransform::GetComponentInfo().readers[0](scene.space, world, worldRecord.reader);
    // (5, 5) in the world is (5, -3) under a parent at (2, 0) turned by pi/2.
    EXPECT_TRUE(ECSTest::Near(scene.T(world).GetPosition(), 5.0f, -3.0f));
    EXPECT_TRUE(ECSTest::Near(TransformHandle::Make(scene.space, world).GetWorldPosition(), 5.0f, 5.0f));
    EXPECT_TRUE(ECSTest::Near(TransformHandle::Make(scene.space, world).GetWorldScale(), 2.0f, 1.0f));
    EXPECT_EQ(scene.T(world).GetLayer(), 0.5f);
    // Unlike position and scale, the rotation is not converted: version 0 also stores 0.25 as it
    // is, although the parent is turned by pi/2.
    EXPECT_EQ(scene.T(world).GetRotation(), 0.25f);
}

TEST(CTransformRecord, MissingOrMistypedKeysKeepTheirValues)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, glm::vec2(1.0f, 2.0f), glm::vec2(3.0f, 4.0f), 0.1f, 0.2f);
    // "y" and "height" are proper floats, "x" is an int, and the rest is absent. The int must
    // neither be converted to 99 nor reset the position, so x stays 1 while y becomes 7.
    TransformRecord record({{"y", 7.0f}, {"height", 8.0f}}, true);
    CTransform::ReadNBTLocal(space, entity, record.reader);
    const CTransform& transform = space.GetComponent<CTransform>(entity);
    EXPECT_EQ(transform.GetPosition(), glm::vec2(1.0f, 7.0f));
    EXPECT_EQ(transform.GetScale(), glm::vec2(3.0f, 8.0f));
    EXPECT_EQ(transform.GetLayer(), 0.1f);
    EXPECT_EQ(transform.GetRotation(), 0.2f);
}

// Placement files are edited by hand: a value that is not a finite number
// would make the sprite vanish, so both readers keep the current one.
TEST(CTransformRecord, NonFiniteValuesKeepTheirValuesInBothVersions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (size_t version = 0; version < 2; ++version)
    {
        // Adds the version to failure messages, since both rounds run the same checks.
        SCOPED_TRACE(version);
        X::Space space;
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, glm::vec2(1.0f, 2.0f), glm::vec2(3.0f, 4.0f), 0.1f, 0.2f);
        // Only "y" is finite. It must be applied although its partner "x" is refused, so each
        // number is judged on its own and not as a pair. The entity has no parent, so both
        // versions expect the same result.
        TransformRecord record(
            {{"x", nan}, {"y", 7.0f}, {"width", inf}, {"height", -inf}, {"layer", nan}, {"rotation", inf}});
        CTransform::GetComponentInfo().readers[version](space, entity, record.reader);
        const CTransform& transform = space.GetComponent<CTransform>(entity);
        EXPECT_EQ(transform.GetPosition(), glm::vec2(1.0f, 7.0f));
        EXPECT_EQ(transform.GetScale(), glm::vec2(3.0f, 4.0f));
        EXPECT_EQ(transform.GetLayer(), 0.1f);
        EXPECT_EQ(transform.GetRotation(), 0.2f);
    }
}

TEST(CTransformRecord, WriterOutputReadsBack)
{
    X::Space space;
    const X::Entity source = space.CreateEntity();
    space.AddComponent<CTransform>(source, glm::vec2(1.5f, -2.0f), glm::vec2(3.0f, 0.5f), 0.7f, 1.1f);
    TestSupport::TempDir folder("korvane-ecs-transform");
    const std::string path = (folder / "written.nbt").string();
    {
        // The block ends the writer's life before the file is opened for reading.
        ImNBT::Writer writer;
        CTransform::GetComponentInfo().writer(space, source, writer);
        writer.EndAllScopes();
        ASSERT_TRUE(writer.SaveToFile(path));
    }
    ImNBT::Reader reader;
    ASSERT_TRUE(reader.OpenFile(path));
    const X::Entity target = space.CreateEntity();
    // The target starts with default values, so the numbers checked below can only have come from
    // the file.
    space.AddComponent<CTransform>(target);
    CTransform::ReadNBTLocal(space, target, reader);
    const CTransform& read = space.GetComponent<CTransform>(target);
    // These comparisons are exact, so a float has to pass through the file without losing any
    // precision.
    EXPECT_EQ(read.GetPosition(), glm::vec2(1.5f, -2.0f));
    EXPECT_EQ(read.GetScale(), glm::vec2(3.0f, 0.5f));
    EXPECT_EQ(read.GetLayer(), 0.7f);
    EXPECT_EQ(read.GetRotation(), 1.1f);
}
} // namespace
