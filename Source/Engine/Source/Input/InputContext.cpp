/*
 * Turns an input context's text into lookup tables for actions, states and ranges, keyed by raw
 * input, plus sensitivities, dead zones and range conversions. File and text contexts both go
 * through Parse, which takes one forward-only reader through the sections in file order; the
 * built-in context fills its tables directly. A mapping line is sorted by the kind of its mapped
 * name and handed to the matching Add method, which looks up the raw name and appends to the
 * table. FillRawInputNames runs last, because it lists what the tables then hold.
 */
#include "Engine/Source/Input/InputContext.h"

#include "Engine/Source/Assets/Asset.h"
#include "Engine/Source/Input/InputFileReader.h"
#include "Engine/Source/Input/InputName.h"

#include <stdexcept>

namespace Input
{
namespace
{
struct MappedToken
{
    std::string_view name;   // before the first ':'
    std::string_view suffix; // from the first ':' on, empty without one
};

// Cuts at the first colon and keeps it in the suffix: "JUMP:DOWN:1" gives "JUMP" and ":DOWN:1".
// Both parts are views into the token, which must outlive them.
MappedToken SplitMappedToken(std::string_view token)
{
    size_t colon = token.find(':');
    if (colon == std::string_view::npos)
        return {token, {}};
    return {token.substr(0, colon), token.substr(colon)};
}

// The text after the n-th colon, or the whole token when it has fewer; read
// as an integer this gives the mapping's direction.
int32_t DirectionAfterColon(std::string_view token, int colonCount)
{
    // For "JUMP:DOWN:-1" and a count of 2, the search ends just past the second colon and "-1"
    // gives -1. "JUMP:DOWN" runs out of colons, so the whole token is read, and a name starting
    // with a letter gives 0.
    size_t at = 0;
    for (int i = 0; i < colonCount; ++i)
    {
        at = token.find(':', at);
        if (at == std::string_view::npos)
            return SignOfLeadingInteger(token);
        ++at;
    }
    return SignOfLeadingInteger(token.substr(at));
}

ActionEdge EdgeOf(const MappedToken& token)
{
    // No suffix means Down. A suffix naming neither edge, such as ":1", gives Unspecified, and UP
    // wins when both words occur.
    if (token.suffix.empty())
        return ActionEdge::Down;
    ActionEdge edge = token.suffix.find("DOWN") == std::string_view::npos ? ActionEdge::Unspecified : ActionEdge::Down;
    if (token.suffix.find("UP") != std::string_view::npos)
        edge = ActionEdge::Up;
    return edge;
}

const RawInput* FindRaw(const std::string& rawName)
{
    return RawInputTable::Get().Find(RawInput::Key(rawName));
}
} // namespace

InputContext::InputContext(std::weak_ptr<AssetRegistry::Asset> contextAsset, std::string registeredName)
    : ISerializable(std::move(contextAsset)), assetName(std::move(registeredName))
{
    // The path is set before ReadFile because it labels reports of bad lines. An expired asset
    // leaves it empty, and ReadFile then throws out of this constructor.
    if (auto locked = asset.lock())
        name = locked->GetOSPath().string();
    if (assetName.empty())
        assetName = name;
    ReadFile();
    FillRawInputNames();
}

InputContext::InputContext()
    : ISerializable(std::make_shared<AssetRegistry::Asset>(std::filesystem::path())), name("Default Context")
{
    auto key = [](std::string_view rawName) { return RawInput::Key(ToInputName(rawName)); };
    actionMappings[key("RAW_A")].emplace_back("ACTION_A", ActionEdge::Down);
    actionMappings[key("RAW_S")].emplace_back("ACTION_S", ActionEdge::Down);
    stateMappings[key("raw_d")].emplace_back("State_d", 0);
    stateMappings[key("raw_e")].emplace_back("State_e", 0);
    rangeMappings[key("raw_left_stick")].emplace_back("range_one", 0);
    rangeConverter = std::make_unique<RangeConverter>();
    deadzones = std::make_unique<DeadzoneTable>();
    FillRawInputNames();
}

InputContext::InputContext(FromTextTag, std::string sourceName) : ISerializable({}), name(std::move(sourceName)) {}

std::unique_ptr<InputContext> InputContext::FromText(std::string_view fileText, std::string sourceName)
{
    std::unique_ptr<InputContext> context(new InputContext(FromTextTag{}, std::move(sourceName)));
    context->Parse(StripComments(fileText, "#"));
    context->FillRawInputNames();
    return context;
}

void InputContext::ReadFile()
{
    Parse(ReadFileStrippingComments(asset.lock(), assetName, "#"));
}

void InputContext::Parse(std::string strippedText)
{
    InputSectionReader reader(std::move(strippedText), name);

    // Entries are stored as they are read, so mappings before a missing END are kept even though
    // parsing stops there.
    bool mappingsClosed = reader.ReadSection(
        [this](const InputFileLine& line, const std::vector<std::string_view>&) -> std::string
        {
            Assignment assignment = ParseAssignment(line.text);
            if (!assignment.error.empty())
                return assignment.error;
            std::string mapped = ToInputName(assignment.name);
            std::string raw = ToInputName(assignment.value);
            bool known = false;
            switch (GetInputKind(mapped))
            {
            case InputKind::State:
                known = AddStateMapping(mapped, raw);
                break;
            case InputKind::Action:
                known = AddActionMapping(mapped, raw);
                break;
            case InputKind::Range:
                known = AddRangeMapping(mapped, raw);
                break;
            case InputKind::Unknown:
                return "Unknown mapping in context: " + mapped + " with " + raw;
            }
            return known ? std::string() : "Unknown raw input " + raw + " for " + mapped;
        });
    if (!mappingsClosed)
        return;

    // A file that ends inside its mappings never gets here and leaves deadzones null; an unclosed
    // sensitivity section likewise leaves rangeConverter null. Callers of both getters must allow
    // for that.
    deadzones = std::make_unique<DeadzoneTable>(reader);

    bool sensitivitiesClosed = reader.ReadSection(
        [this](const InputFileLine&, const std::vector<std::string_view>& tokens) -> std::string
        {
            std::string error = CheckTokenCount(tokens, 2);
            if (!error.empty())
                return error;
            std::optional<double> factor = ParseNumber(tokens[1]);
            if (!factor)
                return std::string(kMissingValue);
            // emplace keeps an existing entry, so the first factor given for a name wins.
            sensitivities.emplace(MappedName(tokens[0]), *factor);
            return {};
        });
    if (!sensitivitiesClosed)
        return;

    rangeConverter = std::make_unique<RangeConverter>(reader);
}

bool InputContext::AddActionMapping(const std::string& mappedToken, const std::string& rawName)
{
    const RawInput* raw = FindRaw(rawName);
    if (!raw)
        return false;
    MappedToken token = SplitMappedToken(mappedToken);
    ActionEdge edge = EdgeOf(token);
    // A button gets direction 0; an axis takes its direction after the second colon, since the
    // first introduces the edge. Entries are appended, so one raw input can drive several actions
    // and a repeated line adds a second entry.
    if (raw->kind == RawInputKind::Button)
        actionMappings[*raw].emplace_back(token.name, edge, 0);
    else if (raw->kind == RawInputKind::Axis)
        actionMappings[*raw].emplace_back(token.name, edge, DirectionAfterColon(mappedToken, 2));
    return true;
}

bool InputContext::AddStateMapping(const std::string& mappedToken, const std::string& rawName)
{
    const RawInput* raw = FindRaw(rawName);
    if (!raw)
        return false;
    MappedToken token = SplitMappedToken(mappedToken);
    if (raw->kind == RawInputKind::Button)
        stateMappings[*raw].emplace_back(token.name, 0);
    else if (raw->kind == RawInputKind::Axis)
        stateMappings[*raw].emplace_back(token.name, DirectionAfterColon(mappedToken, 1));
    return true;
}

bool InputContext::AddRangeMapping(const std::string& mappedToken, const std::string& rawName)
{
    const RawInput* raw = FindRaw(rawName);
    if (!raw)
        return false;
    MappedToken token = SplitMappedToken(mappedToken);
    // The reverse of the state case: an axis gets direction 0, while a button needs a side, so
    // "MOVE:-1" on a button stores -1.
    if (raw->kind == RawInputKind::Axis)
        rangeMappings[*raw].emplace_back(token.name, 0);
    else if (raw->kind == RawInputKind::Button)
        rangeMappings[*raw].emplace_back(token.name, DirectionAfterColon(mappedToken, 1));
    return true;
}

namespace
{
bool FindIn(const MappingTable& table, const RawInput& raw, std::vector<MappedName>& out)
{
    auto it = table.find(raw);
    if (it == table.end())
        return false;
    // Replaces whatever out held. On a miss out is left untouched, so the caller must check the
    // result before reading it.
    out = it->second;
    return true;
}
} // namespace

bool InputContext::FindActions(const RawInput& raw, std::vector<MappedName>& out) const
{
    return FindIn(actionMappings, raw, out);
}

bool InputContext::FindStates(const RawInput& raw, std::vector<MappedName>& out) const
{
    return FindIn(stateMappings, raw, out);
}

bool InputContext::FindRanges(const RawInput& raw, std::vector<MappedName>& out) const
{
    return FindIn(rangeMappings, raw, out);
}

double InputContext::GetSensitivity(const MappedName& mapped) const
{
    auto it = sensitivities.find(mapped);
    return it == sensitivities.end() ? 1.0 : it->second;
}

void InputContext::FillRawInputNames()
{
    // A raw input mapped in two tables is listed twice, and the order follows the hash tables, so
    // nothing may rely on it.
    rawInputNames.clear();
    for (const MappingTable* table : {&actionMappings, &stateMappings, &rangeMappings})
        for (const auto& [raw, names] : *table)
            rawInputNames.push_back(raw.name);
}
} // namespace Input
