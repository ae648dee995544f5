#pragma once
// One player's panel on the player select: free until a device joins it, then
// the player picks a robot variant and a colour for each of its four parts,
// sees the robot recoloured at once, and marks ready. Focus runs through four
// contexts: the root (free or ready), the main one (READY, RANDOMIZE, the
// variant and the four parts) and under it the 16-hex colour grid.
//
// The panel makes the two recoloured textures (whole and damaged) the robot
// wears in the arena. Each texture keeps its own image alive, so the match may
// hold them long after the panel is gone; the panel only refills them.
//
// A variant whose sheets are missing, undecodable or of different sizes shows
// a small placeholder instead, with one warning naming the asset.

#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/ECS/Entity.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/UI/UISelectableGroup.h"

#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Input
{
struct MappedInput;
}
namespace X
{
class Space;
}
class TextureWrapper;
class UIHexHover;
class UIRonin;

class UIPlayerSelect
{
  public:
    enum State : int32_t
    {
        kFree = 0,
        kJoined = 1,
        kReady = 2,
    };
    static constexpr const char* kPackage = "UI:Textures:PlayerSelectScreen";
    static constexpr float kHexSpacing = 16.0f;
    static constexpr glm::vec4 kHighlightBlue{0.0f, 0.765f, 1.0f, 1.0f};

    struct Entry
    {
        std::string text;
        std::string name;
        std::function<void()> action;
    };

    // An indexed sheet and its colour sheet, as loaded for recolouring.
    struct SheetPair
    {
        Image indexed;
        Image coloured;
        bool placeholder = false;
    };
    // Loads both by their asset names; a pair that cannot be recoloured
    // (missing, undecodable, sizes apart) comes back as a placeholder, and a
    // warning naming the asset is printed unless `warned` already holds it.
    static SheetPair LoadSheetPair(const std::string& indexedName, const std::string& colouredName,
                                   std::set<std::string>& warned);

    static std::shared_ptr<UIPlayerSelect> Create(X::Space& space, X::Entity parent, glm::vec2 position, int slot);

    UIPlayerSelect(X::Space& space, X::Entity parent, glm::vec2 position, int slot);
    ~UIPlayerSelect();
    UIPlayerSelect(const UIPlayerSelect&) = delete;
    UIPlayerSelect& operator=(const UIPlayerSelect&) = delete;

    void HandleInput(const Input::MappedInput& input);
    void Join(int32_t deviceId);
    void Leave();
    void SetState(int32_t state);
    // Values above 2 are ignored.
    void SetVariant(int32_t variant);
    void SetColour(int part, int32_t paletteIndex, bool noRefresh);
    // The 0-255 RGB of part 0's colour, the one players must not share.
    std::array<int32_t, 3> GetColour() const;
    void Randomize();
    // Loads the variant's four sheets.
    void BuildPreviewImages();
    // Recolours both sheets with the choices and uploads both textures.
    void RecolourPreview();

    int32_t GetState() const { return state; }
    int32_t GetDevice() const { return device; }
    int32_t GetVariant() const { return variant; }
    int GetSlot() const { return slot; }
    int GetSelectedPart() const { return selectedPart; }
    const Image::PaletteSelection& GetColours() const { return colours; }
    const std::shared_ptr<TextureWrapper>& GetFullHealthTexture() const { return fullHealth.texture; }
    const std::shared_ptr<TextureWrapper>& GetDamagedTexture() const { return damaged.texture; }
    const Image& GetFullHealthImage() const { return *fullHealth.image; }
    const Image& GetDamagedImage() const { return *damaged.image; }

    X::Entity GetRootContext() const { return rootContext; }
    X::Entity GetMainContext() const { return mainContext; }
    X::Entity GetColoursContext() const { return coloursContext; }
    X::Entity GetRoot() const { return root; }
    X::Entity GetFrame() const { return frame; }
    X::Entity GetReadyText() const { return readyText; }
    X::Entity GetPressToJoin() const { return pressToJoin; }
    X::Entity GetVariantEntry() const { return variantEntry; }
    X::Entity GetArrowLeft() const { return arrowLeft; }
    X::Entity GetArrowRight() const { return arrowRight; }
    const std::vector<X::Entity>& GetEntries() const { return entriesGroup.GetMembers(); }
    const std::vector<X::Entity>& GetParts() const { return partsGroup.GetMembers(); }
    const std::vector<X::Entity>& GetHexes() const { return coloursGroup.GetMembers(); }
    // The focused selectable of the innermost active context, or null.
    X::Entity GetFocused() const;

  private:
    std::string Name(const std::string& name) const;
    void BuildEntries(X::Entity buttonsRoot);
    void BuildParts(X::Entity partsRoot);
    void BuildColours(X::Entity coloursRoot);
    void ShowMain(bool visible);
    void ShowColours(bool visible);
    void SetFrameColour(glm::vec4 colour);
    void ApplyVariant();

    X::Space* space;
    X::Entity rootContext;
    X::Entity mainContext;
    X::Entity presetsContext;
    X::Entity coloursContext;
    X::Entity root;
    X::Entity frame;
    X::Entity frameBackground;
    X::Entity playerNumber;
    X::Entity flairLeft;
    X::Entity flairRight;
    X::Entity pressToJoin;
    X::Entity readyText;
    X::Entity variantEntry;
    X::Entity arrowLeft;
    X::Entity arrowRight;
    // The captions of RANDOMIZE and the variant, beside their buttons.
    X::Entity variantText;
    std::vector<X::Entity> captions;
    UISelectableGroup entriesGroup;
    UISelectableGroup partsGroup;
    UISelectableGroup coloursGroup;
    std::shared_ptr<UIHexHover> partsHighlight;
    std::shared_ptr<UIHexHover> coloursHighlight;
    std::shared_ptr<UIRonin> preview;
    std::vector<Entry> entries;
    int32_t device = 0;
    int slot = 0;
    int32_t state = kFree;
    int32_t variant = 0;
    int selectedPart = 0;
    Image::PaletteSelection colours{};
    RecolouredTexture damaged;
    RecolouredTexture fullHealth;
    SheetPair fullHealthSheets;
    SheetPair damagedSheets;
    std::set<std::string> warned;
};
