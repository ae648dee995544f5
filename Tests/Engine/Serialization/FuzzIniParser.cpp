// INI text from outside: loading must never crash, saving an unchanged
// document over its own file must give a file that loads to the same document,
// and merging a changed document must stay in bounds.

#include "Engine/Serialization/FuzzSupport.h"
#include "Engine/Source/Serialization/IniFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Flatten(const IniFile& ini)
{
    std::vector<std::string> items;
    for (const IniSection& section : ini)
    {
        items.push_back("[" + section.Name());
        for (const auto& [key, value] : section)
        {
            items.push_back(key);
            items.push_back(value);
        }
    }
    return items;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = FuzzSupport::ScratchPath(".ini");
    if (!FuzzSupport::WriteScratch(path, data, size))
        return 0;
    bool spaced = size > 0 && (data[0] & 1) != 0;

    IniFile loaded;
    if (!loaded.Load(path))
        __builtin_trap();
    if (!loaded.Save(path, spaced))
        __builtin_trap();
    IniFile reloaded;
    if (!reloaded.Load(path) || Flatten(reloaded) != Flatten(loaded))
        __builtin_trap();

    // A changed document: one section dropped, one value changed, one key and
    // one section added, merged into the original text.
    if (!FuzzSupport::WriteScratch(path, data, size))
        return 0;
    IniFile changed;
    bool first = true;
    for (const IniSection& section : loaded)
    {
        if (first)
        {
            first = false;
            continue;
        }
        IniSection& copy = changed.GetOrAddSection(section.Name());
        for (const auto& [key, value] : section)
            copy.GetOrAddKey(key) = value + "x";
        copy.GetOrAddKey("added=key") = "v";
    }
    changed.GetOrAddSection("New Section").GetOrAddKey("k") = "v";
    changed.Save(path, spaced);
    IniFile merged;
    merged.Load(path);
    IniFile::ParseLine(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
