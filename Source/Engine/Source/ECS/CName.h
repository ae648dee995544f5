#pragma once
// The display name of an entity ("Context Root", "Held Sword Overlay"); child
// lookup by name compares it exactly.

#include <string>
#include <utility>

struct CName
{
    explicit CName(std::string text) : name(std::move(text)) {}
    explicit CName(const char* text) : name(text) {}

    std::string name;
};
