#pragma once
// An input context maps raw inputs to mapped names, separately for actions,
// states and ranges, and carries the tables that shape its ranges. Contexts
// load once, when the input manager starts, and are never edited afterwards.
//
// The file format, after '#' comments are removed, is four sections, each
// closed by a line "END":
//   1. mappings           MAPPED_TOKEN = RAW_NAME
//   2. dead zones         RANGE_NAME minimum maximum
//   3. sensitivities      MAPPED_NAME factor
//   4. range conversions  RANGE_NAME inMin inMax outMin outMax
// A mapped token is the mapped name, optionally followed by ':' and a suffix:
// an action's edge (":UP", ":DOWN") and, on an axis, a second ':' and the side
// it watches (":DOWN:1", ":UP:-1"); a state on an axis or a range on a key
// takes its direction after the first ':' (":1", ":-1").
// A file may stop after any closed section. Lines that do not fit are
// reported with their line number and skipped.

#include "Engine/Source/Input/ISerializable.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Engine/Source/Input/RangeConversion.h"
#include "Engine/Source/Input/RawInput.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Input
{
using MappingTable = std::unordered_map<RawInput, std::vector<MappedName>, RawInputHash>;

class InputContext final : public ISerializable
{
  public:
    // Reads the context's file; throws std::runtime_error "Input file read is
    // null!", with `assetName` (the name the context was registered under) and
    // the reason, when the asset's file cannot be read. Without a name the
    // file's path names it.
    explicit InputContext(std::weak_ptr<AssetRegistry::Asset> contextAsset, std::string assetName = {});
    // The built-in context, registered as "debugContext".
    InputContext();
    // A context read from file text (comments not yet removed); `sourceName`
    // names it in reports.
    static std::unique_ptr<InputContext> FromText(std::string_view fileText, std::string sourceName);

    void ReadFile() override;
    void WriteFile() override {}

    // Add one mapping line's mapped token and raw name (both upper case).
    // False when the raw name is not a known raw input; nothing is added.
    bool AddActionMapping(const std::string& mappedToken, const std::string& rawName);
    bool AddStateMapping(const std::string& mappedToken, const std::string& rawName);
    bool AddRangeMapping(const std::string& mappedToken, const std::string& rawName);

    // Copy the names the raw input drives into `out`; false when this context
    // does not map it for that kind.
    bool FindActions(const RawInput& raw, std::vector<MappedName>& out) const;
    bool FindStates(const RawInput& raw, std::vector<MappedName>& out) const;
    bool FindRanges(const RawInput& raw, std::vector<MappedName>& out) const;

    double GetSensitivity(const MappedName& mapped) const;
    const RangeConverter* GetRangeConverter() const { return rangeConverter.get(); }
    const DeadzoneTable* GetDeadzones() const { return deadzones.get(); }

    const std::string& GetName() const { return name; }
    const std::vector<std::string>& GetRawInputNames() const { return rawInputNames; }
    const MappingTable& GetActionMappings() const { return actionMappings; }
    const MappingTable& GetStateMappings() const { return stateMappings; }
    const MappingTable& GetRangeMappings() const { return rangeMappings; }

  private:
    struct FromTextTag
    {
    };
    InputContext(FromTextTag, std::string sourceName);

    void Parse(std::string strippedText);
    void FillRawInputNames();

    MappingTable actionMappings;
    MappingTable stateMappings;
    MappingTable rangeMappings;
    std::unordered_map<MappedName, double, MappedNameHash> sensitivities;
    std::unique_ptr<RangeConverter> rangeConverter;
    std::unique_ptr<DeadzoneTable> deadzones;
    std::string name;
    std::string assetName; // the registry's name for the file, for read failures
    std::vector<std::string> rawInputNames;
};
} // namespace Input
