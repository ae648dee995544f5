#pragma once
// Mapped names are what the game asks of a device: an action fires once on an
// edge, a state is on while its input is held, a range carries a number. The
// prefix of the upper-cased name says which.
//
// A mapped name is known by its name alone: the edge and direction it carries
// take no part in equality or hashing, so the sets and maps of a mapped-input
// record hold at most one entry per name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Input
{
enum class InputKind : int32_t
{
    State = 0,
    Action = 1,
    Range = 2,
    Unknown = 3,
};

// Kind of an already upper-cased mapped name, by a plain prefix test.
InputKind GetInputKind(std::string_view upperName);

enum class ActionEdge : int32_t
{
    Up = 0,          // fires when the input is released (or an axis leaves a side)
    Down = 1,        // fires when pressed (or an axis enters a side)
    Unspecified = 2, // never fires
};

struct MappedName
{
    std::string name;            // upper case, without suffix
    int32_t value = 0;           // an action's edge, or a state's or range's direction
    int32_t actionDirection = 0; // an action on an axis: the side it watches

    explicit MappedName(std::string_view mappedName);
    MappedName(std::string_view mappedName, ActionEdge edge);
    MappedName(std::string_view mappedName, ActionEdge edge, int32_t direction);
    MappedName(std::string_view mappedName, int32_t direction);

    ActionEdge Edge() const { return static_cast<ActionEdge>(value); }

    bool operator==(const MappedName& other) const { return name == other.name; }
};

struct MappedNameHash
{
    size_t operator()(const MappedName& mapped) const;
};

// One device's view of its input: the actions that fired this frame, the
// states held now, the ranges set this frame and every range's latest value.
class MappedInput
{
  public:
    std::unordered_set<MappedName, MappedNameHash> actions;
    std::unordered_set<MappedName, MappedNameHash> states;
    std::unordered_map<MappedName, double, MappedNameHash> rangesThisFrame;
    std::unordered_map<MappedName, double, MappedNameHash> ranges;

    bool HasAction(std::string_view name) const;
    bool HasState(std::string_view name) const;
    // The same for a name built once ahead (its upper-cased name is all that
    // is compared), so a per-frame poll builds no string.
    bool HasAction(const MappedName& name) const { return actions.contains(name); }
    bool HasState(const MappedName& name) const { return states.contains(name); }
    // The latest value of a range; empty when it has none.
    std::optional<float> GetRange(std::string_view name) const;
    std::optional<float> GetRange(const MappedName& name) const;
    void Clear();
};

int32_t Sign(double value);
} // namespace Input
