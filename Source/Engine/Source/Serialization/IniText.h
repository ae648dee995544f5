#pragma once
// Text helpers shared by the INI document and its reader and writer.

#include <string_view>

namespace IniText
{
// The whitespace set of INI files.
inline constexpr std::string_view Whitespace = " \t\n\r\f\v";

inline std::string_view Trim(std::string_view text)
{
    std::size_t first = text.find_first_not_of(Whitespace);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(Whitespace);
    return text.substr(first, last - first + 1);
}
} // namespace IniText
