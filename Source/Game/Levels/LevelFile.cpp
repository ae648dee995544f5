/*
 * Converts between a level record and an NBT document. Reading and writing both walk nested
 * scopes, where a value belongs to the scope opened last, so begin and end calls must pair up. The
 * importer throws at the first bad entry and its result is assigned only when complete. The
 * exporter builds the document first and saves it as its last step, so an error in a tile leaves
 * the file alone. Tile types are names in the file and ids in memory, translated through the
 * preset registry.
 */
#include "Game/Levels/LevelFile.h"

#include "Engine/Source/Assets/Asset.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTWriter.h"
#include "Game/Levels/PresetRegistry.h"

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

namespace LevelFile
{
namespace
{
constexpr const char* kOpenFailure = "Failed to import the level file.\nThe file may have been deleted.";

// Reads one level document; every failure throws with the file and the entry.
class Importer
{
  public:
    // The reader and the path are held by reference, so an importer must not outlive them; Import
    // uses it as a temporary within one statement.
    Importer(ImNBT::Reader& reader, const std::string& path) : m_reader(reader), m_path(path) {}

    Level Read()
    {
        Level level;
        // An early return leaves the size at 0 by 0, which is how the caller recognises a document
        // that holds no level.
        if (!m_reader.BeginCompound("level"))
            return level;
        level.name = String("name", "level");
        level.category = String("category", "level");
        if (!m_reader.BeginCompound("scale"))
            Fail("\"level\" has no compound \"scale\"");
        level.width = Int("x", "scale");
        level.height = Int("y", "scale");
        // The scale scope has to be closed before the game modes are read, because they belong to
        // the level compound.
        m_reader.EndCompound();
        CheckSize("x", level.width);
        CheckSize("y", level.height);
        level.gameModes = String("gamemodes", "level");
        // The parsed value is discarded; the call serves as a check, and the catch turns its
        // general error into one that names the file. Callers can then parse the same text again
        // without a failure.
        try
        {
            (void)ParseGameModes(level.gameModes);
        }
        catch (const std::invalid_argument&)
        {
            Fail("\"gamemodes\" is not a text of '0' and '1': \"" + level.gameModes + "\"");
        }
        // A missing list is accepted and gives a level without layers, unlike the required entries
        // above.
        if (m_reader.BeginList("layers"))
        {
            const int32_t count = m_reader.GetListSize();
            for (int32_t i = 0; i < count; ++i)
            {
                // An element that does not open as a compound is skipped. No scope was opened for
                // it, so the matching end call must be skipped too.
                if (!m_reader.BeginCompound(""))
                    continue;
                level.layers.push_back(ReadLayer());
                m_reader.EndCompound();
            }
            m_reader.EndList();
        }
        m_reader.EndCompound();
        return level;
    }

  private:
    Layer ReadLayer()
    {
        Layer layer;
        layer.zDepth = Int("z_depth", "layer");
        // The exporter omits this list for a layer without tiles, so its absence is a normal empty
        // layer.
        if (!m_reader.BeginList("tiles"))
            return layer;
        const int32_t count = m_reader.GetListSize();
        for (int32_t i = 0; i < count; ++i)
        {
            if (!m_reader.BeginCompound(""))
                continue;
            const uint32_t type = Tiles::NoteTypeName(String("type", "tile"));
            const int32_t x = Int("x", "tile");
            const int32_t y = Int("y", "tile");
            // If two tiles name the same cell, the later one in the list wins.
            layer.cells[x][y] = type;
            m_reader.EndCompound();
        }
        m_reader.EndList();
        return layer;
    }

    // The scope argument serves the error text alone; the value is looked up in whichever scope is
    // open, so callers must pass the matching word.
    std::string String(std::string_view name, std::string_view scope)
    {
        const std::optional<std::string_view> value = m_reader.ReadString(name);
        if (!value)
            Missing(name, scope, "string");
        // The reader hands out a view, and copying it makes the result independent of the reader's
        // storage.
        return std::string(*value);
    }

    int32_t Int(std::string_view name, std::string_view scope)
    {
        const std::optional<int32_t> value = m_reader.ReadInt(name);
        // Missing does not return, so the dereference below is reached only with a value.
        if (!value)
            Missing(name, scope, "int");
        return *value;
    }

    void CheckSize(std::string_view axis, int32_t value)
    {
        // Both bounds are included: 1 and 256 pass, 0 and 257 fail.
        if (value < kMinSize || value > kMaxSize)
            Fail("\"scale\" \"" + std::string(axis) + "\" is " + std::to_string(value) + "; a level has " +
                 std::to_string(kMinSize) + " to " + std::to_string(kMaxSize) + " cells on each axis");
    }

    [[noreturn]] void Missing(std::string_view name, std::string_view scope, std::string_view kind)
    {
        Fail("a " + std::string(scope) + " has no " + std::string(kind) + " \"" + std::string(name) + "\"");
    }

    [[noreturn]] void Fail(const std::string& what)
    {
        throw std::runtime_error("Failed to import the level file \"" + m_path + "\": " + what);
    }

    ImNBT::Reader& m_reader;
    const std::string& m_path;
};

// Hash maps have no dependable iteration order, so the keys are copied and sorted. The template
// serves both the columns and the rows.
template <typename Map> std::vector<typename Map::key_type> SortedKeys(const Map& map)
{
    std::vector<typename Map::key_type> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string NarrowPath(const AssetRegistry::Asset& asset)
{
    return asset.GetOSPath().generic_string();
}
} // namespace

void Import(const std::string& path, Level& level)
{
    ImNBT::Reader reader;
    if (!reader.OpenFile(path))
    {
        // A file that is gone keeps the message players know; one that is
        // there but broken says what is wrong with it.
        std::error_code error;
        // The overload with an error code does not throw. If the check itself fails it yields
        // false, and the player gets the missing-file message.
        if (!std::filesystem::exists(path, error))
            throw std::runtime_error(kOpenFailure);
        throw std::runtime_error("Failed to import the level file \"" + path + "\": " + reader.GetOpenError());
    }
    // The assignment happens after Read has returned, so an exception inside it leaves the
    // caller's record unchanged.
    level = Importer(reader, path).Read();
}

void Export(const std::string& path, const Level& level)
{
    ImNBT::Writer writer;
    writer.BeginCompound("level");
    writer.WriteString("name", level.name);
    writer.WriteString("category", level.category);
    writer.BeginCompound("scale");
    writer.WriteInt("x", level.width);
    writer.WriteInt("y", level.height);
    writer.EndCompound();
    writer.WriteString("gamemodes", level.gameModes);
    writer.BeginList("layers");
    for (const Layer& layer : level.layers)
    {
        writer.BeginCompound("");
        writer.WriteInt("z_depth", layer.zDepth);
        // A column can exist without rows, so testing the outer map for emptiness would not be
        // enough; the list is written when at least one column holds a tile.
        if (std::any_of(layer.cells.begin(), layer.cells.end(),
                        [](const auto& column) { return !column.second.empty(); }))
        {
            writer.BeginList("tiles");
            // Sorted, so that one level always gives the same bytes.
            for (const int32_t x : SortedKeys(layer.cells))
            {
                const auto& column = layer.cells.at(x);
                for (const int32_t y : SortedKeys(column))
                {
                    const uint32_t type = column.at(y);
                    // The file stores the type's name, so an id without one cannot be written. The
                    // throw comes before SaveToFile, which leaves an existing file untouched.
                    const auto name = Tiles::PresetRegistry::presetNames.find(type);
                    if (name == Tiles::PresetRegistry::presetNames.end())
                        throw std::runtime_error("Tile preset with id '" + std::to_string(type) +
                                                 "' was not registered or does not exist");
                    writer.BeginCompound("");
                    writer.WriteInt("x", x);
                    writer.WriteInt("y", y);
                    writer.WriteString("type", name->second);
                    writer.EndCompound();
                }
            }
            writer.EndList();
        }
        writer.EndCompound();
    }
    writer.EndList();
    writer.EndCompound();
    writer.EndAllScopes();
    std::string why;
    if (!writer.SaveToFile(path, why))
        throw std::runtime_error("Failed to save the level file \"" + path + "\": " + why);
}

void ImportAsset(const AssetRegistry::Asset& asset, Level& level)
{
    Import(NarrowPath(asset), level);
}

void ExportAsset(const AssetRegistry::Asset& asset, const Level& level)
{
    Export(NarrowPath(asset), level);
}

uint32_t ParseGameModes(std::string_view text)
{
    // std::bitset looks at the first 16 characters only; the rest must still
    // be digits of the set, or a crafted text passes unnoticed.
    if (text.find_first_not_of("01") != std::string_view::npos)
        throw std::invalid_argument("invalid bitset char");
    // A text shorter than 16 characters fills the low bits: "101" gives 5, and an empty text gives
    // 0.
    return static_cast<uint32_t>(std::bitset<16>(text.data(), text.size()).to_ulong());
}

std::string FormatGameModes(uint32_t gameModes)
{
    // Bits above the sixteenth are dropped, so 0x10003 and 3 both give "0000000000000011".
    return std::bitset<16>(gameModes & 0xFFFFu).to_string();
}
} // namespace LevelFile
