// The UI helpers and widgets on the real device: the entities they make, their
// layout and their state over time, and a missing texture.
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/FontTextureAsset.h"
#include "Engine/Source/Assets/Package.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/SceneTransition.h"
#include "Game/UI/UICredits.h"
#include "Game/UI/UIGameVersion.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIHexHover.h"
#include "Game/UI/UIModal.h"
#include "Game/UI/UIPlayerPortrait.h"
#include "Game/UI/UIPrompt.h"
#include "Game/UI/UIRonin.h"
#include "Game/UI/UISlider.h"
#include "Game/UI/UIVirtualCursor.h"
#include "SoundKitSession.h"
#include "UIWidgetFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using UIHelpersTest = UIWidgetTest;

// The registry hands out a weak pointer, so the asset is locked before its slot is read. A path
// without a texture asset gives -1 instead of a null access.
int32_t SlotOf(const std::string& path)
{
    const auto texture = AssetRegistry::GetAsset<TextureAsset>(path).lock();
    return texture ? texture->GetSlot() : -1;
}

// With the flag after the sizes set to true, the position goes through the signed mapping and the
// scale is a fraction of the screen: (0, 0.5) becomes (320, 270) and (1, 1) becomes (640, 360).
// The second text passes false and keeps (10, 20) as it is. The font size is the y of the size
// pair, which shows where the two differ: (8, 12) gives 12.
TEST_F(UIHelpersTest, CreateTextDefaults)
{
    const X::Entity text = space->CreateEntity();
    UI::CreateText(*space, text, "HELLO", "Greeting", {1.0f, 1.0f}, {0.0f, 0.5f}, {24.0f, 24.0f}, true);
    const CTransform& transform = Get<CTransform>(text);
    EXPECT_EQ(transform.GetPosition(), glm::vec2(320.0f, 270.0f));
    EXPECT_EQ(transform.GetScale(), glm::vec2(640.0f, 360.0f));
    EXPECT_FLOAT_EQ(transform.GetLayer(), 0.19f);
    EXPECT_EQ(Get<CRender>(text).mesh, SharedMeshes::Quad);
    EXPECT_TRUE(Get<CRender>(text).visible);
    const CTextBox& box = Get<CTextBox>(text);
    EXPECT_EQ(box.text, "HELLO");
    EXPECT_EQ(box.alignment, 1);
    EXPECT_EQ(box.fontSize, 24.0f);
    EXPECT_EQ(box.font.lock(), AssetRegistry::GetAsset<FontTextureAsset>("Fonts:Vector:OperationalAmplifier").lock());
    EXPECT_NE(box.font.lock(), nullptr);
    // One white entry for each of the five characters in HELLO.
    EXPECT_EQ(box.colours, std::vector<glm::vec4>(5, glm::vec4(1.0f)));
    EXPECT_EQ(Get<CName>(text).name, "Greeting");
    EXPECT_FALSE(space->HasComponent<CUniformsForward>(text));

    const X::Entity mono = space->CreateEntity();
    UI::CreateText(*space, mono, "X", "Mono", {1.0f, 1.0f}, {10.0f, 20.0f}, {8.0f, 12.0f}, false,
                   "Fonts:Vector:SourceCodePro");
    EXPECT_EQ(Get<CTransform>(mono).GetPosition(), glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(Get<CTextBox>(mono).fontSize, 12.0f);
    EXPECT_EQ(Get<CTextBox>(mono).font.lock(),
              AssetRegistry::GetAsset<FontTextureAsset>("Fonts:Vector:SourceCodePro").lock());
}

// The first sprite goes through the screen mapping: (0, 0) is the centre and (1, 1) the full size.
// The second passes false, so its scale of (5, 17) stays in UI units.
TEST_F(UIHelpersTest, ANormalisedFullSpriteCoversTheScreenWithItsTexture)
{
    const X::Entity sprite = space->CreateEntity();
    UI::CreateSprite(*space, sprite, "Cover", UI::GetPackage("UI:Textures"), "BlackBackground", {1.0f, 1.0f},
                     {0.0f, 0.0f}, true);
    EXPECT_EQ(Get<CTransform>(sprite).GetPosition(), glm::vec2(320.0f, 180.0f));
    EXPECT_EQ(Get<CTransform>(sprite).GetScale(), glm::vec2(640.0f, 360.0f));
    EXPECT_EQ(Get<CTransform>(sprite).GetLayer(), 0.0f);
    EXPECT_EQ(Get<CRender>(sprite).mesh, SharedMeshes::Quad);
    const CUniformsForward& uniforms = Get<CUniformsForward>(sprite);
    EXPECT_EQ(uniforms.textureIndex, SlotOf("UI:Textures:BlackBackground"));
    // The match with SlotOf is backed up here: the slot is a texture of its own and not the
    // fallback that a failed lookup would show.
    EXPECT_NE(uniforms.textureIndex, UI::MissingTextureIndex());
    // A sprite made from a package records that package's own name, which can differ from the path
    // it was looked up by; one made from a path records the path as given.
    EXPECT_EQ(uniforms.textureName, (*AssetRegistry::GetPackage("UI:Textures"))->GetName() + ":BlackBackground");

    const X::Entity byPath = space->CreateEntity();
    UI::CreateSpriteFromPath(*space, byPath, "Knob", "UI:Textures:Slider:Slider", {5.0f, 17.0f}, {1.0f, 2.0f}, false);
    EXPECT_EQ(Get<CUniformsForward>(byPath).textureIndex, SlotOf("UI:Textures:Slider:Slider"));
    EXPECT_EQ(Get<CUniformsForward>(byPath).textureName, "UI:Textures:Slider:Slider");
    EXPECT_EQ(Get<CTransform>(byPath).GetScale(), glm::vec2(5.0f, 17.0f));
    EXPECT_EQ(Get<CName>(byPath).name, "Knob");

    UI::SetVisible(*space, byPath, false);
    EXPECT_FALSE(Get<CRender>(byPath).visible);
}

struct MissingCase
{
    const char* package; // looked up with UI::GetPackage; null: by full path
    const char* texture; // texture name, or the full path
    const char* named;   // what the warning names
};

// Covers both ways to ask for a texture, through a package and by full path, each with the texture
// missing and with the package missing. Whatever fails, the sprite is still built, shows the
// fallback slot and prints one line.
TEST_F(UIHelpersTest, AMissingTextureOrPackageShowsTheMissingTextureWithOneWarning)
{
    const int32_t missing = UI::MissingTextureIndex();
    ASSERT_EQ(missing, SlotOf(TextureAsset::kMissingTextureName));
    // SlotOf gives -1 for an absent asset, so the equality above could hold between two failures.
    // This rules that out before the cases compare against the slot.
    ASSERT_GE(missing, 0);

    // The warning can name just what is known. A package that was found adds its own name,
    // UITextures, in front of the texture; one that was not found leaves the bare texture name, as
    // in the second case. A full path is named as it was passed.
    const MissingCase cases[] = {
        // Named with the package's own name, as the registry file lists it.
        {"UI:Textures", "NoSuchTexture", "UITextures:NoSuchTexture"},
        {"UI:Textures:NoSuchPackage", "Buttons", "Buttons"},
        {nullptr, "UI:Textures:NoSuchTexture", "UI:Textures:NoSuchTexture"},
        {nullptr, "NoSuchPackage:Buttons", "NoSuchPackage:Buttons"},
    };
    for (const MissingCase& c : cases)
    {
        SCOPED_TRACE(c.named);
        const X::Entity sprite = space->CreateEntity();
        // GoogleTest allows one stdout capture at a time, so each case must end its capture before
        // the next begins. The entity is made beforehand, which leaves the output of the sprite
        // call alone to be counted.
        testing::internal::CaptureStdout();
        if (c.package != nullptr)
            UI::CreateSprite(*space, sprite, "Sprite", UI::GetPackage(c.package), c.texture, {1.0f, 1.0f}, {0.0f, 0.0f},
                             false);
        else
            UI::CreateSpriteFromPath(*space, sprite, "Sprite", c.texture, {1.0f, 1.0f}, {0.0f, 0.0f}, false);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Get<CUniformsForward>(sprite).textureIndex, missing);
        // The quotes make this match the whole name: "Buttons" in quotes is not found inside
        // "NoSuchPackage:Buttons".
        EXPECT_NE(out.find(std::string("\"") + c.named + "\""), std::string::npos) << out;
        // Newlines are counted, so a second warning, or one broken over two lines, fails the case.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }

    // A widget whose package is gone is built all the same.
    testing::internal::CaptureStdout();
    const X::Entity sprite = space->CreateEntity();
    UI::CreateSprite(*space, sprite, "Sprite", {}, "Bar", {1.0f, 1.0f}, {0.0f, 0.0f}, false);
    // The sprite starts without a package and so without its texture. Giving it one later replaces
    // the slot, so a failed start does not stick to the entity.
    UI::SetSpriteTexture(Get<CUniformsForward>(sprite), UI::GetPackage("UI:Textures:Slider"), "Bar");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Get<CUniformsForward>(sprite).textureIndex, SlotOf("UI:Textures:Slider:Bar"));
}

using SceneTransitionTest = UIWidgetTest;

// Follows both quads through three stages: as built, after a step of 0.1, and after their timers
// have been put at the end by hand. Both stand at y = 180, half the screen's height, so x alone
// tells where they are.
TEST_F(SceneTransitionTest, TheQuadsCoverSlideAndAreRestored)
{
    SceneTransitionEnter enter(*space, 0.9f);
    SceneTransitionExit exit(*space, 0.9f);
    const CTransform& enterQuad = Get<CTransform>(enter.GetQuad());
    const CTransform& exitQuad = Get<CTransform>(exit.GetQuad());
    EXPECT_EQ(enterQuad.GetPosition(), glm::vec2(320.0f, 180.0f));
    EXPECT_EQ(enterQuad.GetScale(), glm::vec2(640.0f, 360.0f));
    EXPECT_FLOAT_EQ(enterQuad.GetLayer(), 0.9f);
    EXPECT_EQ(exitQuad.GetPosition(), glm::vec2(-640.0f, 180.0f));
    EXPECT_EQ(Get<CName>(enter.GetQuad()).name, "BlackBackground");
    EXPECT_EQ(Get<CUniformsForward>(enter.GetQuad()).textureIndex, SlotOf("UI:Textures:BlackBackground"));

    enter.Update(0.1f);
    exit.Update(0.1f);
    // After the same step the quads stand 80 units either side of the centre at 320: the entering
    // one at 400, the exiting one at 240.
    EXPECT_NEAR(Get<CTransform>(enter.GetQuad()).GetPosition().x, 400.0f, 1e-3f);
    EXPECT_NEAR(Get<CTransform>(exit.GetQuad()).GetPosition().x, 240.0f, 1e-3f);
    EXPECT_EQ(Get<CTransform>(exit.GetQuad()).GetPosition().y, 180.0f);

    // The casts give the list one element type; without them the two different pointer types would
    // not deduce. Through the base, both transitions get the same end state.
    for (SceneTransition* transition : {static_cast<SceneTransition*>(&enter), static_cast<SceneTransition*>(&exit)})
    {
        transition->timer = transition->length;
        transition->active = false;
        // A step of zero adds no time, so the positions that follow come from the timer and the
        // active flag alone. The enter quad is back over the screen at 320, the exit quad one
        // screen width to its left at 320 - 640 = -320.
        transition->Update(0.0f);
    }
    EXPECT_EQ(Get<CTransform>(enter.GetQuad()).GetPosition().x, 320.0f);
    EXPECT_EQ(Get<CTransform>(exit.GetQuad()).GetPosition().x, -320.0f);

    const X::Entity root = Root({100.0f, 0.0f});
    enter.SetParent(root);
    EXPECT_EQ(Get<CHierarchy>(enter.GetQuad()).GetParent(), root);
}

using UIGameVersionTest = UIWidgetTest;

// The expected text is built from the same build information with the same formatter, so the test
// holds for whatever build it runs in. The colour list is compared with the text's length for the
// same reason: one grey entry for each character.
TEST_F(UIGameVersionTest, AGreyLineOfTheBuildStartingAtTheLeft)
{
    const auto version = UIGameVersion::Create(*space, {1.0f, 1.0f}, {10.0f, 10.0f}, 0.5f);
    const X::Entity text = version->GetText();
    const CTextBox& box = Get<CTextBox>(text);
    EXPECT_EQ(box.text, UIGameVersion::FormatText(BuildInfo::Get()));
    EXPECT_EQ(box.alignment, 0);
    EXPECT_EQ(box.fontSize, 8.0f);
    EXPECT_EQ(box.font.lock(), AssetRegistry::GetAsset<FontTextureAsset>("Fonts:Vector:SourceCodePro").lock());
    EXPECT_EQ(box.colours, std::vector<glm::vec4>(box.text.size(), glm::vec4(0.75f)));
    // The entity sits 4 units above the y it was given, which is half the font size of 8; x is
    // kept, as the line starts there.
    EXPECT_EQ(Get<CTransform>(text).GetPosition(), glm::vec2(10.0f, 14.0f));
    EXPECT_FLOAT_EQ(Get<CTransform>(text).GetLayer(), 0.5f);
    EXPECT_EQ(Get<CName>(text).name, "UIGameVersion_Text");
    // The text stands alone: it has no hierarchy component, so code that looks for a parent or
    // children must not assume one here.
    EXPECT_FALSE(space->HasComponent<CHierarchy>(text));
}

// Shared setup for the modal tests: a scene's root focus context with a hidden modal of four
// buttons under it. The four are built once and reused, and the specs a test passes decide how
// many of them are in use. The accept callbacks write to the fixture, so a test can tell which
// button ran.
class UIModalTest : public UIWidgetTest
{
  protected:
    void SetUp() override
    {
        // The base setup comes first because it creates the space that the context and the modal
        // are built in.
        UIWidgetTest::SetUp();
        sceneContext = SceneContext();
        modal = UIModal::Create(*space, sceneContext, X::NullEntity, 4, 0.1f);
        modal->SetVisible(false);
    }

    // Makes n specs labelled B0, B1 and so on, whose callbacks append their index to the accepted
    // list. The index is captured by value, so each keeps its own number after the loop; the
    // fixture is captured by pointer and must outlive the callbacks.
    std::vector<UIModal::ButtonSpec> Specs(int n)
    {
        std::vector<UIModal::ButtonSpec> specs;
        for (int i = 0; i < n; ++i)
            specs.push_back({"B" + std::to_string(i), [this, i](X::Space&, X::Entity) { accepted.push_back(i); }});
        return specs;
    }

    // Buttons come in the order of the row, left to right. The index is not checked, so it has to
    // stay within the four that were built.
    X::Entity Button(int i) { return modal->GetButtons().GetMembers()[i]; }

    SoundKitSession kit;
    X::Entity sceneContext;
    std::shared_ptr<UIModal> modal;
    std::vector<int> accepted;
};

TEST_F(UIModalTest, ButtonsAreLaidOutForTheSpecsAndTheRestDisabledAndHidden)
{
    struct Case
    {
        int specs;
        std::vector<float> xs;
    };
    // The order matters: the same modal goes from three buttons to one and then to four. Shrinking
    // shows that former buttons are switched off, growing that they come back with new places and
    // labels.
    const Case cases[] = {{3, {-100.0f, 0.0f, 100.0f}}, {1, {0.0f}}, {4, {-120.0f, -40.0f, 40.0f, 120.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.specs << " specs");
        ASSERT_TRUE(modal->SetButtons(Specs(c.specs)));
        // Shown after the specs are set, so the loop also proves that showing the whole modal does
        // not bring the unused buttons back.
        modal->SetVisible(true);
        for (int i = 0; i < 4; ++i)
        {
            const bool used = i < c.specs;
            EXPECT_EQ(Get<CUISelectable>(Button(i)).IsEnabled(), used) << i;
            EXPECT_EQ(Get<CRender>(Button(i)).visible, used) << i;
            EXPECT_EQ(Get<CUICollider>(Button(i)).IsEnabled(), used) << i;
            if (used)
            {
                EXPECT_NEAR(Get<CTransform>(Button(i)).GetPosition().x, c.xs[i], 1e-4f) << i;
                EXPECT_EQ(Get<CTextBox>(Button(i)).text, "B" + std::to_string(i));
            }
        }
        // Hiding switches off the collider as well as the drawing, even for a button that is in
        // use.
        modal->SetVisible(false);
        EXPECT_FALSE(Get<CRender>(Button(0)).visible);
        EXPECT_FALSE(Get<CUICollider>(Button(0)).IsEnabled());
    }
}

// Pins the modal's tree and its sizes. The context hangs below the scene's context and the buttons
// below their own root. The message at y = 30 and the button row at y = -60 are local positions,
// so moving the root leaves them as they are.
TEST_F(UIModalTest, ItsEntitiesAsBuilt)
{
    EXPECT_EQ(Get<CName>(modal->GetContext()).name, "UIModalContext");
    EXPECT_EQ(Get<CHierarchy>(modal->GetContext()).GetParent(), sceneContext);
    EXPECT_EQ(Get<CName>(modal->GetRoot()).name, "UIModalRoot");
    EXPECT_EQ(Get<CTransform>(modal->GetWindow()).GetScale(), glm::vec2(400.0f, 200.0f));
    EXPECT_FLOAT_EQ(Get<CTransform>(modal->GetWindow()).GetLayer(), 0.1f);
    EXPECT_EQ(Get<CUniformsForward>(modal->GetWindow()).textureIndex, SlotOf("UI:Textures:UIModal:Modal"));
    EXPECT_EQ(Get<CTextBox>(modal->GetTitle()).text, "TITLE");
    EXPECT_EQ(Get<CTextBox>(modal->GetTitle()).fontSize, 20.0f);
    EXPECT_EQ(Get<CTransform>(modal->GetMessage()).GetPosition(), glm::vec2(0.0f, 30.0f));
    const X::Entity buttonsRoot = Child(modal->GetRoot(), "Buttons Root");
    ASSERT_FALSE(buttonsRoot.IsNull());
    EXPECT_EQ(Get<CTransform>(buttonsRoot).GetPosition(), glm::vec2(0.0f, -60.0f));
    for (int i = 0; i < 4; ++i)
    {
        const X::Entity button = Button(i);
        EXPECT_EQ(Get<CName>(button).name, "Button" + std::to_string(i));
        EXPECT_EQ(Get<CHierarchy>(button).GetParent(), buttonsRoot);
        // A button lies 0.01 above the window's layer of 0.1, so it is not hidden behind the
        // window it stands on.
        EXPECT_FLOAT_EQ(Get<CTransform>(button).GetLayer(), 0.11f);
        EXPECT_EQ(Get<CTransform>(button).GetScale(), glm::vec2(110.0f, 30.0f));
        // A button shows half of its texture's height at a time. The focused look is the other
        // half, chosen with a uvOffset.y of 0.5, as the test of Open checks.
        EXPECT_EQ(Get<CUniformsForward>(button).uvScale, glm::vec2(1.0f, 0.5f));
        EXPECT_EQ(Get<CTextBox>(button).fontSize, 12.0f);
        // The half width of 40 is half the 80 units between neighbours in a full row of four,
        // while the drawn button is 110 wide.
        EXPECT_EQ(Get<CUICollider>(button).halfSize, glm::vec2(40.0f, 8.0f));
        // A horizontal row without wrap-around.
        EXPECT_EQ(Get<CUISelectable>(button).left, i > 0 ? Button(i - 1) : X::NullEntity);
        EXPECT_EQ(Get<CUISelectable>(button).right, i < 3 ? Button(i + 1) : X::NullEntity);
    }
    EXPECT_EQ(Get<CUIContext>(modal->GetContext()).defaultSelectable, Button(0));

    modal->SetTitle("SAVE?");
    modal->SetMessage("The level has changed.");
    modal->SetPosition({320.0f, 180.0f});
    EXPECT_EQ(Get<CTextBox>(modal->GetTitle()).text, "SAVE?");
    EXPECT_EQ(Get<CTextBox>(modal->GetMessage()).text, "The level has changed.");
    EXPECT_EQ(Get<CTransform>(modal->GetRoot()).GetPosition(), glm::vec2(320.0f, 180.0f));
}

// Runs one modal through its whole use: open, pop in, navigate, accept, release. Input is sent to
// the scene's context and not to the modal's own, so the test also shows that the scene passes it
// on to the active child.
TEST_F(UIModalTest, OpenPopsInWithABounceAndFocusesTheFirstButton)
{
    ASSERT_TRUE(modal->SetButtons(Specs(2)));
    modal->Open();
    // Opening focuses the first button, and that makes a single focus sound. Taking the events
    // checks that nothing else was posted on the way.
    EXPECT_EQ(SoundKitSession::TakePostedEvents(), std::vector<uint64_t>{UI::kFocusMovedEvent});
    EXPECT_TRUE(Get<CRender>(modal->GetWindow()).visible);
    EXPECT_EQ(Get<CUIContext>(modal->GetContext()).focused, Button(0));
    EXPECT_EQ(Get<CUniformsForward>(Button(0)).uvOffset.y, 0.5f);
    EXPECT_EQ(Get<CUniformsForward>(Button(0)).colour, glm::vec4(0.0f, 0.765f, 1.0f, 1.0f));

    modal->Update(0.15f);
    // The pop-in takes 0.3, so 0.15 is half of it: 0.5 + 0.5 * 0.71875 = 0.859375, the value of
    // PopInScale(0.5).
    EXPECT_NEAR(Get<CTransform>(modal->GetRoot()).GetScale().x, 0.859375f, 1e-5f);
    modal->Update(0.15f);
    // This step carries the total to 0.45, past the 0.3 of the pop-in, so the scale must stop at 1
    // and not run on.
    modal->Update(0.15f);
    EXPECT_EQ(Get<CTransform>(modal->GetRoot()).GetScale(), glm::vec2(1.0f, 1.0f));
    modal->Update(0.15f); // the pop-in is over: nothing moves
    EXPECT_EQ(Get<CTransform>(modal->GetRoot()).GetScale(), glm::vec2(1.0f, 1.0f));

    EXPECT_TRUE(Get<CUIContext>(sceneContext).NavigateRight());
    EXPECT_EQ(Get<CUniformsForward>(Button(0)).uvOffset.y, 0.0f);
    EXPECT_EQ(Get<CUniformsForward>(Button(0)).colour, glm::vec4(1.0f));
    EXPECT_TRUE(Get<CUIContext>(sceneContext).Accept());
    // The focus had moved one to the right, so the second spec's callback ran, and it ran once.
    EXPECT_EQ(accepted, std::vector<int>{1});

    modal->ReleaseFocus();
    EXPECT_FALSE(Get<CRender>(modal->GetWindow()).visible);
    EXPECT_FALSE(Get<CRender>(Button(1)).visible);
    // Releasing also detaches the modal from its parent: with no active child, input sent to the
    // scene's context no longer ends up here.
    EXPECT_TRUE(Get<CUIContext>(sceneContext).activeChild.IsNull());
}

// With no specs every button is disabled, so there is nothing the focus can go to. The modal then
// stays hidden instead of showing a window that no button could close.
TEST_F(UIModalTest, OpenWithNoSpecsActivatesNothingAndStaysHidden)
{
    ASSERT_TRUE(modal->SetButtons({}));
    modal->Open();
    EXPECT_TRUE(Get<CUIContext>(modal->GetContext()).focused.IsNull());
    EXPECT_FALSE(Get<CRender>(modal->GetWindow()).visible);
    EXPECT_FALSE(Get<CRender>(Button(0)).visible);
}

// A list that is too long is turned down as a whole and not cut to the first four. What the last
// accepted call set up stays: two buttons in use, the third still disabled.
TEST_F(UIModalTest, MoreSpecsThanButtonsAreRefusedAndTheButtonsStay)
{
    ASSERT_TRUE(modal->SetButtons(Specs(2)));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(modal->SetButtons(Specs(5)));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("5 buttons but the modal has 4"), std::string::npos) << out;
    EXPECT_EQ(modal->GetButtonsInUse(), 2);
    EXPECT_TRUE(Get<CUISelectable>(Button(1)).IsEnabled());
    EXPECT_FALSE(Get<CUISelectable>(Button(2)).IsEnabled());
    // Still the place for two buttons, -200 + 400 / 3. Five would have put the first at -200 + 400
    // / 6, about -133.3.
    EXPECT_NEAR(Get<CTransform>(Button(0)).GetPosition().x, -200.0f / 3.0f, 1e-4f);
}

TEST_F(UIModalTest, AReleasedModalsContextNeverCallsIntoIt)
{
    ASSERT_TRUE(modal->SetButtons(Specs(1)));
    // The ids are copied while the modal is there to ask. Its entities belong to the space and
    // live on after the modal object is gone.
    const X::Entity context = modal->GetContext();
    const X::Entity window = modal->GetWindow();
    modal.reset();
    // The focus reaches the released modal's context: its callbacks find no
    // modal and leave its entities alone (ASan reports a use after free).
    Get<CUIContext>(context).Activate();
    EXPECT_FALSE(Get<CUIContext>(context).focused.IsNull());
    // The context could still focus a button, as that is its own work. Showing the window is the
    // modal's, so it stays hidden.
    EXPECT_FALSE(Get<CRender>(window).visible);
    Get<CUIContext>(context).Deactivate();
}

using UIPromptTest = UIWidgetTest;

// The prompt fades in and out and trades its select caption for the back caption while it is faded
// out. The test walks 4 seconds in steps of 0.25, looks at the middle and the end, then turns the
// back caption off again.
TEST_F(UIPromptTest, GlyphsFadeAndTheCaptionAndItsCellsSwitch)
{
    const auto prompt = UIPrompt::Create(*space, {1.0f, 1.0f}, {40.0f, 20.0f}, 0.3f);
    const auto& controller = Get<CUniformsForward>(prompt->GetControllerGlyph());
    EXPECT_EQ(Get<CName>(prompt->GetRoot()).name, "UIPrompt_Root");
    EXPECT_EQ(Get<CTransform>(prompt->GetRoot()).GetPosition(), glm::vec2(40.0f, 20.0f));
    EXPECT_EQ(Get<CName>(prompt->GetKeyboardGlyph()).name, "UIPrompt_Keyboard");
    EXPECT_EQ(Get<CTransform>(prompt->GetKeyboardGlyph()).GetPosition(), glm::vec2(20.0f, 0.0f));
    EXPECT_FLOAT_EQ(Get<CTransform>(prompt->GetKeyboardGlyph()).GetLayer(), 0.3f);
    EXPECT_EQ(controller.textureIndex, SlotOf("UI:Textures:Prompt:Buttons"));
    // The button texture is a grid of four columns and two rows, so a cell is (0.25, 0.5). The
    // controller's select and back cells are the first two of one row; the keyboard's are the last
    // two of the other, from (0.5, 0.5).
    EXPECT_EQ(controller.uvScale, glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(controller.uvOffset, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(Get<CUniformsForward>(prompt->GetKeyboardGlyph()).uvOffset, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(controller.colour.a, 0.0f);
    EXPECT_EQ(Get<CTextBox>(prompt->GetText()).text, "SELECT");
    EXPECT_EQ(Get<CTextBox>(prompt->GetText()).alignment, 0);
    EXPECT_EQ(Get<CTextBox>(prompt->GetText()).fontSize, 9.0f);

    for (int i = 0; i < 4; ++i)
        prompt->Update(0.25f);
    // After 4 * 0.25 = 1 second both glyphs are at half opacity, still on the way that began at 0.
    EXPECT_NEAR(Get<CUniformsForward>(prompt->GetControllerGlyph()).colour.a, 0.5f, 1e-6f);
    EXPECT_NEAR(Get<CUniformsForward>(prompt->GetKeyboardGlyph()).colour.a, 0.5f, 1e-6f);

    // The new caption does not break into the one on show: the text still reads SELECT right after
    // the call and changes during the updates that follow.
    prompt->SetBackText("CANCEL");
    EXPECT_EQ(Get<CTextBox>(prompt->GetText()).text, "SELECT");
    for (int i = 0; i < 12; ++i)
        prompt->Update(0.25f);
    // Twelve more steps make 4 seconds in all. Caption and cells have switched together, and the
    // alpha is back at 0, so the switch is not seen as a jump.
    EXPECT_EQ(Get<CTextBox>(prompt->GetText()).text, "CANCEL");
    EXPECT_EQ(Get<CUniformsForward>(prompt->GetControllerGlyph()).uvOffset, glm::vec2(0.25f, 0.0f));
    EXPECT_EQ(Get<CUniformsForward>(prompt->GetKeyboardGlyph()).uvOffset, glm::vec2(0.75f, 0.5f));
    EXPECT_EQ(Get<CUniformsForward>(prompt->GetControllerGlyph()).colour.a, 0.0f);

    prompt->SetBackEnabled(false);
    // Turning the back caption off does not wait for a fade: SELECT is back at once, without an
    // update. As it is then on show, its new text also appears at once.
    EXPECT_EQ(Get<CTextBox>(prompt->GetText()).text, "SELECT");
    prompt->SetSelectText("PLAY");
    EXPECT_EQ(Get<CTextBox>(prompt->GetText()).text, "PLAY");

    prompt->SetVisible(false);
    EXPECT_FALSE(Get<CRender>(prompt->GetText()).visible);
    EXPECT_FALSE(Get<CRender>(prompt->GetKeyboardGlyph()).visible);
}

using UISliderTest = UIWidgetTest;

TEST_F(UISliderTest, TheValueStepsWithinZeroToOneAndMovesTheKnob)
{
    const auto slider = UISlider::Create(*space, "Volume", {200.0f, 40.0f}, {320.0f, 100.0f}, 0.5f, 0.1f);
    // Looks the transform up at every call, so each use reads the knob's place at that moment.
    auto knobX = [&] { return Get<CTransform>(slider->GetKnob()).GetPosition().x; };
    EXPECT_EQ(Get<CName>(slider->GetBar()).name, "VolumeBar");
    EXPECT_EQ(Get<CName>(slider->GetKnob()).name, "VolumeSlider");
    EXPECT_EQ(Get<CTransform>(slider->GetLeftArrow()).GetPosition(), glm::vec2(-0.45f, 0.0f));
    EXPECT_EQ(Get<CTransform>(slider->GetRightArrow()).GetScale(), glm::vec2(0.05f, 0.09f));
    EXPECT_EQ(Get<CUniformsForward>(slider->GetRightArrow()).textureIndex, SlotOf("UI:Textures:Slider:RightArrow"));
    EXPECT_NEAR(knobX(), 0.0f, 1e-6f);

    // Holds a member function pointer, so that one table can mix steps up and down in the order
    // they are made.
    struct Step
    {
        void (UISlider::*move)();
        float value;
    };
    // From 0.5 a step is 0.1. The two extra steps at 1.0 must leave no trace: the step down after
    // them gives 0.9 at once, and not 1.1 or 1.0.
    const Step steps[] = {
        {&UISlider::StepUp, 0.6f}, {&UISlider::StepUp, 0.7f}, {&UISlider::StepUp, 0.8f}, {&UISlider::StepUp, 0.9f},
        {&UISlider::StepUp, 1.0f}, {&UISlider::StepUp, 1.0f}, {&UISlider::StepUp, 1.0f}, {&UISlider::StepDown, 0.9f},
    };
    for (const Step& step : steps)
    {
        (slider.get()->*step.move)();
        EXPECT_NEAR(slider->value, step.value, 1e-5f);
        // The knob travels from -0.4 to 0.4 for values 0 to 1, so 0.6 stands at 0.6 * 0.8 - 0.4 =
        // 0.08. The left arrow at -0.45 lies just outside that range.
        EXPECT_NEAR(knobX(), step.value * 0.8f - 0.4f, 1e-5f);
    }
    // The loop's tolerance would let 1.000001 pass; repeated adding of 0.1 must not go over the
    // limit by even that much.
    EXPECT_LE(slider->value, 1.0f);

    slider->SetValue(1.5f);
    EXPECT_EQ(slider->value, 1.0f);
    EXPECT_NEAR(knobX(), 0.4f, 1e-6f);
    slider->SetValue(0.05f);
    // 0.05 - 0.1 would be negative, so the step ends on exactly 0 and the knob at its left end.
    slider->StepDown();
    EXPECT_EQ(slider->value, 0.0f);
    EXPECT_NEAR(knobX(), -0.4f, 1e-6f);
}

using UIHexHoverTest = UIWidgetTest;

// The highlight and the button share the panel as parent, so the button's local position can be
// taken over unchanged. In the world the button is at (100 + 2 * 200, 50 + 2 * 100) = (500, 250);
// using that here would apply the panel's transform twice.
TEST_F(UIHexHoverTest, PlaceOnTakesTheEntitysPositionInTheSameFrame)
{
    const X::Entity panel = Root({100.0f, 50.0f}, {2.0f, 2.0f});
    const X::Entity button = space->CreateEntity();
    space->AddComponent<CHierarchy>(button, *space, button, panel);
    space->AddComponent<CTransform>(button, glm::vec2(200.0f, 100.0f));

    const auto hover = UIHexHover::Create(*space, panel, 0.4f);
    hover->PlaceOn(button);
    EXPECT_EQ(Get<CTransform>(hover->GetRoot()).GetPosition(), glm::vec2(200.0f, 100.0f));
    EXPECT_EQ(Get<CHierarchy>(hover->GetRoot()).GetParent(), panel);
    EXPECT_EQ(Get<CName>(hover->GetRoot()).name, "HexBaseRoot");
    EXPECT_EQ(Get<CTransform>(hover->GetBase()).GetScale(), glm::vec2(22.8f, 26.1f));
    EXPECT_FLOAT_EQ(Get<CTransform>(hover->GetBase()).GetLayer(), 0.4f);
    // The coloured hex lies 0.01 above its base, so the base does not cover it.
    EXPECT_FLOAT_EQ(Get<CTransform>(hover->GetColourHex()).GetLayer(), 0.41f);
    EXPECT_EQ(Get<CUniformsForward>(hover->GetColourHex()).textureIndex, SlotOf("UI:Textures:HexHover:Hex"));

    hover->SetColour({1.0f, 0.5f, 0.0f, 1.0f});
    EXPECT_EQ(Get<CUniformsForward>(hover->GetColourHex()).colour, glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));
    // The tint goes to the coloured hex alone; the base keeps its white.
    EXPECT_EQ(Get<CUniformsForward>(hover->GetBase()).colour, glm::vec4(1.0f));
    hover->SetVisible(false);
    EXPECT_FALSE(Get<CRender>(hover->GetBase()).visible);
    EXPECT_FALSE(Get<CRender>(hover->GetColourHex()).visible);
}

using UIPlayerPortraitTest = UIWidgetTest;

// Builds a card whose entity names start with the given prefix, so two cards can be told apart by
// name. The test finds the parts through the hierarchy: the background is a child of the frame,
// the flairs and texts are children of the root.
TEST_F(UIPlayerPortraitTest, TheCardItsFigureAndItsTexts)
{
    const glm::vec4 colour{0.9f, 0.3f, 0.2f, 1.0f};
    auto portrait = UIPlayerPortrait::Create(*space, X::NullEntity, {1.0f, 1.0f}, {160.0f, 180.0f}, "P1", "PLAYER 1",
                                             "3 KILLS", colour, 7);
    const X::Entity root = portrait->GetRoot();
    EXPECT_EQ(Get<CName>(root).name, "P1PortraitRoot");
    const X::Entity frame = Child(root, "P1Frame");
    ASSERT_FALSE(frame.IsNull());
    EXPECT_EQ(Get<CUniformsForward>(frame).colour, colour);
    const X::Entity background = Child(frame, "P1FrameBG");
    ASSERT_FALSE(background.IsNull());
    EXPECT_EQ(Get<CUniformsForward>(background).colour, colour);
    EXPECT_TRUE(Get<CRender>(background).translucent);
    // The background's layer is slightly negative, so it lies behind the frame that it is a child
    // of.
    EXPECT_FLOAT_EQ(Get<CTransform>(background).GetLayer(), -0.01f);
    EXPECT_TRUE(Get<CRender>(Child(root, "P1FlairRight")).translucent);
    EXPECT_EQ(Get<CTransform>(Child(root, "P1FlairLeft")).GetPosition(), glm::vec2(-37.0f, -60.0f));
    const X::Entity top = Child(root, "P1TopText");
    EXPECT_EQ(Get<CTextBox>(top).text, "PLAYER 1");
    EXPECT_EQ(Get<CTextBox>(top).fontSize, 24.0f);
    EXPECT_EQ(Get<CTextBox>(portrait->GetBottomText()).text, "3 KILLS");
    EXPECT_EQ(Get<CTransform>(portrait->GetStreakText()).GetPosition(), glm::vec2(-5.0f, -100.0f));

    // This second reference to the figure matters at the end of the test, where it keeps the
    // figure alive past the portrait.
    std::shared_ptr<UIRonin> ronin = portrait->GetRonin();
    EXPECT_EQ(Get<CName>(ronin->GetRoot()).name, "P1RoninRoot");
    EXPECT_EQ(Get<CHierarchy>(ronin->GetRoot()).GetParent(), root);
    EXPECT_EQ(Get<CTransform>(ronin->GetRoot()).GetScale(), glm::vec2(2.0f, 2.0f));
    const CAnimation& animation = Get<CAnimation>(ronin->GetFigure());
    EXPECT_EQ(animation.textureIndex, 7);
    EXPECT_EQ(animation.columns, 20);
    EXPECT_EQ(animation.rows, 4);
    EXPECT_EQ(animation.frameCount, 5);
    // Five frames from 29 run to 33. With 20 columns, counted row by row from zero, they all lie
    // in the second row, which holds 20 to 39.
    EXPECT_EQ(animation.startFrame, 29);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(animation.frameDurationsMs[frame], 42);
    // 9.5 units right and 7 down, in the quad's own units.
    EXPECT_NEAR(animation.spriteOffset.x * 90.46154f, 9.5f, 1e-4f);
    // The offset is stored as a fraction of the quad, so it is multiplied by the quad's size to
    // get units back: -7 / 56 = -0.125 in y, where negative is down.
    EXPECT_NEAR(animation.spriteOffset.y * 56.0f, -7.0f, 1e-4f);
    EXPECT_EQ(Get<CTransform>(ronin->GetFigure()).GetScale(), glm::vec2(90.46154f, 56.0f));
    EXPECT_EQ(Get<CTransform>(ronin->GetFigure()).GetPosition(), glm::vec2(4.0f, 1.0f));

    // Colours are kept one per character, and setting the text makes a new white list for its
    // length. This first colour is therefore lost when "x3" arrives; to last, a colour has to be
    // set after the text, as the second call does.
    portrait->SetStreakTextColour({1.0f, 0.0f, 0.0f, 1.0f});
    portrait->SetStreakText("x3");
    EXPECT_EQ(Get<CTextBox>(portrait->GetStreakText()).colours, std::vector<glm::vec4>(2, glm::vec4(1.0f)));
    portrait->SetStreakTextColour({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(Get<CTextBox>(portrait->GetStreakText()).colours[1], glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    // The font size is taken from y, so the zero in x has no effect.
    portrait->SetBottomTextSize({0.0f, 16.0f});
    EXPECT_EQ(Get<CTextBox>(portrait->GetBottomText()).fontSize, 16.0f);
    portrait->SetPosition({300.0f, 200.0f});
    EXPECT_EQ(portrait->GetPosition(), glm::vec2(300.0f, 200.0f));

    // Releasing the portrait lets its figure go; the card stays.
    const X::Entity figure = ronin->GetFigure();
    // Both ids are read before the release, because the checks below need them when the figure
    // object is gone.
    const X::Entity roninRoot = ronin->GetRoot();
    portrait.reset();
    EXPECT_TRUE(space->IsValid(figure));
    ronin.reset(); // the test held the last reference
    // Destruction is deferred: releasing the figure queues its entities, and this call removes
    // them. Without it the checks below would come too early.
    space->DestroyPendingEntities();
    EXPECT_FALSE(space->IsValid(figure));
    EXPECT_FALSE(space->IsValid(roninRoot));
    EXPECT_TRUE(space->IsValid(frame));
}

// A pointer that jumps to a UI position of a 640 by 360 window when told to.
class ScriptedMouse : public MouseSource
{
  public:
    void MoveToUI(glm::vec2 position)
    {
        // UI positions count y upwards and window positions downwards, so (100, 120) becomes (100,
        // 240). Fractions are cut off.
        at = {static_cast<int32_t>(position.x), static_cast<int32_t>(360.0f - position.y)};
        // Reports that the pointer moved and not how far; the position itself is read through
        // State.
        motion = {1, 1};
    }
    // Hands out the motion once and clears it. Later updates then see a pointer at rest, which is
    // what lets the cursor's hold and fade run out.
    glm::ivec2 RelativeMotion() override { return std::exchange(motion, glm::ivec2{0, 0}); }
    uint32_t State(int32_t& x, int32_t& y) override
    {
        x = at.x;
        y = at.y;
        // No button is held down.
        return 0;
    }
    glm::ivec2 WindowSize() override { return {640, 360}; }

  private:
    glm::ivec2 at{0, 0};
    glm::ivec2 motion{0, 0};
};

using UIVirtualCursorTest = UIWidgetTest;

// How far the 30 by 30 box around a UI position is from the clear colour:
// the sum of every channel's difference.
long InkAround(const Golden::Pixels& frame, glm::vec2 centre)
{
    // The corner pixel serves as the clear colour, so nothing may be drawn there. The centre must
    // be at least 15 units from the frame's edges, because the box is read without a bounds check.
    const uint8_t* clear = frame.At(0, 0);
    long sum = 0;
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 30; ++x)
        {
            // The frame's rows run from the top, so y is turned round: on a frame 360 high, a
            // centre of (100, 120) reads columns 85 to 114 and rows 225 to 254.
            const uint8_t* p = frame.At(static_cast<uint32_t>(centre.x) - 15 + x,
                                        frame.height - static_cast<uint32_t>(centre.y) - 15 + y);
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(p[c]) - int(clear[c]));
        }
    return sum;
}

// Compares the cursor's alpha with what is really drawn, through three phases: hidden before any
// motion, shown and faded at full opacity, then the same at an opacity of 0.3.
TEST_F(UIVirtualCursorTest, TheArrowFollowsTheCursorAndFadesWithItsTimers)
{
    auto owned = std::make_unique<ScriptedMouse>();
    // The cursor takes ownership of the mouse below. The reference stays usable as long as the
    // cursor keeps it, so the test can go on moving the pointer.
    ScriptedMouse& mouse = *owned;
    const auto cursor = UIVirtualCursor::Create(*space, {320.0f, 180.0f}, X::NullEntity, std::move(owned));
    cursor->SetMouseEnabled(true);
    const X::Entity sprite = cursor->GetSprite();
    EXPECT_EQ(Get<CName>(sprite).name, "Cursor");
    EXPECT_EQ(Get<CTransform>(sprite).GetScale(), glm::vec2(30.0f, 30.0f));
    EXPECT_TRUE(Get<CRender>(sprite).translucent);
    EXPECT_EQ(Get<CUniformsForward>(sprite).textureIndex, SlotOf("UI:Textures:VirtualCursor:Cursor"));
    EXPECT_EQ(Get<CUniformsForward>(sprite).colour, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_EQ(InkAround(Capture(1), {320.0f, 180.0f}), 0) << "hidden until it moves";

    // Needed before the first move: the update that places the cursor does not count as motion, so
    // without it the move below would not show the arrow.
    cursor->Update(0.0f); // the first update only places it
    mouse.MoveToUI({100.0f, 120.0f});
    cursor->Update(0.1f);
    EXPECT_EQ(Get<CUniformsForward>(sprite).colour, glm::vec4(1.0f));
    const Golden::Pixels shown = Capture(1);
    const long full = InkAround(shown, {100.0f, 120.0f});
    // The bound is 30 * 255 = 7650, as much as ten pixels that go from black to white in all three
    // channels.
    EXPECT_GT(full, 30 * 255) << "the arrow is drawn where the cursor is";
    EXPECT_EQ(InkAround(shown, {320.0f, 180.0f}), 0) << "and nowhere else";

    cursor->Update(3.0f); // the hold runs out
    cursor->Update(0.5f); // half the fade
    // The hold lasts 3 seconds and the fade 1, so half a second into the fade leaves half the
    // alpha.
    EXPECT_NEAR(Get<CUniformsForward>(sprite).colour.w, 0.5f, 1e-5f);
    const long half = InkAround(Capture(1), {100.0f, 120.0f});
    // Blending is linear in alpha, so the summed difference from the clear colour halves with it.
    // Comparing with the full arrow keeps the test independent of the arrow's shape.
    EXPECT_NEAR(static_cast<double>(half) / static_cast<double>(full), 0.5, 0.05);

    cursor->SetOpacity(0.3f);
    mouse.MoveToUI({500.0f, 300.0f});
    cursor->Update(0.1f);
    // Moving again ends the fade and brings the cursor back to its set opacity, not to 1.
    EXPECT_FLOAT_EQ(Get<CUniformsForward>(sprite).colour.w, 0.3f);
    const Golden::Pixels dimmed = Capture(1);
    // The old place must be empty again, so the arrow has moved and has not been drawn twice.
    EXPECT_EQ(InkAround(dimmed, {100.0f, 120.0f}), 0);
    EXPECT_NEAR(static_cast<double>(InkAround(dimmed, {500.0f, 300.0f})) / static_cast<double>(full), 0.3, 0.05);

    cursor->Update(3.0f);
    // The whole second of fading this time, after the hold has been used up by the update before.
    cursor->Update(1.0f);
    EXPECT_EQ(Get<CUniformsForward>(sprite).colour.w, 0.0f);
    EXPECT_EQ(InkAround(Capture(1), {500.0f, 300.0f}), 0) << "faded out";
}

// Compares the first and the last of the slots 0 to 3 with fixed values, so a change to either
// default shows up here.
TEST(DefaultPaletteChoices, OnePerPlayerSlot)
{
    const auto& choices = GetDefaultPaletteChoices();
    EXPECT_EQ(choices[0], (Image::PaletteSelection{0, 11, 2, 5}));
    EXPECT_EQ(choices[3], (Image::PaletteSelection{2, 15, 3, 8}));
}

using UICreditsTest = UIWidgetTest;

// The image is placed by its centre, so half its height of 1920 comes into both ends. It starts at
// 0 - 960 = -960, with its top on the bottom of the screen, and ends at 360 + 960 = 1320, with its
// bottom on the top. The way between them is 2280.
TEST_F(UICreditsTest, TheTallImageRunsFromItsTopOnTheAnchorToItsBottomAboveIt)
{
    const auto credits =
        UICredits::Create(*space, "Credits", {1.0f, 1.0f}, {0.0f, 0.0f}, {320.0f, 0.0f}, {0.0f, 360.0f});
    const auto texture = AssetRegistry::GetAsset<TextureAsset>("UI:Textures:Credits:Credits").lock();
    // The expected places below are worked out from this image's size, so a missing or resized
    // texture stops the test here.
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->GetWidth(), 640);
    ASSERT_EQ(texture->GetHeight(), 1920);
    const X::Entity image = credits->GetImage();
    EXPECT_EQ(Get<CName>(image).name, "CreditsCredits");
    EXPECT_EQ(Get<CTransform>(image).GetScale(), glm::vec2(640.0f, 1920.0f));
    EXPECT_EQ(Get<CTransform>(image).GetPosition(), glm::vec2(320.0f, -960.0f));
    EXPECT_EQ(credits->GetTravel().endY, 1320.0f);
    EXPECT_FALSE(credits->IsFinished());

    credits->SetDuration(4.0f);
    credits->Start();
    credits->Update(1.0f);
    credits->Update(1.0f);
    // Two updates of a second have run, yet the image is a quarter of the way in a run of 4. The
    // first update after Start shows the starting place, so the image trails the clock by one
    // update.
    EXPECT_NEAR(Get<CTransform>(image).GetPosition().y, -960.0f + 2280.0f * 0.25f, 1e-3f);
    credits->Update(1.0f);
    // A new duration starts the run over: although the image was already half way, the next update
    // puts it back at -960.
    credits->SetDuration(10.0f);
    credits->Update(1.0f);
    EXPECT_EQ(Get<CTransform>(image).GetPosition().y, -960.0f); // back at its start
    // One second of the new 10 has passed with the image at its start. Eight more bring it to 0.8
    // of the way, -960 + 1824 = 864, and the clock to 9.
    for (int frame = 0; frame < 8; ++frame)
        credits->Update(1.0f);
    EXPECT_FALSE(credits->IsFinished());
    EXPECT_NEAR(Get<CTransform>(image).GetPosition().y, -960.0f + 2280.0f * 0.8f, 1e-3f);
    credits->Update(1.0f);
    // The tenth second since the restart ends the run: the end is judged by the clock and not by
    // the place the image has reached.
    EXPECT_TRUE(credits->IsFinished());
}
} // namespace
