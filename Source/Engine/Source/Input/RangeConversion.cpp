/*
 * Turns raw axis, key and button values into the numbers a range reports, and fills the
 * per-context tables of dead zones and linear conversions. The record constructors refuse bad
 * intervals by throwing; while a file is read, that throw becomes the error text for its line. The
 * tables are filled in their constructors and only looked up afterwards.
 */
#include "Engine/Source/Input/RangeConversion.h"

#include <algorithm>
#include <stdexcept>

namespace Input
{
Deadzone::Deadzone(double minimum, double maximum) : min(minimum), max(maximum)
{
    if (min > max)
        throw std::runtime_error("Deadzone minimum is greater then maximum!");
}

RangeConversion::RangeConversion(double inputMin, double inputMax, double outputMin, double outputMax)
    : inMin(inputMin), outMin(outputMin), inMax(inputMax), outMax(outputMax)
{
    // The negated less-than also refuses a NaN input bound. Equal output bounds pass and turn the
    // conversion into a constant.
    if (!(inMin < inMax) || outMin > outMax)
        throw std::runtime_error("Invalid input range conversion");
}

double RangeConversion::Convert(double x) const
{
    // Clamping first keeps the result inside the output interval: with -1000..1000 onto -1..1, 500
    // gives 0.5 and 4000 gives 1.
    double clamped = std::clamp(x, inMin, inMax);
    return (clamped - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
}

double AxisRangeValue(double x, double sensitivity, const RangeConversion* conversion)
{
    double scaled = sensitivity * x;
    return conversion ? conversion->Convert(scaled) : scaled;
}

double KeyRangeValue(double x, int32_t direction, double sensitivity, const RangeConversion* conversion)
{
    // A sensitivity above 1 cannot push a key past outMax, and a negative one gives 0. With outMax
    // 2, sensitivity 0.5 and direction -1, a held key yields -1; outMin plays no part.
    double extent = std::clamp(sensitivity * x, 0.0, 1.0);
    double scale = conversion ? conversion->outMax : 1.0;
    return scale * extent * direction;
}

namespace
{
// Reads one section of "NAME number..." lines into a table keyed by range
// name. The record's constructor checks the numbers; the first line of a name
// wins.
template <class Table, class MakeRecord>
void ReadRangeSection(InputSectionReader& reader, Table& table, size_t numberCount, MakeRecord makeRecord)
{
    reader.ReadSection(
        [&](const InputFileLine&, const std::vector<std::string_view>& tokens) -> std::string
        {
            std::string error = CheckTokenCount(tokens, numberCount + 1);
            if (!error.empty())
                return error;
            // Room for the longest record, so numberCount must not exceed 4.
            double numbers[4] = {};
            for (size_t i = 0; i < numberCount; ++i)
            {
                std::optional<double> number = ParseNumber(tokens[i + 1]);
                if (!number)
                    return std::string(kMissingValue);
                numbers[i] = *number;
            }
            try
            {
                // The record is built before the name is looked up, so a repeated name with bad
                // numbers is still reported.
                table.emplace(MappedName(tokens[0]), makeRecord(numbers));
            }
            catch (const std::runtime_error& rejected)
            {
                return rejected.what();
            }
            return {};
        });
}
} // namespace
} // namespace Input

DeadzoneTable::DeadzoneTable()
{
    m_zones.emplace(Input::MappedName("RANGE_ONE"), Input::Deadzone(-100, 100));
}

DeadzoneTable::DeadzoneTable(Input::InputSectionReader& reader)
{
    Input::ReadRangeSection(reader, m_zones, 2, [](const double* n) { return Input::Deadzone(n[0], n[1]); });
}

bool DeadzoneTable::Contains(const Input::MappedName& range, double x) const
{
    auto it = m_zones.find(range);
    return it != m_zones.end() && it->second.Contains(x);
}

RangeConverter::RangeConverter()
{
    m_conversions.emplace(Input::MappedName("RANGE_ONE"), Input::RangeConversion(-1000, 1000, -1, 1));
    m_conversions.emplace(Input::MappedName("RANGE_TWO"), Input::RangeConversion(-1000, 1000, -2, 2));
}

RangeConverter::RangeConverter(Input::InputSectionReader& reader)
{
    Input::ReadRangeSection(reader, m_conversions, 4,
                            [](const double* n) { return Input::RangeConversion(n[0], n[1], n[2], n[3]); });
}

const Input::RangeConversion* RangeConverter::Find(const Input::MappedName& range) const
{
    auto it = m_conversions.find(range);
    // The pointer refers to the table's own entry and must not outlive the table.
    return it == m_conversions.end() ? nullptr : &it->second;
}
