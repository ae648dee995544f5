#pragma once
// Sprite animation component: one clip over a sprite sheet, a texture cut into
// a grid of `columns` by `rows` equal cells numbered row by row. The clip shows
// `frameCount` frames starting at cell `startFrame`, each for its entry of
// `frameDurationsMs`; the animation pass steps it once per frame and turns the
// shown cell into texture coordinates.
//
// Timing: a frame stays while its elapsed time, truncated to whole milliseconds,
// does not exceed its duration; the step that finds it exceeded moves to the next
// frame and restarts the timer at 0 (the overshoot and that step's dt are
// dropped). A non-looping clip that passes its last frame sets `finished` and
// calls `onFinished` once; later steps change nothing until another clip is
// loaded or assigned.
//
// A clip whose frame count lies outside 1..kMaxFrames (or whose current frame
// lies outside its frames) is never stepped, and a grid without columns or rows
// yields no cell coordinates: the component refuses such clips rather than read
// past its duration table or divide by zero.

#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string_view>

class TextureAsset;
class TextureWrapper;
namespace AssetRegistry
{
class Package;
}

struct CAnimation
{
    static constexpr int32_t kMaxFrames = 128;

    // Texture-coordinate scale and offset of the shown cell.
    struct CellCoordinates
    {
        glm::vec2 scale;
        glm::vec2 offset;
    };

    bool paused = false;
    int32_t textureIndex = -1; // slot of the sheet in the global texture array; -1 = none
    float frameAspect = 1.0f;  // width / height of one cell
    int32_t columns = 1;
    int32_t rows = 1;
    std::function<void(CAnimation&)> onFinished;
    glm::vec2 frameScale{1.0f, 1.0f};
    glm::vec2 cellOffset{0.0f, 0.0f};
    glm::vec2 spriteScale{1.0f, 1.0f};
    glm::vec2 spriteOffset{0.0f, 0.0f};
    std::array<int32_t, kMaxFrames> frameDurationsMs{};
    int32_t frameCount = 1;
    int32_t startFrame = 0;
    bool loop = true;
    bool reversed = false;
    int32_t priority = 0; // read by the player animation controller only
    int32_t currentFrame = 0;
    int32_t shownFrame = -1; // -1 until the first step
    bool finished = false;
    float frameTimer = 0.0f; // seconds on the current frame

    void StepFrames(float dt);
    void UpdateShownFrame();

    // Replaces the clip by the library's clip of that name for this clip's sheet.
    void LoadPreset(std::string_view name);
    // The same for the sheet of `texture` while that asset is alive, else for this
    // clip's sheet (Assets/CAnimationSpriteSheet.cpp).
    void LoadPreset(std::string_view name, const std::weak_ptr<TextureAsset>& texture);

    // Sets the sprite sheet (Assets/CAnimationSpriteSheet.cpp, in the texture
    // assets' module): the texture's slot, the grid, the cell aspect (texture
    // width / columns) / (height / rows) and spriteScale.x = that aspect. The
    // named texture asset must exist
    // (std::runtime_error naming it otherwise); columns and rows must be
    // positive (std::invalid_argument).
    void SetSpriteSheet(const TextureWrapper& texture, int32_t columns, int32_t rows);
    void SetSpriteSheetByName(std::string_view textureName, int32_t columns, int32_t rows);
    void SetSpriteSheetFromPackage(AssetRegistry::Package& package, std::string_view textureName, int32_t columns,
                                   int32_t rows);

    // False when the frame count or the current frame is out of range.
    bool HasPlayableClip() const;
    static bool IsValidGrid(int32_t columns, int32_t rows) { return columns > 0 && rows > 0; }

    // The shown cell's texture coordinates; false (and `out` untouched) when the
    // grid has no columns or rows.
    bool GetCellCoordinates(CellCoordinates& out) const;
};
