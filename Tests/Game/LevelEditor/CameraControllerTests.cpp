/*
 * Tests the level editor camera against a real entity space, with one entity as the camera and one
 * as the cursor. FitToGrid sets the bounds, the cursor's place near a view edge or the pan input
 * supplies the motion, and Update moves the camera over time. The controller's results show up
 * both in its own getters and in the camera's components, where the dirty flag tells whether the
 * view changed.
 */
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/LevelEditor/CameraController.h"
#include "Game/Rendering/CCamera.h"

#include <gtest/gtest.h>

using LevelEditor::CameraController;

namespace
{
class CameraControllerTest : public testing::Test
{
  protected:
    CameraControllerTest()
    {
        // The controller member is built before this body runs, so it is handed entities that have
        // no components yet. The cursor starts in the middle of the 640 x 360 view, away from the
        // edge zones.
        space.AddComponent<CTransform>(camera);
        space.AddComponent<CCamera>(camera).position.z = 5.0f;
        space.AddComponent<CTransform>(cursor).SetPosition({320.0f, 180.0f});
        controller.FitToGrid({480.0f, 276.0f});
    }

    void PutCursor(glm::vec2 at) { space.GetComponent<CTransform>(cursor).SetPosition(at); }
    CCamera& View() { return space.GetComponent<CCamera>(camera); }

    // The order of these members matters: they are initialised from top to bottom, and both
    // entities and the controller need the space.
    X::Space space;
    X::Entity camera = space.CreateEntity();
    X::Entity cursor = space.CreateEntity();
    CameraController controller{space, camera, cursor};
};

TEST_F(CameraControllerTest, BoundsFitTheGridWithAMargin)
{
    struct Case
    {
        glm::vec2 grid;
        glm::vec2 low;
        glm::vec2 high;
    };
    // On each axis the bounds span from 0 to grid size minus view size, whichever way round,
    // widened by 80. A width of 480 gives 480 - 640 = -160, hence -240 to 80; a width of 800 gives
    // 160, hence -80 to 240.
    const Case cases[] = {
        {{480.0f, 276.0f}, {-240.0f, -164.0f}, {80.0f, 80.0f}}, // the standard 40 x 23 level
        {{800.0f, 400.0f}, {-80.0f, -80.0f}, {240.0f, 120.0f}},
        {{640.0f, 360.0f}, {-80.0f, -80.0f}, {80.0f, 80.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.grid.x << " x " << c.grid.y);
        controller.FitToGrid(c.grid);
        EXPECT_EQ(controller.GetBoundsMin(), c.low);
        EXPECT_EQ(controller.GetBoundsMax(), c.high);
    }
}

TEST_F(CameraControllerTest, PositionsOutsideTheBoundsLandOnTheNearestBound)
{
    controller.SetPosition({-80.0f, -10.0f});
    EXPECT_EQ(space.GetComponent<CTransform>(camera).GetPosition(), glm::vec2(-80.0f, -10.0f));
    EXPECT_EQ(View().position, glm::vec3(-80.0f, -10.0f, 5.0f)); // depth kept
    EXPECT_TRUE(View().dirty);

    controller.SetPosition({-1000.0f, 500.0f});
    EXPECT_EQ(controller.GetPosition(), glm::vec2(-240.0f, 80.0f));
    // The target is clamped along with the position, so no leftover distance pulls the camera on
    // afterwards.
    EXPECT_EQ(controller.GetTarget(), glm::vec2(-240.0f, 80.0f));
}

TEST_F(CameraControllerTest, EdgeZonesRampFromTheViewsEdgeToTheirInnerBorder)
{
    struct Case
    {
        float position;
        float extent;
        float ramp;
    };
    const Case cases[] = {
        {0.0f, 640.0f, -1.0f},  {15.0f, 640.0f, -0.5f}, {30.0f, 640.0f, 0.0f},  {320.0f, 640.0f, 0.0f},
        {610.0f, 640.0f, 0.0f}, {625.0f, 640.0f, 0.5f}, {640.0f, 640.0f, 1.0f}, {345.0f, 360.0f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraController::EdgeRamp(c.position, c.extent, 30.0f), c.ramp) << c.position;

    PutCursor({15.0f, 345.0f});
    controller.UpdateEdgePush(0.1f);
    EXPECT_FLOAT_EQ(controller.GetEdgePush().x, -15.0f); // -0.5 x 300 x 0.1
    EXPECT_FLOAT_EQ(controller.GetEdgePush().y, 15.0f);
}

// The push stays while the cursor idles (UpdateEdgePush runs only while it
// moves), so the camera keeps going until it meets the bound.
TEST_F(CameraControllerTest, ALastEdgePushKeepsTheCameraGoingToTheBound)
{
    controller.SetPosition({0.0f, 0.0f});
    PutCursor({0.0f, 180.0f});
    // The cursor on the left edge gives the full ramp of -1, and its centred y gives no vertical
    // push.
    controller.UpdateEdgePush(1.0f / 30.0f);
    PutCursor({320.0f, 180.0f}); // the cursor moves away but no longer updates the push
    for (int frame = 0; frame < 600; ++frame)
        controller.Update(1.0f / 30.0f);
    // The tolerance leaves room for the camera coming to rest up to a tenth short of its target.
    EXPECT_NEAR(controller.GetPosition().x, -240.0f, 0.2f);
    EXPECT_FLOAT_EQ(controller.GetPosition().y, 0.0f);
}

TEST_F(CameraControllerTest, PanInputStepsTowardTheTargetAndStopsWithinATenth)
{
    controller.SetPosition({0.0f, 0.0f});
    controller.SetPanInput({1.0f, 0.0f});
    controller.Update(0.05f);
    // 20 x range x 10 x dt
    EXPECT_FLOAT_EQ(controller.GetPosition().x, 10.0f);
    // The target is taken afresh from the current position, again 20 ahead, so this step is
    // another 10. A target left at 20 would have given a step of only 5.
    controller.Update(0.05f);
    EXPECT_FLOAT_EQ(controller.GetPosition().x, 20.0f); // the input keeps its last value

    controller.SetPanInput({0.0f, 0.0f});
    // The earlier moves left the flag set; clearing it lets the next check show that an update
    // below the threshold does not touch the view.
    View().dirty = false;
    controller.SetPanInput({0.004f, 0.0f}); // a target 0.08 away
    controller.Update(0.05f);
    EXPECT_FLOAT_EQ(controller.GetPosition().x, 20.0f);
    EXPECT_FALSE(View().dirty);
    controller.SetPanInput({0.006f, 0.0f}); // 0.12 away
    controller.Update(0.05f);
    EXPECT_GT(controller.GetPosition().x, 20.0f);
    EXPECT_TRUE(View().dirty);
}
} // namespace
