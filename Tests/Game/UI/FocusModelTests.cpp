/*
 * Runs the menu focus code through real contexts and selectables in a bare space and checks the
 * callbacks it raises, in order, against the fixture's log. The tests share one pattern: bring the
 * focus to a starting state, empty the log with TakeLog, make one call or a short run of calls,
 * then compare the return value, the new log lines and the focus fields. A flat menu covers
 * selecting, walking and edges, and a three-level nest covers the hand-over between contexts.
 * Further tests change or remove components from inside callbacks, and the last ones check the
 * collider's box arithmetic.
 */
#include "Game/UI/CUICollider.h"
#include "Game/UI/FocusFixture.h"

#include <functional>

// One root context with three entries a, b, c linked top to bottom.
class MenuFocusTest : public FocusFixture
{
  protected:
    void SetUp() override
    {
        root = Context("R");
        a = Selectable("a", root);
        b = Selectable("b", root);
        c = Selectable("c", root);
        // The ends stay open: a has no up link and c no down link, so walking off either one
        // reaches the edge handling.
        Chain({a, b, c});
    }

  public:
    // Public because the case tables form pointers such as &MenuFocusTest::a inside the test
    // bodies, which are classes derived from this one; protected access would not allow that
    // spelling.
    X::Entity root, a, b, c;
};

TEST_F(MenuFocusTest, SelectMovesTheFocusAndRunsTheCallbacksInOrder)
{
    struct Case
    {
        const char* what;
        std::function<void()> before;
        // The entry to select and, below, the entry expected to hold the focus afterwards; both
        // are looked up on the running test with this->*.
        X::Entity MenuFocusTest::*target;
        bool result;
        Lines log;
        X::Entity MenuFocusTest::*focused;
    };
    const Case cases[] = {
        {"the first focus activates the context",
         [] {},
         &MenuFocusTest::a,
         true,
         {"R activated", "a selected"},
         &MenuFocusTest::a},
        {"moving inside the context",
         [&] { Sel(a).Select(); },
         &MenuFocusTest::b,
         true,
         {"a deselected", "b selected"},
         &MenuFocusTest::b},
        {"the focused entry again", [&] { Sel(a).Select(); }, &MenuFocusTest::a, false, {}, &MenuFocusTest::a},
        {"a disabled entry",
         [&] { Sel(a).Select(), Sel(b).SetEnabled(false); },
         &MenuFocusTest::b,
         false,
         {},
         &MenuFocusTest::a},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Written straight into the field, so no deselect callback runs and each row starts with
        // nothing focused.
        Ctx(root).focused = X::NullEntity;
        for (X::Entity entry : {a, b, c})
            Sel(entry).SetEnabled(true);
        test.before();
        // Drops what the preparation logged; in the second row that includes the selection of a,
        // so only the move to b is compared.
        TakeLog();
        EXPECT_EQ(Sel(this->*test.target).Select(), test.result);
        EXPECT_EQ(TakeLog(), test.log);
        EXPECT_EQ(Ctx(root).focused, this->*test.focused);
    }
}

TEST_F(MenuFocusTest, NavigationSkipsDisabledEntriesAndEndsAtTheEdge)
{
    using Direction = CUISelectable::Direction;
    struct Case
    {
        const char* what;
        X::Entity MenuFocusTest::*start;
        Direction direction;
        std::vector<X::Entity MenuFocusTest::*> disabled;
        // True when the focus moved or an edge callback ran, false when neither happened. Down
        // from c gives true although c keeps the focus, while Up from a gives false.
        bool result;
        X::Entity MenuFocusTest::*focused;
        Lines log;
    };
    const Case cases[] = {
        {"to the neighbour",
         &MenuFocusTest::a,
         Direction::Down,
         {},
         true,
         &MenuFocusTest::b,
         {"a deselected", "b selected"}},
        {"past a disabled neighbour",
         &MenuFocusTest::a,
         Direction::Down,
         {&MenuFocusTest::b},
         true,
         &MenuFocusTest::c,
         {"a deselected", "c selected"}},
        {"up past a disabled neighbour",
         &MenuFocusTest::c,
         Direction::Up,
         {&MenuFocusTest::b},
         true,
         &MenuFocusTest::a,
         {"c deselected", "a selected"}},
        {"off the end: the edge callback",
         &MenuFocusTest::c,
         Direction::Down,
         {},
         true,
         &MenuFocusTest::c,
         {"c edge down"}},
        {"only disabled entries left: the focused entry's edge",
         &MenuFocusTest::a,
         Direction::Down,
         {&MenuFocusTest::b, &MenuFocusTest::c},
         true,
         &MenuFocusTest::a,
         {"a edge down"}},
        {"off the end without an edge callback", &MenuFocusTest::a, Direction::Up, {}, false, &MenuFocusTest::a, {}},
        {"no neighbours that way, with an edge callback",
         &MenuFocusTest::b,
         Direction::Right,
         {},
         true,
         &MenuFocusTest::b,
         {"b edge right"}},
        {"no neighbours that way, without one", &MenuFocusTest::b, Direction::Left, {}, false, &MenuFocusTest::b, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Undoes the previous row's disabling before the start entry is selected, since a disabled
        // entry refuses the focus.
        for (X::Entity entry : {a, b, c})
            Sel(entry).SetEnabled(true);
        // The result is ignored: when the previous row already left the focus here, Select returns
        // false and changes nothing.
        Sel(this->*test.start).Select();
        for (auto member : test.disabled)
            Sel(this->*member).SetEnabled(false);
        TakeLog();
        EXPECT_EQ(Sel(this->*test.start).Move(test.direction), test.result);
        EXPECT_EQ(TakeLog(), test.log);
        EXPECT_EQ(Ctx(root).focused, this->*test.focused);
    }
}

TEST_F(MenuFocusTest, ARingOfDisabledNeighboursEndsAtTheEdge)
{
    // Down from a now visits b, c, b and so on without meeting an enabled entry. The walk has to
    // notice the repeat and stop, or this test would never return.
    Sel(c).SetDown(b); // b and c form a ring below a
    Sel(b).SetEnabled(false);
    Sel(c).SetEnabled(false);
    Sel(a).Select();
    TakeLog();
    EXPECT_TRUE(Ctx(root).NavigateDown());
    EXPECT_EQ(TakeLog(), Lines{"a edge down"});

    // A wrapped ring through the focused entry itself, every other member disabled.
    Sel(c).SetDown(a);
    // Here the walk is b, c, a. It ends on an enabled entry instead of running out, so a's
    // edge-down callback stays silent and the result is false.
    EXPECT_FALSE(Ctx(root).NavigateDown()) << "the walk comes back to the focused entry, which keeps the focus";
    EXPECT_EQ(TakeLog(), Lines{});
}

TEST_F(MenuFocusTest, TheContextRoutesNavigationAcceptAndBackToItsFocus)
{
    EXPECT_FALSE(Ctx(root).NavigateDown()) << "nothing focused yet";
    EXPECT_FALSE(Ctx(root).Accept());
    EXPECT_FALSE(Ctx(root).Back());
    Sel(a).Select();
    TakeLog();
    EXPECT_TRUE(Ctx(root).NavigateDown());
    EXPECT_TRUE(Ctx(root).NavigateUp());
    // Right and Left differ only in their callbacks: a has no neighbour on either side, but the
    // fixture gives it an edge callback for right alone.
    EXPECT_TRUE(Ctx(root).NavigateRight());
    EXPECT_FALSE(Ctx(root).NavigateLeft());
    EXPECT_TRUE(Ctx(root).Accept());
    EXPECT_TRUE(Ctx(root).Back());
    EXPECT_EQ(TakeLog(), (Lines{"a deselected", "b selected", "b deselected", "a selected", "a edge right",
                                "a accepted", "a back"}));

    // Disabling the focused entry does not take the focus from it, so the context still has
    // somewhere to send accept and back.
    Sel(a).SetEnabled(false);
    EXPECT_TRUE(Ctx(root).Accept()) << "accept does not look at the enabled flag";
    Sel(a).SetOnAccept(nullptr);
    Sel(a).SetOnBack(nullptr);
    EXPECT_FALSE(Ctx(root).Accept()) << "no callback";
    EXPECT_FALSE(Ctx(root).Back());
}

TEST_F(MenuFocusTest, ActivateFocusesTheDefaultOnce)
{
    Sel(b).SetAsDefault();
    Ctx(root).Activate();
    EXPECT_EQ(TakeLog(), (Lines{"R activated", "b selected"}));
    Ctx(root).Activate();
    EXPECT_EQ(TakeLog(), Lines{}) << "already focused";

    // Deactivating mirrors activating: the entry is told first and the context last, and the focus
    // is cleared. A second call finds nothing to release and logs nothing.
    Ctx(root).Deactivate();
    EXPECT_EQ(TakeLog(), (Lines{"b deselected", "R deactivated"}));
    EXPECT_TRUE(Ctx(root).focused.IsNull());
    Ctx(root).Deactivate();
    EXPECT_EQ(TakeLog(), Lines{});

    // With its default disabled, Activate stops before the context's own callback, so not even "R
    // activated" appears. That differs from having no default, checked next.
    Sel(b).SetEnabled(false);
    Ctx(root).Activate();
    EXPECT_EQ(TakeLog(), Lines{}) << "a disabled default changes nothing";
    Ctx(root).defaultSelectable = X::NullEntity;
    Ctx(root).Activate();
    EXPECT_EQ(TakeLog(), Lines{"R activated"}) << "without a default the context only takes the focus";
}

// Root R with r1, child context C with c1 (its default), C's child G with g1.
class NestedFocusTest : public FocusFixture
{
  protected:
    // Only c1 is a default. Activating C therefore also selects c1, while activating G logs its
    // own line alone. No entry is linked to another here.
    void SetUp() override
    {
        root = Context("R");
        r1 = Selectable("r1", root);
        child = Context("C", root);
        c1 = Selectable("c1", child, true);
        grandchild = Context("G", child);
        g1 = Selectable("g1", grandchild);
    }

    X::Entity root, r1, child, c1, grandchild, g1;
};

TEST_F(NestedFocusTest, AChildTakesTheFocusAfterItsParentLetsGo)
{
    Sel(r1).Select();
    TakeLog();
    // The old side is released completely, entry then context, before the new side hears anything.
    Ctx(child).Activate();
    EXPECT_EQ(TakeLog(), (Lines{"r1 deselected", "R deactivated", "C activated", "c1 selected"}));
    EXPECT_EQ(Ctx(root).activeChild, child);
    EXPECT_TRUE(Ctx(root).focused.IsNull());
    EXPECT_EQ(Ctx(root).GetActiveLeaf(), child);
    EXPECT_TRUE(Ctx(child).IsActiveLeaf());
    EXPECT_FALSE(Ctx(root).IsActiveLeaf());

    // Accept is called on the root, which has no focus of its own any more; it follows activeChild
    // down to C and runs c1's callback.
    EXPECT_TRUE(Ctx(root).Accept()) << "the root routes to its active leaf";
    EXPECT_EQ(TakeLog(), Lines{"c1 accepted"});

    // Selecting an entry of the parent is enough to close the child: C lets go and the root's
    // activeChild is cleared, without a call to Deactivate.
    Sel(r1).Select();
    EXPECT_EQ(TakeLog(), (Lines{"c1 deselected", "C deactivated", "R activated", "r1 selected"}));
    EXPECT_TRUE(Ctx(root).activeChild.IsNull());
}

TEST_F(NestedFocusTest, AGrandchildLeavesItsParentsFocusAlone)
{
    Sel(c1).Select();
    // Sets up by hand a root and a child that both hold a focus. Selecting alone does not lead
    // here, because a child taking the focus clears the root's.
    Ctx(root).activeChild = X::NullEntity;
    Ctx(root).focused = r1;
    TakeLog();

    // Only the root's focus is released. C lies between the root and G, so it joins the active
    // path but keeps c1 and logs nothing.
    Ctx(grandchild).Activate();
    EXPECT_EQ(TakeLog(), (Lines{"r1 deselected", "R deactivated", "G activated"}));
    EXPECT_EQ(Ctx(root).activeChild, child);
    EXPECT_EQ(Ctx(child).activeChild, grandchild);
    EXPECT_EQ(Ctx(child).focused, c1) << "the parent's selectable stays focused";
    EXPECT_EQ(Ctx(root).GetActiveLeaf(), grandchild);
}

TEST_F(NestedFocusTest, ASiblingChainLosesItsFocus)
{
    X::Entity sibling = Context("S", root);
    X::Entity s1 = Selectable("s1", sibling);
    // Makes the active path R, C, G, so that selecting in the sibling has two levels to unwind.
    Sel(g1).Select();
    TakeLog();
    Sel(s1).Select();
    EXPECT_EQ(TakeLog(), (Lines{"g1 deselected", "G deactivated", "S activated", "s1 selected"}))
        << "C had no focus of its own and lets go silently";
    EXPECT_EQ(Ctx(root).activeChild, sibling);
    // C's link to G must go as well; otherwise a later walk from C would still end at a leaf that
    // has lost the focus.
    EXPECT_TRUE(Ctx(child).activeChild.IsNull());
}

TEST_F(NestedFocusTest, ReturnToParentClearsTheLeaf)
{
    Ctx(child).Activate();
    TakeLog();
    // Called on the root, yet it is the active leaf C that gives up its focus.
    EXPECT_TRUE(Ctx(root).ReturnToParent());
    EXPECT_EQ(TakeLog(), (Lines{"c1 deselected", "C deactivated"}));
    EXPECT_TRUE(Ctx(root).activeChild.IsNull());
    EXPECT_FALSE(Ctx(root).ReturnToParent()) << "the root is the leaf now and has no focus";
    EXPECT_EQ(TakeLog(), Lines{});
}

namespace
{
// Fills the archetypes the menu's entities live in, so that their columns
// grow and move.
void Churn(X::Space& space, X::Entity context)
{
    // Each call adds 64 selectables and 64 contexts, built from the same component sets as the
    // fixture's own entities so that they share their archetypes.
    for (int i = 0; i < 64; ++i)
    {
        X::Entity filler = space.CreateEntity();
        space.AddComponent<CName>(filler, "filler");
        space.AddComponent<CTransform>(filler);
        space.AddComponent<CUISelectable>(filler, space, filler, context);
        X::Entity fillerContext = space.CreateEntity();
        space.AddComponent<CHierarchy>(fillerContext, space, fillerContext);
        space.AddComponent<CName>(fillerContext, "filler");
        space.AddComponent<CUIContext>(fillerContext, space, fillerContext);
    }
}
} // namespace

TEST_F(NestedFocusTest, CallbacksThatRestructureTheirEntitiesLeaveNoStaleReference)
{
    // Every callback moves its own entity to another archetype and grows the
    // archetypes the focus code reads; the sanitizer catches any component
    // reference the focus code holds across a callback.
    auto restructure = [this](std::string line)
    {
        return [this, line](X::Space& where, X::Entity entity)
        {
            log.push_back(line);
            Churn(where, root);
            // Toggling the transform makes every call a real move. r1 starts with one, so its
            // select removes it, its deselect adds it back and the next select removes it again;
            // contexts start without one.
            if (where.HasComponent<CTransform>(entity))
                where.RemoveComponent<CTransform>(entity);
            else
                where.AddComponent<CTransform>(entity);
        };
    };
    // Callbacks not replaced here keep the plain logger: "R activated" and "c1 deselected". Of the
    // eleven lines expected below, eight come from restructuring callbacks.
    Sel(r1).SetOnSelect(restructure("r1 selected"));
    Sel(r1).SetOnDeselect(restructure("r1 deselected"));
    Sel(c1).SetOnSelect(restructure("c1 selected"));
    Sel(c1).SetOnAccept(restructure("c1 accepted"));
    Ctx(root).SetOnDeactivated(restructure("R deactivated"));
    Ctx(child).SetOnActivated(restructure("C activated"));
    Ctx(child).SetOnDeactivated(restructure("C deactivated"));
    // A link across contexts: moving down from c1 leaves C for the root, so one navigation runs
    // the deselect, deactivate, activate and select callbacks in a row.
    Sel(c1).SetDown(r1);

    Sel(r1).Select();
    Ctx(child).Activate();
    EXPECT_TRUE(Ctx(root).Accept());
    EXPECT_TRUE(Ctx(child).NavigateDown());
    EXPECT_EQ(TakeLog(),
              (Lines{"R activated", "r1 selected", "r1 deselected", "R deactivated", "C activated", "c1 selected",
                     "c1 accepted", "c1 deselected", "C deactivated", "R activated", "r1 selected"}));
    EXPECT_EQ(Ctx(root).focused, r1);
    EXPECT_TRUE(Ctx(root).activeChild.IsNull());
    EXPECT_TRUE(Ctx(child).focused.IsNull());
}

TEST_F(NestedFocusTest, ACallbackMayRemoveTheComponentThatRaisedIt)
{
    // The running callback's own function object goes with the component; it
    // still reads what it captured afterwards.
    Sel(r1).SetOnSelect(
        [this, line = std::string("r1 selected and removed its selectable")](X::Space& where, X::Entity entity)
        {
            where.RemoveComponent<CUISelectable>(entity);
            log.push_back(line);
        });
    // Select still reports success although its selectable is gone by the time the callback
    // returns.
    EXPECT_TRUE(Sel(r1).Select());
    EXPECT_EQ(TakeLog(), (Lines{"R activated", "r1 selected and removed its selectable"}));
    // The context stores an entity, not a component, so the focus outlives the selectable.
    // Navigation and accept must then cope with a focused entity that lacks one.
    EXPECT_EQ(Ctx(root).focused, r1);
    EXPECT_FALSE(Ctx(root).NavigateDown()) << "the focused entity has no selectable left";
    EXPECT_FALSE(Ctx(root).Accept());
}

TEST(UIColliderTest, OverlapsIncludesTouchingEdges)
{
    X::Space space;
    X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, glm::vec2{100.0f, 100.0f}, glm::vec2{5.0f, 5.0f});
    // The size is measured from the centre to each side: 40 and 8 around (100, 100) give a box
    // from (60, 92) to (140, 108). Were the scale of 5 applied, x would run from -100 to 300.
    const CUICollider& collider = space.AddComponent<CUICollider>(entity, space, entity, glm::vec2{40.0f, 8.0f});
    struct Case
    {
        glm::vec2 min, max;
        bool overlaps;
    };
    // Rows come close to each side in turn: a maximum x of 60 touches the box and 59.99 misses it.
    // The last two lie inside the box and enclose it.
    const Case cases[] = {
        {{130, 105}, {150, 125}, true}, {{140, 92}, {150, 108}, true},     {{140.01f, 92}, {150, 108}, false},
        {{50, 108}, {60, 120}, true},   {{50, 108.01f}, {60, 120}, false}, {{0, 0}, {60, 92}, true},
        {{0, 0}, {59.99f, 92}, false},  {{0, 0}, {60, 91.99f}, false},     {{90, 95}, {110, 105}, true},
        {{0, 0}, {640, 360}, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.min.x << "," << test.min.y << " " << test.max.x << "," << test.max.y);
        EXPECT_EQ(collider.Overlaps(test.min, test.max), test.overlaps) << "the entity's scale does not count";
    }
}

TEST(UIColliderTest, TheBoxFollowsTheWorldPositionThroughTheParents)
{
    X::Space space;
    X::Entity parent = space.CreateEntity();
    space.AddComponent<CHierarchy>(parent, space, parent);
    space.AddComponent<CTransform>(parent, glm::vec2{200.0f, 50.0f});
    X::Entity child = space.CreateEntity();
    space.AddComponent<CTransform>(child, glm::vec2{10.0f, 10.0f});
    space.AddComponent<CHierarchy>(child, space, child, parent);
    // Added last, because giving the child another component afterwards could move it and leave
    // this reference dangling.
    CUICollider& collider = space.AddComponent<CUICollider>(child, space, child, glm::vec2{5.0f, 5.0f});
    // The world centre is (200 + 10, 50 + 10) = (210, 60), so the box starts at (205, 55), exactly
    // this area's corner.
    EXPECT_TRUE(collider.Overlaps({205, 55}, {206, 56}));
    // This area would overlap if the child's local position were used, which would put the box at
    // 5 to 15 on both axes.
    EXPECT_FALSE(collider.Overlaps({0, 0}, {20, 20}));
    collider.SetEnabled(false);
    EXPECT_FALSE(collider.IsEnabled());
}
