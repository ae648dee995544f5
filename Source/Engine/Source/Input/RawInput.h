#pragma once
// A raw input names one physical key, controller button or controller axis in
// the words of the platform key map ("RAW_A", "RAW_SCANCODE_F1"). Raw inputs
// are known by their upper-case name alone: equality and hashing ignore the
// code and the kind, so a search key built from a name finds the stored entry.
//
// The process-wide table is filled only by the platform key map; the first
// line that names a raw input fixes its code and kind for the rest of the run.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

namespace Input
{
enum class RawInputKind : int32_t
{
    Button = 0, // keys and controller buttons: digital
    Axis = 1,   // controller axes: analog
    None = 2,   // search keys only
};

struct RawInput
{
    int32_t code = 0;
    std::string name;
    RawInputKind kind = RawInputKind::None;

    // A search key for an already upper-cased name.
    static RawInput Key(std::string upperName) { return RawInput{0, std::move(upperName), RawInputKind::None}; }

    bool operator==(const RawInput& other) const { return name == other.name; }
};

struct RawInputHash
{
    size_t operator()(const RawInput& input) const { return std::hash<std::string>{}(input.name); }
};
} // namespace Input

class RawInputTable
{
  public:
    static RawInputTable& Get();

    // The stored raw input whose name equals the key's (already upper-cased),
    // or null. The key's code and kind are ignored.
    const Input::RawInput* Find(const Input::RawInput& key) const;

    // Adds the raw input unless one of that name is already known.
    void Add(const Input::RawInput& input);

  private:
    RawInputTable() = default;
    std::unordered_set<Input::RawInput, Input::RawInputHash> m_inputs;
};
