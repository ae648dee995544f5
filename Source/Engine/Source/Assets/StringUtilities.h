#pragma once
// Small string helpers shared across the engine.

#include <string>
#include <string_view>
#include <vector>

// An upper-cased copy: each byte through std::toupper of the default locale.
std::string ToUpper(std::string text);

// The pieces between delimiters, read as successive lines ending at the
// delimiter: "B:C" gives {"B", "C"}, "B::C" gives {"B", "", "C"}, "B:" gives
// {"B"} alone and "" gives nothing.
std::vector<std::string> SplitString(std::string_view text, char delimiter);
