/*
 * Builds mapped names and answers queries on a device's record. Every constructor upper-cases the
 * name, and since hash and equality look at the name alone, a query built from text in any letter
 * case finds the stored entry whatever edge or direction that entry carries.
 */
#include "Engine/Source/Input/MappedInput.h"

#include "Engine/Source/Core/Hash.h"
#include "Engine/Source/Input/InputName.h"

#include <array>

namespace Input
{
InputKind GetInputKind(std::string_view upperName)
{
    struct Prefix
    {
        std::string_view text;
        InputKind kind;
    };
    static constexpr std::array<Prefix, 3> kPrefixes = {{
        {"ACTION", InputKind::Action},
        {"STATE", InputKind::State},
        {"RANGE", InputKind::Range},
    }};
    // The test is case-sensitive and needs no separator: "ACTIONJUMP" is an Action, "action_jump"
    // is Unknown.
    for (const Prefix& prefix : kPrefixes)
        if (upperName.starts_with(prefix.text))
            return prefix.kind;
    return InputKind::Unknown;
}

int32_t Sign(double value)
{
    // Zero and NaN both give 0, as neither comparison holds.
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

MappedName::MappedName(std::string_view mappedName) : name(ToInputName(mappedName)) {}

MappedName::MappedName(std::string_view mappedName, ActionEdge edge)
    : name(ToInputName(mappedName)), value(static_cast<int32_t>(edge))
{
}

MappedName::MappedName(std::string_view mappedName, ActionEdge edge, int32_t direction)
    : name(ToInputName(mappedName)), value(static_cast<int32_t>(edge)), actionDirection(Sign(direction))
{
}

// Only the sign is kept, so a direction of -5 is stored as -1.
MappedName::MappedName(std::string_view mappedName, int32_t direction)
    : name(ToInputName(mappedName)), value(Sign(direction))
{
}

// Must use no field that equality ignores, or equal names could land in different buckets and be
// missed.
size_t MappedNameHash::operator()(const MappedName& mapped) const
{
    return static_cast<size_t>(Hash::Fnv1a64(mapped.name) + Hash::kCombineConstant);
}

bool MappedInput::HasAction(std::string_view name) const
{
    // The edge given here does not affect the match; an action stored with Down or Up is found
    // too.
    return actions.contains(MappedName(name, ActionEdge::Unspecified));
}

bool MappedInput::HasState(std::string_view name) const
{
    return states.contains(MappedName(name));
}

std::optional<float> MappedInput::GetRange(std::string_view name) const
{
    return GetRange(MappedName(name));
}

std::optional<float> MappedInput::GetRange(const MappedName& name) const
{
    auto it = ranges.find(name);
    if (it == ranges.end())
        return std::nullopt;
    // Ranges are stored as double and narrowed only on the way out.
    return static_cast<float>(it->second);
}

void MappedInput::Clear()
{
    actions.clear();
    states.clear();
    rangesThisFrame.clear();
    ranges.clear();
}
} // namespace Input
