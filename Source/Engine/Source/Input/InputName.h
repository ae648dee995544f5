#pragma once
// Input names, raw and mapped, are upper-cased wherever they enter a record,
// a table key or a query, so every lookup by input name ignores case. Context
// names are not input names and keep their case.

#include <string>
#include <string_view>

namespace Input
{
std::string ToInputName(std::string_view name);
} // namespace Input
