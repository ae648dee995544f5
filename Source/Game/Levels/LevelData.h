#pragma once
// The level being edited: one object for the whole run, shared by the level
// editor's scenes. It loads and saves levels (the user's own in the local
// folder, others as assets of a category), paints and erases cells, works out
// which game modes its tiles allow, and hands itself to the level registry's
// test map for a test play.
//
// Load checks the whole file before it replaces anything, so a failed load
// leaves the data as it was except for errorCode and errorText: "Alpha Echo"
// the level could not be looked up, "Bravo Echo" it could not be read or is
// larger than the editor takes (kMaxColumns by kMaxRows), "Sierra" the file
// holds no level. Save reports every failure by an exception; the file
// is replaced atomically, so a failed save leaves the old one whole.
//
// Cells outside the grid survive a load (they are the file's) and are dropped
// by a save or a test build.

#include "Game/Levels/LevelFile.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class LevelRegistry;

namespace LevelEditor
{
struct PlacedTile
{
    glm::ivec2 cell{0, 0};
    uint32_t type = 0;

    // The type's editor colour, or red for a type that is not registered.
    glm::vec3 GetEditorColor() const;
};

struct Layer
{
    int32_t zDepth = 0;
    // Column, then row; a column may stay behind with no rows after erasing.
    std::unordered_map<int32_t, std::unordered_map<int32_t, PlacedTile>> cells;

    void Place(const PlacedTile& tile);
    void Erase(glm::ivec2 cell);
};

class Data
{
  public:
    static constexpr const char* kLocalCategory = "Local";
    static constexpr const char* kCategoryPackagePrefix = "_LevelCategory_";
    // The largest level the editor takes. Its grid never shrinks and each
    // cell draws two sprites, so a larger grid would run past the sprites'
    // uniform indices; a file may hold any size the level format allows.
    static constexpr int32_t kMaxColumns = 64;
    static constexpr int32_t kMaxRows = 48;

    // Works on `registry` for test plays; starts as Reset(true).
    explicit Data(LevelRegistry& registry);

    void Reset(bool addLayer);
    // The default arena frame in layer 0: a floor two rows thick, a ceiling
    // and two walls of collider tiles. Nothing without a layer 0.
    void ResetToDefault();

    // Nothing while currentLayer names no layer.
    void PlaceTile(glm::ivec2 cell);
    void EraseTile(glm::ivec2 cell);
    // The brush type's editor colour; (0, 0, 0) for a type without one.
    glm::vec3 GetBrushColor() const;

    void UpdateAllowedGameModes();

    bool Load(const std::string& levelName, const std::string& levelCategory);
    // Throws std::invalid_argument for a name or category that cannot be a
    // file or asset name, and whatever the folder or the export throws.
    bool Save(const std::string& levelName, const std::string& levelCategory);

    // The stored form of the data: cells outside the grid dropped.
    LevelFile::Level BuildLevel(const std::string& levelName, const std::string& levelCategory) const;

    void SubmitForTest();
    void StartTestPlay(int mode);
    void EndTestPlay();

    uint32_t tool = 0;
    int32_t width = 40;
    int32_t height = 23;
    std::vector<Layer> layers;
    uint32_t brush;
    int32_t currentLayer = 0;
    std::string name;
    std::string category;
    uint32_t gameModes = 0;
    uint32_t allowedGameModes = 0;
    std::map<uint32_t, uint32_t> tileCounts;
    std::string errorCode;
    std::string errorText;
    bool testPlay = false;

  private:
    Layer* CurrentLayer();
    // Reads the level into `level`; on failure sets the error code and text
    // and returns false.
    bool ImportForLoad(const std::string& levelName, const std::string& levelCategory, LevelFile::Level& level);
    void SaveToCategory(const std::string& levelName, const std::string& levelCategory, const LevelFile::Level& level);

    LevelRegistry* m_registry;
};
} // namespace LevelEditor
