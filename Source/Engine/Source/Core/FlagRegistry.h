#pragma once
// The process-wide table of named boolean flags. Flags are registered by static
// initialisers; the first registration of a name wins, so a second one with
// another description or value changes nothing.

#include <map>
#include <string>
#include <string_view>

struct Flag
{
    std::string name;
    std::string description;
    bool value = false;
};

// Keys own their text, so a flag registered from text that does not outlive the
// registry cannot leave a dangling key behind.
using FlagMap = std::map<std::string, Flag, std::less<>>;

// The registry, created on first use.
FlagMap& FlagRegistry();

void RegisterFlag(std::string_view name, std::string_view description, bool value);
