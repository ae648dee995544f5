#pragma once
// The platform key map binds SDL's inputs (scancodes, controller buttons and
// controller axes) to raw inputs. Its file has one binding per line:
//   RAW_NAME = PLATFORM_NAME
// both sides in any letter case, '#' starting a comment. Several lines may
// bind one SDL input (an event then yields all their raw inputs, in line
// order) and one raw name may be bound to several SDL inputs. Every binding
// also enters the raw name in the process-wide RawInputTable, where the first
// binding of a name fixes its code and kind.
//
// A line that does not fit, or names a platform input outside the fixed table,
// is reported with its line number and skipped; the lines after it still bind.

#include "Engine/Source/Input/RawInput.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace AssetRegistry
{
class Asset;
}

class InputPlatformMapper
{
  public:
    using RawInputList = std::vector<Input::RawInput>;

    InputPlatformMapper() = default;
    // Keeps a weak reference to the asset and loads it. `assetName` (the
    // registry's name for it) names the file when it cannot be read.
    explicit InputPlatformMapper(const std::shared_ptr<AssetRegistry::Asset>& mapperAsset,
                                 std::string assetName = "InputPlatformMapper:SDLMapper");

    // Re-reads the asset's file; throws std::runtime_error "Input file read is
    // null!", with the asset's name and the reason, when it cannot be read.
    void Load();
    // Rebuilds the maps from file text (comments not yet removed); `sourceName`
    // names the text in reports.
    void LoadText(std::string_view fileText, const std::string& sourceName);

    const RawInputList* FindKey(int32_t scancode) const { return Find(m_keys, scancode); }
    const RawInputList* FindButton(int32_t button) const { return Find(m_buttons, button); }
    const RawInputList* FindAxis(int32_t axis) const { return Find(m_axes, axis); }

  private:
    using InputMap = std::unordered_map<int32_t, RawInputList>;
    static const RawInputList* Find(const InputMap& map, int32_t value);
    void Parse(std::string strippedText, const std::string& sourceName);

    InputMap m_axes;
    InputMap m_buttons;
    InputMap m_keys;
    std::weak_ptr<AssetRegistry::Asset> m_asset;
    std::string m_assetName;
};
