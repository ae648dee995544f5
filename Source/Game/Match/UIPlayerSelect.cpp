/*
 * Runs one player's robot setup panel, from joining to ready. HandleInput passes mapped actions to
 * the root context, and the callbacks set on the selectables change the state, the variant or a
 * part's colour. A variant change loads new sheets, and both kinds of change then refill the two
 * robot textures from the loaded sheets and the shared colour choices. The constructor has to
 * build the contexts first, then entries, parts and colours, because later pieces link to earlier
 * ones. Visibility follows context activation, with SetState making the final adjustments for each
 * state.
 */
#include "Game/Match/UIPlayerSelect.h"

#include "Engine/Source/Assets/Asset.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/Match/PlayerPalette.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIHexHover.h"
#include "Game/UI/UIPlayerPortrait.h"
#include "Game/UI/UIRonin.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
constexpr const char* kEntryFont = "Fonts:Vector:SourceCodePro";
constexpr int kPlaceholderWidth = PlayerContent::kSheetColumns;
constexpr int kPlaceholderHeight = PlayerContent::kSheetRows;

// The index passes through PlayerColours::Row before it reaches the table, and the 0-255 channels
// are scaled to 0-1, so 255 becomes 1.0. Alpha comes from the caller because the palette holds
// only RGB.
glm::vec4 PaletteColour(int32_t index, float alpha)
{
    const PlayerColours::Rgb& rgb = PlayerPalette[PlayerColours::Row(index)];
    return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha};
}

// One opaque magenta texel per sheet cell: loud enough to be seen as missing,
// small enough to cost nothing, and recoloured like any sheet (no coverage).
UIPlayerSelect::SheetPair Placeholder()
{
    UIPlayerSelect::SheetPair pair;
    pair.indexed = Image::CreateBlank(kPlaceholderWidth, kPlaceholderHeight, 4);
    pair.coloured = Image::CreateBlank(kPlaceholderWidth, kPlaceholderHeight, 4);
    uint8_t* pixels = pair.coloured.GetPixels();
    for (int i = 0; i < pair.coloured.GetPixelCount(); ++i)
    {
        const uint8_t magenta[4] = {255, 0, 255, 255};
        std::memcpy(pixels + static_cast<size_t>(i) * 4, magenta, 4);
    }
    pair.placeholder = true;
    return pair;
}

void Warn(std::set<std::string>& warned, const std::string& asset, const std::string& why)
{
    // The insert succeeds only for a name not yet in the set. The panel keeps that set for its
    // whole life, so cycling back to a broken variant does not print the same warning again.
    if (warned.insert(asset).second)
        std::cout << "Player select: " << why << "; the robot preview shows a placeholder\n";
}

// Sets `failed` on an error but does not clear it on success, so one flag can collect the outcome
// of several loads. The caller has to start it at false.
Image LoadImage(const std::string& name, std::set<std::string>& warned, bool& failed)
{
    const std::shared_ptr<AssetRegistry::Asset> asset = AssetRegistry::GetAsset<AssetRegistry::Asset>(name).lock();
    if (!asset)
    {
        Warn(warned, name, "the sheet \"" + name + "\" is not in the asset registry");
        failed = true;
        return {};
    }
    Image image = Image::Load(asset->GetOSPath(), 4);
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
    {
        Warn(warned, name, "the sheet \"" + name + "\" (" + asset->GetOSPath().string() + ") could not be decoded");
        failed = true;
    }
    return image;
}
} // namespace

UIPlayerSelect::SheetPair UIPlayerSelect::LoadSheetPair(const std::string& indexedName,
                                                        const std::string& colouredName,
                                                        std::set<std::string>& warned)
{
    bool failed = false;
    SheetPair pair;
    // Both sheets are tried before the flag is tested, so when both are missing each one gets its
    // own warning. One bad sheet is enough to replace the whole pair, which keeps a real sheet
    // from being matched with a placeholder.
    pair.indexed = LoadImage(indexedName, warned, failed);
    pair.coloured = LoadImage(colouredName, warned, failed);
    if (failed)
        return Placeholder();
    if (pair.indexed.GetWidth() != pair.coloured.GetWidth() || pair.indexed.GetHeight() != pair.coloured.GetHeight())
    {
        Warn(warned, indexedName,
             "the sheet \"" + indexedName + "\" is " + std::to_string(pair.indexed.GetWidth()) + " x " +
                 std::to_string(pair.indexed.GetHeight()) + " but its colours \"" + colouredName + "\" are " +
                 std::to_string(pair.coloured.GetWidth()) + " x " + std::to_string(pair.coloured.GetHeight()));
        return Placeholder();
    }
    return pair;
}

std::shared_ptr<UIPlayerSelect> UIPlayerSelect::Create(X::Space& space, X::Entity parent, glm::vec2 position, int slot)
{
    return std::make_shared<UIPlayerSelect>(space, parent, position, slot);
}

std::string UIPlayerSelect::Name(const std::string& name) const
{
    // The slot keeps names apart when several panels share a space: slot 2 and "Frame" give
    // "PlayerSelect2_Frame". The slot counts from zero here, while the caption shown to players
    // adds one.
    return "PlayerSelect" + std::to_string(slot) + "_" + name;
}

UIPlayerSelect::UIPlayerSelect(X::Space& panelSpace, X::Entity parent, glm::vec2 position, int panelSlot)
    : space(&panelSpace), entriesGroup(panelSpace), partsGroup(panelSpace), coloursGroup(panelSpace), slot(panelSlot)
{
    X::Space& s = *space;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(kPackage);
    // The modulo wraps the default colours, so slot 5 starts with the same choice as slot 1. This
    // must come before BuildParts, which paints its hexes from these values.
    colours = GetDefaultPaletteChoices()[static_cast<size_t>(slot) % 4];

    auto context = [&](const std::string& name, X::Entity parentContext)
    {
        const X::Entity entity = s.CreateEntity();
        UI::AddNode(s, entity, parentContext);
        s.AddComponent<CUIContext>(entity, s, entity);
        s.AddComponent<CName>(entity, Name(name));
        return entity;
    };
    // The contexts form a tree of their own, apart from the visual tree under `parent`: main hangs
    // below the root, and presets and colours hang below main.
    rootContext = context("UIContextRoot", X::NullEntity);
    mainContext = context("UIContextMain", rootContext);
    presetsContext = context("UIContextPresets", mainContext);
    coloursContext = context("UIContextColors", mainContext);
    // These callbacks hold a plain `this`, so the panel has to outlive any activation of its
    // contexts. They let visibility follow focus: activating a context is enough to show its
    // selectables.
    s.GetComponent<CUIContext>(mainContext).SetOnActivated([this](X::Space&, X::Entity) { ShowMain(true); });
    s.GetComponent<CUIContext>(mainContext).SetOnDeactivated([this](X::Space&, X::Entity) { ShowMain(false); });
    s.GetComponent<CUIContext>(coloursContext).SetOnActivated([this](X::Space&, X::Entity) { ShowColours(true); });
    s.GetComponent<CUIContext>(coloursContext).SetOnDeactivated([this](X::Space&, X::Entity) { ShowColours(false); });

    root = UI::CreateGroup(s, parent, Name("Root"), position);

    auto sprite = [&](X::Entity under, const std::string& name, const std::string& texture, glm::vec2 scale,
                      glm::vec2 at)
    {
        const X::Entity entity = s.CreateEntity();
        UI::AddNode(s, entity, under);
        UI::CreateSprite(s, entity, Name(name), package, texture, scale, at, false);
        return entity;
    };
    auto text = [&](X::Entity under, const std::string& name, const std::string& shown, glm::vec2 at, float size,
                    const std::string& font = {})
    {
        const X::Entity entity = s.CreateEntity();
        UI::AddNode(s, entity, under);
        UI::CreateText(s, entity, shown, Name(name), {1.0f, 1.0f}, at, {size, size}, false, font);
        return entity;
    };

    frame = sprite(root, "Frame", "Frame", {120.0f, 180.0f}, {0.0f, 0.0f});
    frameBackground = sprite(frame, "FrameBG", "FrameBackground", {1.0f, 1.0f}, {0.0f, 0.0f});
    s.GetComponent<CTransform>(frameBackground).SetLayer(-0.01f);
    // SetFrameColour gives the background an alpha of 0.3 or 0.5 while the panel is free or
    // joined, so it has to be drawn as translucent.
    s.GetComponent<CRender>(frameBackground).translucent = true;
    playerNumber = text(root, "PlayerNumber", "P" + std::to_string(slot + 1), {-14.0f, 90.0f}, 20.0f);
    flairLeft = sprite(root, "FlairLeft", "FlairLeft", {60.0f, 20.0f}, {-30.0f, -60.0f});
    flairRight = sprite(root, "FlairRight", "FlairRight", {60.0f, 20.0f}, {30.0f, -60.0f});
    s.GetComponent<CRender>(flairLeft).translucent = true;
    s.GetComponent<CRender>(flairRight).translucent = true;
    pressToJoin = text(root, "PressToJoin", "PRESS\nTO JOIN", {0.0f, -55.0f}, 10.0f);
    const X::Entity buttonsRoot = UI::CreateGroup(s, root, Name("ButtonsRoot"), {0.0f, 0.0f});
    // Smaller than the player number: at 20 the captions of neighbouring
    // panels run into each other in this font.
    readyText = text(root, "ReadyText", "READY?", {0.0f, -63.0f}, 14.0f);
    UI::SetVisible(s, readyText, false);

    // BuildEntries has to run before BuildParts, which uses variantEntry and the third entry as
    // link targets.
    BuildEntries(buttonsRoot);
    const X::Entity partsRoot = UI::CreateGroup(s, root, Name("PartsRoot"), {-23.0f, -140.0f});
    BuildParts(partsRoot);
    const X::Entity coloursRoot = UI::CreateGroup(s, root, Name("ColorsRoot"), {-31.0f, -140.0f - 21.0f});
    BuildColours(coloursRoot);

    // The preview must exist before the SetVariant and SetState calls below, since the first gives
    // it a texture and the second toggles its visibility. Until then it carries the
    // missing-texture index.
    preview = UIRonin::Create(s, root, {2.0f, 2.0f}, {0.0f, 0.0f}, Name("RobotPreview"), UI::MissingTextureIndex());
    arrowLeft = sprite(buttonsRoot, "ArrowLeft", "FlairLeft", {15.0f, 15.0f}, {-45.0f, -120.0f});
    arrowRight = sprite(buttonsRoot, "ArrowRight", "FlairRight", {15.0f, 15.0f}, {45.0f, -120.0f});
    for (X::Entity arrow : {arrowLeft, arrowRight})
    {
        s.GetComponent<CRender>(arrow).translucent = true;
        UI::SetVisible(s, arrow, false);
    }
    // Both need the finished groups, and ShowColours also uses the highlight made by BuildColours,
    // so neither can move above the build calls.
    ShowMain(false);
    ShowColours(false);

    SetVariant(0);
    SetState(kFree);
}

UIPlayerSelect::~UIPlayerSelect() = default;

void UIPlayerSelect::BuildEntries(X::Entity buttonsRoot)
{
    X::Space& s = *space;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(kPackage);
    // The positions matter: Start runs entry 0, the loop below treats entry 2 as the variant, and
    // BuildParts links entry 2 to the first part. The variant has no text here because
    // ApplyVariant fills its caption, and no action because sideways moves change it.
    entries = {
        {"READY", "Ready",
         [this]
         {
             UI::PlaySound(UI::kSoundAccepted);
             SetState(kReady);
         }},
        {"RANDOMIZE", "Randomize", [this] { Randomize(); }},
        {"", "Variant", {}},
    };
    const auto leave = [this](X::Space&, X::Entity) { Leave(); };
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const X::Entity entity = s.CreateEntity();
        UI::AddNode(s, entity, buttonsRoot);
        CUISelectable& selectable = s.AddComponent<CUISelectable>(entity, s, entity, mainContext, i == 0);
        selectable.SetOnBack(leave);
        // The empty action of the variant is skipped, as calling an empty std::function throws.
        // The action is copied into the handler, so the handler does not refer back into the
        // entries vector.
        if (entries[i].action)
            selectable.SetOnAccept([action = entries[i].action](X::Space&, X::Entity) { action(); });
        entriesGroup.Add(entity);
    }
    entriesGroup.LinkNeighbours(false, true);

    // READY: the glow, with the ready text while it is focused.
    const X::Entity ready = entriesGroup.GetMembers()[0];
    UI::CreateSprite(s, ready, Name(entries[0].name), package, "Glow", {80.0f, 100.0f}, {0.0f, 0.0f}, false);
    s.GetComponent<CTransform>(ready).SetLayer(-0.01f);
    s.GetComponent<CUniformsForward>(ready).colour.a = 0.5f;
    CUISelectable& readySelectable = s.GetComponent<CUISelectable>(ready);
    readySelectable.SetOnSelect(
        [this](X::Space& sp, X::Entity entity)
        {
            UI::PlaySound(UI::kSoundFocusMoved);
            sp.GetComponent<CUniformsForward>(entity).colour.a = 1.0f;
            UI::SetVisible(sp, readyText, true);
        });
    readySelectable.SetOnDeselect(
        [this](X::Space& sp, X::Entity entity)
        {
            sp.GetComponent<CUniformsForward>(entity).colour.a = 0.5f;
            // SetState stores the new state before it switches context. If that switch takes focus
            // off READY, this handler already sees kReady and leaves the text showing.
            if (state != kReady)
                UI::SetVisible(sp, readyText, false);
        });

    // RANDOMIZE and the variant: a button with its caption beside it, lit
    // while focused; the variant also shows its arrows.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const X::Entity button = entriesGroup.GetMembers()[i];
        // The variant sits at -120, the same height as the two arrows placed by the constructor,
        // so the arrows flank it. Moving one means moving the other.
        const glm::vec2 at{0.0f, i == 1 ? -100.0f : -120.0f};
        UI::CreateSprite(s, button, Name(entries[i].name), package, "Button", {70.0f, 16.0f}, at, false);
        s.GetComponent<CUniformsForward>(button).shade = 0.5f;
        const X::Entity caption = s.CreateEntity();
        UI::AddNode(s, caption, buttonsRoot);
        UI::CreateText(s, caption, entries[i].text, Name(entries[i].name + "Text"), {1.0f, 1.0f}, at, {8.0f, 8.0f},
                       false, kEntryFont);
        // The caption is a sibling of its button, not a child, so hiding the button does not cover
        // it. ShowMain walks this list to hide and show the captions as well.
        captions.push_back(caption);
        const bool isVariant = i == 2;
        CUISelectable& selectable = s.GetComponent<CUISelectable>(button);
        selectable.SetOnSelect(
            [this, isVariant](X::Space& sp, X::Entity entity)
            {
                UI::PlaySound(UI::kSoundFocusMoved);
                CUniformsForward& uniforms = sp.GetComponent<CUniformsForward>(entity);
                uniforms.colour = kHighlightBlue;
                uniforms.tint = 0.5f;
                if (isVariant)
                {
                    UI::SetVisible(sp, arrowLeft, true);
                    UI::SetVisible(sp, arrowRight, true);
                }
            });
        selectable.SetOnDeselect(
            [this, isVariant](X::Space& sp, X::Entity entity)
            {
                CUniformsForward& uniforms = sp.GetComponent<CUniformsForward>(entity);
                uniforms.colour = glm::vec4(1.0f);
                uniforms.tint = 0.0f;
                if (isVariant)
                {
                    UI::SetVisible(sp, arrowLeft, false);
                    UI::SetVisible(sp, arrowRight, false);
                }
            });
        if (isVariant)
        {
            variantEntry = button;
            variantText = caption;
            // Sideways moves on the variant step through the three robots and wrap around: from 2,
            // right gives 3 % 3 = 0.
            selectable.SetOnEdgeRight(
                [this](X::Space&, X::Entity)
                {
                    UI::PlaySound(UI::kSoundAccepted);
                    SetVariant((variant + 1) % 3);
                });
            selectable.SetOnEdgeLeft(
                [this](X::Space&, X::Entity)
                {
                    UI::PlaySound(UI::kSoundAccepted);
                    // Zero needs its own case because -1 % 3 is -1 in C++, which SetVariant would
                    // ignore, leaving the left arrow stuck on the first robot.
                    SetVariant(variant == 0 ? 2 : variant - 1);
                });
        }
    }
}

void UIPlayerSelect::BuildParts(X::Entity partsRoot)
{
    X::Space& s = *space;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(kPackage);
    for (int i = 0; i < 4; ++i)
    {
        const X::Entity part = s.CreateEntity();
        UI::AddNode(s, part, partsRoot);
        UI::CreateSprite(s, part, Name("Part" + std::to_string(i)), package, "Hex", {14.0f, 16.0f},
                         {kHexSpacing * static_cast<float>(i), 0.0f}, false);
        s.GetComponent<CUniformsForward>(part).colour = PaletteColour(colours[i], 0.5f);
        CUISelectable& selectable = s.AddComponent<CUISelectable>(part, s, part, mainContext);
        selectable.SetUp(variantEntry);
        selectable.SetOnSelect(
            [this, i](X::Space& sp, X::Entity entity)
            {
                UI::PlaySound(UI::kSoundFocusMoved);
                // The colour grid serves all four parts, so the focused part is remembered here
                // and the hex handlers write to it.
                selectedPart = i;
                partsHighlight->PlaceOn(entity);
                partsHighlight->SetColour(PaletteColour(colours[i], 1.0f));
                partsHighlight->SetVisible(true);
                // Opening the grid should land on the part's present colour. Focusing a hex
                // recolours the part at once, so a default left over from another part would
                // overwrite this part's colour merely by opening the grid.
                sp.GetComponent<CUIContext>(coloursContext).defaultSelectable =
                    coloursGroup.GetMembers()[PlayerColours::Row(colours[i])];
            });
        selectable.SetOnDeselect([this](X::Space&, X::Entity) { partsHighlight->SetVisible(false); });
        // Accept and a downward move both open the grid below, and the top row of the grid closes
        // it again on an upward move.
        const auto open = [this](X::Space& sp, X::Entity) { sp.GetComponent<CUIContext>(coloursContext).Activate(); };
        selectable.SetOnAccept(open);
        selectable.SetOnEdgeDown(open);
        selectable.SetOnBack([this](X::Space&, X::Entity) { Leave(); });
        partsGroup.Add(part);
    }
    partsGroup.LinkNeighbours(true, true);
    // This joins the two groups: down from the variant enters the first part, and each part's up
    // link set above leads back to the variant.
    s.GetComponent<CUISelectable>(entriesGroup.GetMembers()[2]).SetDown(partsGroup.GetMembers()[0]);
    // The handlers above use this highlight through `this`, so it may be created after them, but
    // it has to exist before any part is focused.
    partsHighlight = UIHexHover::Create(s, partsRoot, 0.01f);
    partsHighlight->SetVisible(false);
}

void UIPlayerSelect::BuildColours(X::Entity coloursRoot)
{
    X::Space& s = *space;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(kPackage);
    // This is 16 * sqrt(3) / 2. With rows shifted by half a spacing, hexes in adjacent rows are
    // sqrt(8 * 8 + 13.8564 * 13.8564) = 16 apart, the same as within a row. It has to change along
    // with kHexSpacing.
    constexpr float kRow = 13.8564f;
    for (int k = 0; k < 16; ++k)
    {
        glm::vec2 at;
        // The rows hold 5, 6 and 5 hexes: 0-4, 5-10 and 11-15. The middle row starts half a
        // spacing to the left, so hex 5 is at x -8 and hex 10 at x 72, while the outer rows run
        // from 0 to 64.
        if (k < 5)
            at = {kHexSpacing * static_cast<float>(k), 0.0f};
        else if (k < 11)
            at = {kHexSpacing * static_cast<float>(k - 5) - kHexSpacing / 2.0f, -kRow};
        else
            at = {kHexSpacing * static_cast<float>(k - 11), -2.0f * kRow};
        const X::Entity hex = s.CreateEntity();
        UI::AddNode(s, hex, coloursRoot);
        UI::CreateSprite(s, hex, Name("Color" + std::to_string(k)), package, "Hex", {14.0f, 16.0f}, at, false);
        s.GetComponent<CUniformsForward>(hex).colour = PaletteColour(k, 1.0f);
        CUISelectable& selectable = s.AddComponent<CUISelectable>(hex, s, hex, coloursContext, k == 0);
        selectable.SetOnSelect(
            [this, k](X::Space& sp, X::Entity entity)
            {
                UI::PlaySound(UI::kSoundFocusMoved);
                coloursHighlight->PlaceOn(entity);
                coloursHighlight->SetColour(PaletteColour(k, 1.0f));
                partsHighlight->SetColour(PaletteColour(k, 1.0f));
                // Focus alone applies the colour, which gives a live preview. The earlier colour
                // is not kept, so leaving the grid by any route keeps the hex focused last.
                SetColour(selectedPart, k, false);
                sp.GetComponent<CUIContext>(coloursContext).defaultSelectable = entity;
            });
        selectable.SetOnAccept(
            [this, k](X::Space& sp, X::Entity)
            {
                UI::PlaySound(UI::kSoundAccepted);
                SetColour(selectedPart, k, false);
                sp.GetComponent<CUIContext>(coloursContext).Deactivate();
            });
        if (k < 5)
            selectable.SetOnEdgeUp([this](X::Space& sp, X::Entity)
                                   { sp.GetComponent<CUIContext>(coloursContext).Deactivate(); });
        coloursGroup.Add(hex);
    }
    coloursGroup.LinkNeighbours(true, false);
    const std::vector<X::Entity>& hexes = coloursGroup.GetMembers();
    auto at = [&](int k) -> CUISelectable& { return s.GetComponent<CUISelectable>(hexes[static_cast<size_t>(k)]); };
    // The group links hexes by index and knows nothing of rows, so the row ends are set by hand.
    // The middle row stops at both ends, while the ends of the shorter rows lead outward to hexes
    // 5 and 10.
    at(5).SetLeft(X::NullEntity);
    at(10).SetRight(X::NullEntity);
    at(0).SetLeft(hexes[5]);
    at(4).SetRight(hexes[10]);
    at(11).SetLeft(hexes[5]);
    at(15).SetRight(hexes[10]);
    for (int k = 0; k < 5; ++k)
        at(k).SetDown(hexes[static_cast<size_t>(k + 5)]);
    // Vertical links go to a touching hex: 7 goes up to 2 and down to 13, and both lead back to 7.
    for (int k = 5; k < 10; ++k)
    {
        at(k).SetUp(hexes[static_cast<size_t>(k - 5)]);
        at(k).SetDown(hexes[static_cast<size_t>(k + 6)]);
    }
    // Hex 10 cannot use the loop's offsets: 10 - 5 would stay in its own row and 10 + 6 would run
    // past the last hex, 15. It borrows the neighbours at the right end instead.
    at(10).SetUp(hexes[4]);
    at(10).SetDown(hexes[15]);
    for (int k = 11; k < 16; ++k)
        at(k).SetUp(hexes[static_cast<size_t>(k - 6)]);
    coloursHighlight = UIHexHover::Create(s, coloursRoot, 0.03f);
    coloursHighlight->SetVisible(false);
}

void UIPlayerSelect::ShowMain(bool visible)
{
    // The arrows and the ready text are left out because they follow focus, not the context. They
    // are switched by the select handlers and by SetState.
    X::Space& s = *space;
    for (X::Entity entry : entriesGroup.GetMembers())
        UI::SetVisible(s, entry, visible);
    for (X::Entity caption : captions)
        UI::SetVisible(s, caption, visible);
    for (X::Entity part : partsGroup.GetMembers())
        UI::SetVisible(s, part, visible);
}

void UIPlayerSelect::ShowColours(bool visible)
{
    for (X::Entity hex : coloursGroup.GetMembers())
        UI::SetVisible(*space, hex, visible);
    coloursHighlight->SetVisible(visible);
}

void UIPlayerSelect::SetFrameColour(glm::vec4 colour)
{
    space->GetComponent<CUniformsForward>(frame).colour = colour;
    space->GetComponent<CUniformsForward>(frameBackground).colour = colour;
}

X::Entity UIPlayerSelect::GetFocused() const
{
    const X::Entity leaf = space->GetComponent<CUIContext>(rootContext).GetActiveLeaf();
    return space->GetComponent<CUIContext>(leaf).focused;
}

void UIPlayerSelect::Join(int32_t deviceId)
{
    device = deviceId;
    SetState(kJoined);
}

// Only the device and the state are reset. The colours and the variant stay, so the next player to
// join starts from the choices left on the panel.
void UIPlayerSelect::Leave()
{
    device = 0;
    SetState(kFree);
}

void UIPlayerSelect::SetState(int32_t newState)
{
    X::Space& s = *space;
    // The state is stored before any context is activated, since callbacks fired by the activation
    // read it. In each case below, activation also comes before the explicit visibility calls,
    // because ShowMain may run from it and would otherwise undo them.
    state = newState;
    const bool free = state == kFree;
    UI::SetVisible(s, flairLeft, free);
    UI::SetVisible(s, flairRight, free);
    preview->SetVisible(!free);
    switch (state)
    {
    case kFree:
        s.GetComponent<CUIContext>(rootContext).Activate();
        SetFrameColour({1.0f, 1.0f, 1.0f, 0.3f});
        UI::SetVisible(s, pressToJoin, true);
        UI::SetVisible(s, readyText, false);
        UI::SetVisible(s, entriesGroup.GetMembers()[0], false);
        break;
    case kJoined:
        s.GetComponent<CUIContext>(mainContext).Activate();
        SetFrameColour({1.0f, 1.0f, 1.0f, 0.5f});
        s.GetComponent<CTextBox>(playerNumber).SetColour(glm::vec4(1.0f));
        // This restores the question when a player steps back from ready, where the text was
        // changed to "READY".
        s.GetComponent<CTextBox>(readyText).SetText("READY?", glm::vec4(1.0f));
        UI::SetVisible(s, pressToJoin, false);
        UI::SetVisible(s, entriesGroup.GetMembers()[0], true);
        break;
    case kReady:
        s.GetComponent<CUIContext>(rootContext).Activate();
        // The frame takes part 0's colour, the same one GetColour reports as the player's own.
        SetFrameColour(PaletteColour(colours[0], 1.0f));
        s.GetComponent<CTextBox>(readyText).SetText("READY", glm::vec4(1.0f));
        UI::SetVisible(s, readyText, true);
        UI::PlaySound(UI::kSoundAccepted);
        break;
    default:
        break;
    }
}

void UIPlayerSelect::HandleInput(const Input::MappedInput& input)
{
    CUIContext& context = space->GetComponent<CUIContext>(rootContext);
    // The chain handles one action per call, and the earlier test wins: if Down and Accept arrive
    // together, only Down is carried out.
    if (input.HasAction("ACTION_Down"))
        (void)context.NavigateDown();
    else if (input.HasAction("ACTION_Up"))
        (void)context.NavigateUp();
    else if (input.HasAction("ACTION_left"))
        (void)context.NavigateLeft();
    else if (input.HasAction("ACTION_Right"))
        (void)context.NavigateRight();
    else if (input.HasAction("ACTION_Accept"))
        (void)context.Accept();
    else if (input.HasAction("ACTION_Back"))
    {
        // Back undoes one step. A ready player returns to joined and keeps the panel. A joined
        // player's Back goes to the contexts first, where entries and parts answer it by leaving.
        // The hexes have no back handler, so ReturnToParent is tried when Back returns false. A
        // free panel ignores it.
        if (state == kReady)
            SetState(kJoined);
        else if (state == kJoined && !space->GetComponent<CUIContext>(rootContext).Back())
            (void)space->GetComponent<CUIContext>(rootContext).ReturnToParent();
    }
    else if (input.HasAction("ACTION_Start"))
    {
        // Start runs READY's action directly, so a joined player can get ready wherever the focus
        // is, even inside the colour grid.
        if (state == kJoined)
            entries[0].action();
    }
}

void UIPlayerSelect::SetColour(int part, int32_t paletteIndex, bool noRefresh)
{
    if (part < 0 || part > 3)
        return;
    // The choice is stored before the recolouring below, which reads the whole array. With
    // `noRefresh` set, the hex changes but the robot textures keep the old colour until the next
    // RecolourPreview.
    colours[static_cast<size_t>(part)] = paletteIndex;
    CUniformsForward& uniforms = space->GetComponent<CUniformsForward>(partsGroup.GetMembers()[static_cast<size_t>(part)]);
    // Only the RGB is replaced. Keeping the alpha leaves the part hexes at the 0.5 they were built
    // with.
    uniforms.colour = PaletteColour(paletteIndex, uniforms.colour.a);
    if (!noRefresh)
        RecolourPreview();
}

std::array<int32_t, 3> UIPlayerSelect::GetColour() const
{
    const PlayerColours::Rgb& rgb = PlayerPalette[PlayerColours::Row(colours[0])];
    return {rgb[0], rgb[1], rgb[2]};
}

void UIPlayerSelect::SetVariant(int32_t value)
{
    // The variant indexes both the name table and the robot sheet table without further checks, so
    // a value outside 0-2 must not get past this point.
    if (value < 0 || value > 2)
        return;
    variant = value;
    ApplyVariant();
}

void UIPlayerSelect::ApplyVariant()
{
    space->GetComponent<CTextBox>(variantText)
        .SetText(std::string(PlayerVariantNames[static_cast<size_t>(variant)]), glm::vec4(1.0f));
    // The order is fixed: load the sheets, fill the textures from them, then hand the whole
    // robot's texture to the preview, which dereferences the pointer. The damaged texture is
    // filled too but not shown here.
    BuildPreviewImages();
    RecolourPreview();
    preview->SetTexture(*fullHealth.texture);
}

void UIPlayerSelect::Randomize()
{
    UI::PlaySound(UI::kSoundAccepted);
    // The low four bits give 0-15, one for each of the 16 hexes, and the remainder below gives
    // 0-2. The parts are drawn independently, so colours may repeat.
    for (int i = 0; i < 4; ++i)
        SetColour(i, std::rand() & 15, false);
    variant = std::rand() % 3;
    ApplyVariant();
}

void UIPlayerSelect::BuildPreviewImages()
{
    const PlayerContent::RobotSheets& sheets = PlayerContent::kRobots[static_cast<size_t>(variant)];
    // Each pair falls back on its own, so a missing damaged sheet leaves the whole robot's preview
    // intact. The textures keep their old contents until RecolourPreview runs.
    fullHealthSheets = LoadSheetPair(std::string(sheets.indexed), std::string(sheets.colored), warned);
    damagedSheets = LoadSheetPair(std::string(sheets.damagedIndexed), std::string(sheets.damagedColored), warned);
}

void UIPlayerSelect::RecolourPreview()
{
    if (fullHealthSheets.indexed.GetPixels() == nullptr)
        return; // before the first variant is loaded
    // Each recolouring starts from the kept sheets, not from the last result, so colour changes do
    // not build on one another and need no reload from disk.
    Recolour(fullHealth, fullHealthSheets.indexed, fullHealthSheets.coloured, colours);
    Recolour(damaged, damagedSheets.indexed, damagedSheets.coloured, colours);
}
