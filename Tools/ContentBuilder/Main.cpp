// korvane-content: turns the readable sources under Art/ into the game's
// generated assets, and draws the contact sheet for reviewing them.
//
//   korvane-content texture --palette <file> [--font <name>=<file>]...
//                           [--depfile <file>] <source.tex> <out.png>
//   korvane-content sound <source.sfx> <out.wav>
//   korvane-content music <source.music> <out.wav>
//   korvane-content contact-sheet --palette <file> --font mono=<file>
//                           --art <folder> --assets <folder> <out.png>
//   korvane-content clips --palette <file> --font mono=<file> --table <clips>
//                           --indexed <sheet.png> [--colored <sheet.png>]
//                           [--overlay <sheet.png>] <out folder>
//
// The build runs the first three for every source (cmake/KorvaneContent.cmake);
// the "contact-sheet" and "clips" build targets run the last two.

#include "ClipPreview.h"
#include "ClipTable.h"
#include "ContactSheet.h"
#include "FileOutput.h"
#include "MusicScript.h"
#include "Palette.h"
#include "SoundScript.h"
#include "TextureScript.h"

#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// The command line split by kind. A repeated option keeps its last value, while fonts collect
// under their own names, so --font can be given once per name.
struct Arguments
{
    std::map<std::string, std::string> options;
    std::map<std::string, std::filesystem::path> fonts;
    // Kept in command-line order, which the Build functions rely on to tell the source from the
    // output.
    std::vector<std::string> positional;
};

// Sorts the words after the command into options and positional arguments, which may be mixed
// freely. It knows no option name but --font; the Build functions ask for the ones they need.
Arguments ParseArguments(int argc, char** argv)
{
    Arguments arguments;
    for (int k = 2; k < argc; ++k)
    {
        const std::string word = argv[k];
        // rfind with position 0 can match at the front alone, which makes it a prefix test. A
        // single dash does not make an option, so "-x" is positional.
        if (word.rfind("--", 0) != 0)
        {
            arguments.positional.push_back(word);
            continue;
        }
        if (k + 1 >= argc)
            throw std::runtime_error(word + " needs a value");
        const std::string value = argv[++k];
        if (word == "--font")
        {
            // The first equals sign splits, so "mono=a=b.ttf" is the font mono in the file
            // "a=b.ttf".
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos)
                throw std::runtime_error("--font takes <name>=<file>");
            arguments.fonts[value.substr(0, equals)] = value.substr(equals + 1);
        }
        else
            arguments.options[word.substr(2)] = value;
    }
    return arguments;
}

// Returns a reference into `arguments`, which has to outlive it. An option given with an empty
// value counts as present.
const std::string& Require(const Arguments& arguments, const std::string& option)
{
    const auto found = arguments.options.find(option);
    if (found == arguments.options.end())
        throw std::runtime_error("--" + option + " is required");
    return found->second;
}

// Turns a null from Find into an error that names the colour, so callers need no check of their
// own.
Content::Rgba PaletteColour(const Content::Palette& palette, const std::string& name)
{
    const Content::Rgba* colour = palette.Find(name);
    if (colour == nullptr)
        throw std::runtime_error("the palette has no \"" + name + "\"");
    return *colour;
}

// The picture is finished before anything is written and the dependency file comes last, so a
// script that throws leaves both outputs as they were.
void BuildTexture(const Arguments& arguments)
{
    if (arguments.positional.size() != 2)
        throw std::runtime_error("texture takes <source.tex> <out.png>");
    const Content::Palette palette = Content::Palette::Load(Require(arguments, "palette"));
    Content::TextureScript script(palette, arguments.fonts);
    const Content::TextureResult result = script.Run(arguments.positional[0]);
    Content::WriteFileAtomically(arguments.positional[1], Content::EncodePng(result.canvas));
    if (const auto depfile = arguments.options.find("depfile"); depfile != arguments.options.end())
    {
        // The inputs from the script's result are joined by every font on the command line,
        // whether the script used it or not, so a changed font file rebuilds the texture.
        std::vector<std::filesystem::path> inputs = result.inputs;
        for (const auto& [name, file] : arguments.fonts)
            inputs.push_back(file);
        Content::WriteDepfile(depfile->second, arguments.positional[1], inputs);
    }
}

// Reads, synthesises and encodes in memory before writing; the script's own rate goes to EncodeWav
// along with the samples.
void BuildSound(const Arguments& arguments)
{
    if (arguments.positional.size() != 2)
        throw std::runtime_error("sound takes <source.sfx> <out.wav>");
    const Content::SoundDescription sound = Content::ReadSoundScript(arguments.positional[0]);
    Content::WriteFileAtomically(arguments.positional[1], Content::EncodeWav(Content::Synthesise(sound), sound.rate));
}

void BuildMusic(const Arguments& arguments)
{
    if (arguments.positional.size() != 2)
        throw std::runtime_error("music takes <source.music> <out.wav>");
    const Content::MusicLoop loop = Content::RenderMusic(arguments.positional[0]);
    Content::WriteFileAtomically(arguments.positional[1], Content::EncodeWav(loop.samples, loop.rate));
}

// The labels need the font named "mono", so it is looked up before any file is loaded.
void BuildContactSheet(const Arguments& arguments)
{
    if (arguments.positional.size() != 1)
        throw std::runtime_error("contact-sheet takes <out.png>");
    const auto mono = arguments.fonts.find("mono");
    if (mono == arguments.fonts.end())
        throw std::runtime_error("contact-sheet needs --font mono=<file>");
    const Content::Palette palette = Content::Palette::Load(Require(arguments, "palette"));
    const Content::Font font(mono->second);
    const auto entries = Content::FindTextureSources(Require(arguments, "art"), Require(arguments, "assets"));
    // The colours go in as background, tile and label, in that order. A palette without one of
    // these names stops the command before the output is touched.
    const Content::Canvas sheet = Content::BuildContactSheet(
        entries, font, PaletteColour(palette, "void"), PaletteColour(palette, "ink"), PaletteColour(palette, "mist"));
    Content::WriteFileAtomically(arguments.positional[0], Content::EncodePng(sheet));
    std::printf("Contact sheet of %zu textures: %s\n", entries.size(), arguments.positional[0].c_str());
}
void BuildClipPreviews(const Arguments& arguments)
{
    if (arguments.positional.size() != 1)
        throw std::runtime_error("clips takes <out folder>");
    const auto mono = arguments.fonts.find("mono");
    if (mono == arguments.fonts.end())
        throw std::runtime_error("clips needs --font mono=<file>");
    const Content::Palette palette = Content::Palette::Load(Require(arguments, "palette"));
    const Content::Font font(mono->second);
    // An option that was not given becomes an empty path, which marks an optional sheet as absent;
    // the indexed sheet goes through Require instead.
    const auto option = [&](const char* name)
    {
        const auto found = arguments.options.find(name);
        return found != arguments.options.end() ? std::filesystem::path(found->second) : std::filesystem::path();
    };
    Content::ClipSheets sheets;
    sheets.indexed = Require(arguments, "indexed");
    sheets.colored = option("colored");
    sheets.overlay = option("overlay");
    const auto clips = Content::ReadClipTable(Require(arguments, "table"));
    const auto written = Content::WriteClipPreviews(clips, sheets, font, PaletteColour(palette, "night"),
                                                    PaletteColour(palette, "mist"), arguments.positional[0]);
    // Two written files count as one preview, so 12 paths are reported as 6.
    std::printf("%zu clip previews of %s in %s\n", written.size() / 2, sheets.indexed.string().c_str(),
                arguments.positional[0].c_str());
}
} // namespace

// Picks the Build function by the command word and turns a standard exception into one line on
// stderr and exit status 1, which tells the build that the step failed.
int main(int argc, char** argv)
{
    try
    {
        const std::string command = argc > 1 ? argv[1] : "";
        // Parsing comes before the command is checked, so an option without its value is reported
        // even when the command is unknown. With no command at all there is nothing to parse and
        // the usage error follows.
        const Arguments arguments = ParseArguments(argc, argv);
        if (command == "texture")
            BuildTexture(arguments);
        else if (command == "sound")
            BuildSound(arguments);
        else if (command == "music")
            BuildMusic(arguments);
        else if (command == "contact-sheet")
            BuildContactSheet(arguments);
        else if (command == "clips")
            BuildClipPreviews(arguments);
        else
            throw std::runtime_error("usage: korvane-content texture|sound|music|contact-sheet|clips ... (see Main.cpp)");
        return 0;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "korvane-content: %s\n", error.what());
        return 1;
    }
}
