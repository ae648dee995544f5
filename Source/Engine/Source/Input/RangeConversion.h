#pragma once
// The tables that shape a range's number, per context: a dead zone per range
// name (raw values inside it are rest), and a linear conversion per range name
// from an input interval onto an output interval. Sensitivities live with the
// context. The input manager keeps one dead zone and one conversion of its own
// for controller axes, built from the same records and so checked the same way.
//
// A conversion needs a non-empty input interval: one with equal ends would
// divide by zero, so it is refused like a reversed one.

#include "Engine/Source/Input/InputFileReader.h"
#include "Engine/Source/Input/MappedInput.h"

#include <string>
#include <unordered_map>

namespace Input
{
struct Deadzone
{
    double min;
    double max;

    // Throws std::runtime_error when min exceeds max.
    Deadzone(double minimum, double maximum);
    bool Contains(double x) const { return min <= x && x <= max; }
};

struct RangeConversion
{
    double inMin;
    double outMin;
    double inMax;
    double outMax;

    // Throws std::runtime_error unless inMin < inMax and outMin <= outMax.
    RangeConversion(double inputMin, double inputMax, double outputMin, double outputMax);
    double Convert(double x) const;
};

// A range driven by an axis: x is the raw axis value, already known to lie
// outside the range's dead zone. Without a conversion the scaled value stands.
double AxisRangeValue(double x, double sensitivity, const RangeConversion* conversion);

// A range driven by a key or button: x is 1 while down and 0 when released,
// direction the mapping's -1, 0 or +1. Without a conversion the output scale
// is 1, so a held key gives its plain direction.
double KeyRangeValue(double x, int32_t direction, double sensitivity, const RangeConversion* conversion);

class InputSectionReader;
} // namespace Input

class DeadzoneTable
{
  public:
    // The built-in context's table.
    DeadzoneTable();
    // Reads the dead-zone section of a context file up to its "END".
    explicit DeadzoneTable(Input::InputSectionReader& reader);

    // True when the table has the range and x lies in its interval.
    bool Contains(const Input::MappedName& range, double x) const;
    size_t Size() const { return m_zones.size(); }

  private:
    std::unordered_map<Input::MappedName, Input::Deadzone, Input::MappedNameHash> m_zones;
};

class RangeConverter
{
  public:
    // The built-in context's table.
    RangeConverter();
    // Reads the conversion section of a context file up to its "END".
    explicit RangeConverter(Input::InputSectionReader& reader);

    // The conversion of a range, or null.
    const Input::RangeConversion* Find(const Input::MappedName& range) const;
    size_t Size() const { return m_conversions.size(); }

  private:
    std::unordered_map<Input::MappedName, Input::RangeConversion, Input::MappedNameHash> m_conversions;
};
