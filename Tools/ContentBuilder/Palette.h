#pragma once
// The game's fixed colour palette, read from a text file of lines
// "<name> #rrggbb". Texture sources name their colours from it, so no picture
// can drift off the palette; see Art/README.md.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace Content
{
struct Rgba
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool operator==(const Rgba&) const = default;
};

class Palette
{
  public:
    // Throws std::runtime_error naming the file and line of a malformed entry.
    static Palette Load(const std::filesystem::path& path);

    // The named colour, opaque; null when the palette has no such name.
    const Rgba* Find(const std::string& name) const;
    void Add(const std::string& name, Rgba colour) { m_colours[name] = colour; }

  private:
    std::map<std::string, Rgba> m_colours;
};
} // namespace Content
