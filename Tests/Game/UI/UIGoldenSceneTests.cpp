// One scene of every widget at the window's default 1280 by 720, drawn by the
// game's passes and compared with its golden: a modal with three buttons (the
// second focused), a prompt, a slider, a hex hover, a player portrait with its
// figure in the first player's colours and the winner screen's placing, the
// version line and the credits part of the way up behind them.
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/UI/UICredits.h"
#include "Game/UI/UIGameVersion.h"
#include "Game/UI/UIHexHover.h"
#include "Game/UI/UIModal.h"
#include "Game/UI/UIPlayerPortrait.h"
#include "Game/UI/UIPrompt.h"
#include "Game/UI/UISlider.h"
#include "UIWidgetFixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// At the game window's size: a stack of its own.
class UIGoldenSceneOwnStackTest : public UIWidgetScene<SceneCapture::SceneCaptureTest>
{
  protected:
    UIGoldenSceneOwnStackTest() : UIWidgetScene(hv::WindowSize{1280, 720}) {}

    void TearDown() override
    {
        space.reset();
        roninTexture.reset();
        UIWidgetScene::TearDown();
    }

    // The ronin sheet in a player's palette: the index image with nothing
    // drawn over it.
    int TintedRonin(const Image::PaletteSelection& selection)
    {
        const auto asset = AssetRegistry::GetAsset<AssetRegistry::Asset>("UI:Textures:Ronin:Ronin").lock();
        EXPECT_TRUE(asset);
        if (!asset)
            return 0;
        roninIndex = Image::Load(asset->GetOSPath(), 4);
        const Image overlay = Image::CreateBlank(roninIndex.GetWidth(), roninIndex.GetHeight(), 4);
        roninTinted = Image::CreateBlank(roninIndex.GetWidth(), roninIndex.GetHeight(), 4);
        EXPECT_EQ(roninIndex.ApplyPaletteWithAlpha(overlay, roninTinted, Image::BuildPlayerPalette(selection)),
                  roninIndex.GetPixelCount());
        roninTexture = std::make_unique<TextureWrapper>(roninTinted, GetDevice());
        return roninTexture->GetSlot();
    }

    Image roninIndex;
    Image roninTinted;
    std::unique_ptr<TextureWrapper> roninTexture;
};

TEST_F(UIGoldenSceneOwnStackTest, EveryWidgetInOneScene)
{
    X::Space& s = *space;

    const auto credits = UICredits::Create(s, "Credits", {1.0f, 1.0f}, {0.0f, 0.0f}, {320.0f, 360.0f}, {0.0f, 0.0f});
    s.GetComponent<CTransform>(credits->GetImage()).SetLayer(-0.5f);
    credits->SetDuration(10.0f);
    credits->Start();
    for (int second = 0; second < 4; ++second)
        credits->Update(1.0f);

    const X::Entity sceneContext = SceneContext();
    const auto modal = UIModal::Create(s, sceneContext, X::NullEntity, 3, 0.1f);
    modal->SetVisible(false);
    modal->SetTitle("SAVE LEVEL?");
    modal->SetMessage("Unsaved changes will be lost.");
    modal->SetPosition({360.0f, 200.0f});
    const UI::Callback none = [](X::Space&, X::Entity) {};
    ASSERT_TRUE(modal->SetButtons({{"SAVE", none}, {"DISCARD", none}, {"CANCEL", none}}));
    modal->Open();
    ASSERT_TRUE(s.GetComponent<CUIContext>(sceneContext).NavigateRight());
    for (int frame = 0; frame < 20; ++frame)
        modal->Update(1.0f / 60.0f);

    const auto prompt = UIPrompt::Create(s, {1.0f, 1.0f}, {190.0f, 24.0f}, 0.2f);
    for (int frame = 0; frame < 8; ++frame)
        prompt->Update(0.25f);

    const auto slider = UISlider::Create(s, "Volume", {300.0f, 80.0f}, {360.0f, 64.0f}, 0.7f, 0.1f);

    const X::Entity swatches = Root({600.0f, 300.0f});
    const X::Entity swatch = s.CreateEntity();
    s.AddComponent<CHierarchy>(swatch, s, swatch, swatches);
    s.AddComponent<CTransform>(swatch, glm::vec2(0.0f, 10.0f));
    const auto hover = UIHexHover::Create(s, swatches, 0.2f);
    hover->PlaceOn(swatch);
    hover->SetColour({0.91f, 0.33f, 0.24f, 1.0f});

    const glm::vec4 playerColour{0.91f, 0.33f, 0.24f, 1.0f};
    const auto portrait = UIPlayerPortrait::Create(s, X::NullEntity, {1.0f, 1.0f}, {80.0f, 200.0f}, "P1", "P1", "1ST",
                                                   playerColour, TintedRonin(GetDefaultPaletteChoices()[0]));
    portrait->SetStreakText("x3");
    portrait->SetStreakTextColour({1.0f, 0.85f, 0.3f, 1.0f});

    const auto version = UIGameVersion::Create(s, {1.0f, 1.0f}, {6.0f, 344.0f}, 0.5f);
    // The line depends on the commit being built; the golden shows a fixed one.
    s.GetComponent<CTextBox>(version->GetText()).SetText("build 0123abcd (develop)*", glm::vec4(0.75f));

    const Golden::Pixels frame = Capture(3);
    ASSERT_EQ(frame.width, 1280u);
    ASSERT_EQ(frame.height, 720u);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "UIWidgetsScene", {2, 64}));
}
} // namespace
