#pragma once
// Texture sources: a small drawing language, one operation per line, run top
// to bottom onto one canvas. Art/README.md is the reference for authors; the
// operations map onto Canvas (Canvas.h).
//
// Colours are palette names, "clear", or in an indexed picture "i<N>": palette
// slot N of the player palette (written as red N, green and blue 0, the index
// form the recolouring reads). Any colour takes "@<alpha>" (0 to 255), which
// for an index is its coverage. An indexed picture accepts only indices and
// "clear", so it cannot mix in fixed colours by mistake.

#include "Canvas.h"
#include "Palette.h"
#include "PoseTable.h"
#include "TextRaster.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Content
{
struct TextureResult
{
    Canvas canvas;
    bool indexed = false;
    std::vector<std::filesystem::path> inputs; // the source and every file it included
};

class TextureScript
{
  public:
    // `fonts` maps the names sources use ("display", "mono") to font files.
    TextureScript(const Palette& palette, std::map<std::string, std::filesystem::path> fonts);

    // Runs the source. Throws std::runtime_error "<file>:<line>: <what>".
    TextureResult Run(const std::filesystem::path& source);

    // Only reads whether the source (or what it includes) declares "indexed".
    static bool IsIndexed(const std::filesystem::path& source);

    struct State;
    struct Operation; // one drawing line being run

    // The renderings of a rigged robot (the "rig" line): its index picture,
    // its fixed colours, both with the damage layer, and the held sword alone.
    enum class Rendering
    {
        Indexed,
        Colored,
        DamagedIndexed,
        DamagedColored,
        HeldSword,
    };
    // Parts whose names begin so are the sword in the robot's hand (and its swing).
    static constexpr const char* kHeldSwordPart = "Sword";

  private:
    static Rendering ParseRendering(const std::string& word);
    void PosePart(const std::filesystem::path& part, const PartPlacement& placement, State& state, int depth,
                  bool erase);
    void RunRig(const std::filesystem::path& table, Rendering rendering, const std::filesystem::path& partFolder,
                State& state, int depth);
    void RunFile(const std::filesystem::path& source, State& state, int depth);
    Rgba ParseColour(const std::string& word, const State& state) const;
    const Font& GetFont(const std::string& name);

    const Palette& m_palette;
    std::map<std::string, std::filesystem::path> m_fontFiles;
    std::map<std::string, std::unique_ptr<Font>> m_fonts;
};
} // namespace Content
