/*
 * Interprets texture scripts: reads them line by line and draws each line on one canvas. RunFile
 * handles the lines that set up the picture or read more files, and looks up the rest in a table
 * of drawing operations by name. One State passes through includes, posed parts and rigs, so they
 * all draw on the same picture. PosePart runs a file under a turned placement, and RunRig does so
 * for the parts of a pose table, cell by cell. Errors gain their file and line in the innermost
 * RunFile that can name them.
 */
#include "TextureScript.h"

#include "PoseTable.h"
#include "ScriptText.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Content
{
// Everything one Run changes as it goes, apart from the font cache. It is passed by reference, so
// what an included file sets is still set when the including file goes on.
struct TextureScript::State
{
    TextureResult result;
    // Set by the first "size" line. Until then there is no canvas to draw on, and RunFile refuses
    // drawing lines.
    bool sized = false;
    int originX = 0;
    int originY = 0;
    // Filled by "key" lines and read by "map" rows, which look up each character here.
    std::map<char, Rgba> legend;
    // While a posed part runs: where its coordinates land (x' = a x + b y + tx,
    // y' = c x + d y + ty, after the origin), and whether its pixels erase.
    bool posed = false;
    // The starting values leave a point where it is, so "map" can go through PlacePixel whether or
    // not a part is being posed.
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
    bool erase = false;

    std::pair<float, float> Place(float x, float y) const
    {
        return {a * x + b * y + tx, c * x + d * y + ty};
    }
    // The pixel whose centre lies nearest to where pixel (x, y) lands.
    std::pair<int, int> PlacePixel(int x, int y) const
    {
        // Placing the centre matters when mirroring: with a = -1 and tx = 10, pixel 0 has its
        // centre at 0.5, which lands at 9.5, so pixel 9. Its corner would land at 10, one pixel
        // off.
        const auto [px, py] = Place(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        return {static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py))};
    }
};

namespace
{
// The picture's own file is depth 0, so depths up to 8 run and 9 is refused. Includes, poses and
// rigs all add to the same count, which ends a file that includes itself.
constexpr int kMaxIncludeDepth = 8;

// An error that already names its file and line.
struct LocatedError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void Expect(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error(what);
}
} // namespace

// One drawing line: its words, read as numbers, positions (the origin added)
// and colours.
struct TextureScript::Operation
{
    // References, not copies: an Operation lives for one script line, and the words belong to the
    // loop body in RunFile.
    const std::vector<std::string>& words;
    TextureScript& script;
    State& state;

    Canvas& canvas() { return state.result.canvas; }
    // at() throws std::out_of_range for a missing word, which RunFile reports as "too few values".
    // Word 0 is the operation's name, so arguments start at 1.
    int Int(std::size_t k) const { return ParseInt(words.at(k)); }
    // X and Y add the origin and suit positions; widths, heights and counts use Int or Real,
    // because the origin must not stretch them.
    int X(std::size_t k) const { return state.originX + Int(k); }
    int Y(std::size_t k) const { return state.originY + Int(k); }
    float RealX(std::size_t k) const { return static_cast<float>(state.originX) + ParseFloat(words.at(k)); }
    float RealY(std::size_t k) const { return static_cast<float>(state.originY) + ParseFloat(words.at(k)); }
    float Real(std::size_t k) const { return ParseFloat(words.at(k)); }
    // Going through the script with the state lets "indexed" and an erasing part change what the
    // same word means.
    Rgba Colour(std::size_t k) const { return script.ParseColour(words.at(k), state); }
    // A corner coordinate pair of a posed part, where it lands on the picture.
    std::pair<float, float> Point(std::size_t kx, std::size_t ky) const { return state.Place(RealX(kx), RealY(ky)); }
    const Font& FontNamed(std::size_t k) const { return script.GetFont(words.at(k)); }

    void ExpectCount(std::size_t count, const char* usage) const
    {
        // The count includes the operation's name, so "rect" with five arguments expects 6.
        Expect(words.size() == count, std::string("expected \"") + usage + "\"");
    }
    void ExpectCount(std::size_t least, std::size_t most, const char* usage) const
    {
        Expect(words.size() >= least && words.size() <= most, std::string("expected \"") + usage + "\"");
    }
    // An optional last word that may only be `option`.
    bool Option(std::size_t index, const char* option) const
    {
        // A missing word means the option is off; any other word in its place is an error, so a
        // misspelt option cannot pass unnoticed.
        if (words.size() <= index)
            return false;
        Expect(words[index] == option, "unexpected \"" + words[index] + "\" (only \"" + option + "\" may follow)");
        return true;
    }
};

namespace
{
using Draw = std::function<void(TextureScript::Operation&)>;

// The operations for a picture drawn straight, by name. The table is built once, on first use; its
// string_view keys point at literals, which last as long as the program. A new operation needs an
// entry here, and one in PosedOperations too if parts may use it.
const std::unordered_map<std::string_view, Draw>& DrawingOperations()
{
    using Op = TextureScript::Operation;
    static const std::unordered_map<std::string_view, Draw> operations = {
        {"origin",
         [](Op& op)
         {
             op.ExpectCount(3, "origin <x> <y>");
             // Read with Int, not X, so a second "origin" replaces the first instead of adding to
             // it.
             op.state.originX = op.Int(1);
             op.state.originY = op.Int(2);
         }},
        {"fill",
         [](Op& op)
         {
             op.ExpectCount(2, "fill <colour>");
             // Covers the whole canvas from 0, 0, whatever the origin.
             op.canvas().FillRect(0, 0, op.canvas().Width(), op.canvas().Height(), op.Colour(1));
         }},
        {"rect",
         [](Op& op)
         {
             op.ExpectCount(6, "rect <x> <y> <w> <h> <colour>");
             op.canvas().FillRect(op.X(1), op.Y(2), op.Int(3), op.Int(4), op.Colour(5));
         }},
        {"frame",
         [](Op& op)
         {
             op.ExpectCount(6, "frame <x> <y> <w> <h> <colour>");
             op.canvas().FrameRect(op.X(1), op.Y(2), op.Int(3), op.Int(4), op.Colour(5));
         }},
        {"panel",
         [](Op& op)
         {
             op.ExpectCount(8, "panel <x> <y> <w> <h> <cut> <fill>|none <edge>");
             // "none" is tested before any colour is parsed, because ParseColour would look it up
             // as a colour name. A null fill tells Panel that there is none.
             const bool filled = op.words[6] != "none";
             const Rgba fill = filled ? op.Colour(6) : Rgba{};
             op.canvas().Panel(op.X(1), op.Y(2), op.Int(3), op.Int(4), op.Int(5), filled ? &fill : nullptr,
                               op.Colour(7));
         }},
        {"corners",
         [](Op& op)
         {
             op.ExpectCount(7, "corners <x> <y> <w> <h> <cut> <colour>");
             op.canvas().Corners(op.X(1), op.Y(2), op.Int(3), op.Int(4), op.Int(5), op.Colour(6));
         }},
        {"line",
         [](Op& op)
         {
             op.ExpectCount(6, "line <x0> <y0> <x1> <y1> <colour>");
             op.canvas().Line(op.X(1), op.Y(2), op.X(3), op.Y(4), op.Colour(5));
         }},
        {"poly",
         [](Op& op)
         {
             // The name and the colour make two words and each point two more, so three points
             // need 8 and the total is even.
             Expect(op.words.size() >= 8 && op.words.size() % 2 == 0,
                    "expected \"poly <colour> <x> <y> ...\" (3+ points)");
             std::vector<float> points;
             for (std::size_t k = 2; k < op.words.size(); k += 2)
             {
                 points.push_back(op.RealX(k));
                 points.push_back(op.RealY(k + 1));
             }
             op.canvas().FillPolygon(points, op.Colour(1));
         }},
        {"circle",
         [](Op& op)
         {
             op.ExpectCount(5, "circle <cx> <cy> <radius> <colour>");
             op.canvas().FillCircle(op.RealX(1), op.RealY(2), op.Real(3), op.Colour(4));
         }},
        {"ring",
         [](Op& op)
         {
             op.ExpectCount(6, "ring <cx> <cy> <radius> <thickness> <colour>");
             op.canvas().Ring(op.RealX(1), op.RealY(2), op.Real(3), op.Real(4), op.Colour(5));
         }},
        {"gradient",
         [](Op& op)
         {
             op.ExpectCount(7, 8, "gradient <x> <y> <w> <h> <from> <to> [horizontal]");
             op.canvas().Gradient(op.X(1), op.Y(2), op.Int(3), op.Int(4), op.Colour(5), op.Colour(6),
                                  op.Option(7, "horizontal"));
         }},
        {"bands",
         [](Op& op)
         {
             op.ExpectCount(8, 9, "bands <x> <y> <w> <h> <from> <to> <count> [horizontal]");
             const Rgba from = op.Colour(5), to = op.Colour(6);
             // AlphaBands takes one colour and a final alpha, so the two words must differ in
             // alpha alone: a colour at @0 and the same colour at @200 pass, and 200 goes on as
             // to.a. In an indexed picture r holds the index, so the test compares indices.
             Expect(from.r == to.r && from.g == to.g && from.b == to.b,
                    "bands step the alpha of one colour; dither two colours with \"gradient\"");
             Expect(op.Int(7) > 0, "band count must be positive");
             op.canvas().AlphaBands(op.X(1), op.Y(2), op.Int(3), op.Int(4), from, to.a, op.Int(7),
                                    op.Option(8, "horizontal"));
         }},
        {"stripes",
         [](Op& op)
         {
             op.ExpectCount(8, "stripes <x> <y> <w> <h> <period> <width> <colour>");
             // Checked here, before the value reaches the canvas, so that the message carries the
             // script's line.
             Expect(op.Int(5) > 0, "stripe period must be positive");
             op.canvas().Stripes(op.X(1), op.Y(2), op.Int(3), op.Int(4), op.Int(5), op.Int(6), op.Colour(7));
         }},
        {"stroke",
         [](Op& op)
         {
             op.ExpectCount(2, 3, "stroke <colour> [diagonal]");
             op.canvas().Stroke(op.Colour(1), op.Option(2, "diagonal"));
         }},
        {"copy",
         [](Op& op)
         {
             op.ExpectCount(7, 8, "copy <sx> <sy> <w> <h> <dx> <dy> [mirror]");
             // Source and destination both take the origin, so a group of lines with a "copy"
             // among them can be moved by changing its "origin".
             op.canvas().Copy(op.X(1), op.Y(2), op.Int(3), op.Int(4), op.X(5), op.Y(6), op.Option(7, "mirror"));
         }},
        {"recolour",
         [](Op& op)
         {
             op.ExpectCount(7, "recolour <x> <y> <w> <h> <from> <to>");
             op.canvas().Recolour(op.X(1), op.Y(2), op.Int(3), op.Int(4), op.Colour(5), op.Colour(6));
         }},
        {"flipx",
         [](Op& op)
         {
             op.ExpectCount(1, "flipx");
             op.canvas().FlipHorizontal();
         }},
        {"key",
         [](Op& op)
         {
             op.ExpectCount(3, "key <character> <colour>");
             // A '#' has to be written in quotes as a key, since SplitWords takes a '#' with a
             // space after it as a comment.
             Expect(op.words[1].size() == 1, "a key is one character");
             // The colour is resolved now and stored, and a later "key" for the same character
             // replaces it for the maps that follow.
             op.state.legend[op.words[1][0]] = op.Colour(2);
         }},
        {"text",
         [](Op& op)
         {
             op.ExpectCount(8, "text <x> <y> <font> <pixel height> left|centre|right <colour> \"<text>\"");
             const std::string& align = op.words[5];
             // Anything but these three words stops here, so the choice below can treat the
             // remaining case as right.
             Expect(align == "left" || align == "centre" || align == "right", "align is left, centre or right");
             const Font::Align how = align == "left"     ? Font::Align::Left
                                     : align == "centre" ? Font::Align::Centre
                                                         : Font::Align::Right;
             // The text is one word to SplitWords when it is quoted, which is how a line with
             // spaces passes the count of 8.
             op.FontNamed(3).Draw(op.canvas(), op.X(1), op.Y(2), op.Real(4), how, op.words[7], op.Colour(6));
         }},
    };
    return operations;
}

// The lines a posed part may use: shapes that still mean the same once turned
// (polygons turn exactly, a circle keeps its radius, a line its end pixels).
const std::unordered_map<std::string_view, Draw>& PosedOperations()
{
    using Op = TextureScript::Operation;
    static const std::unordered_map<std::string_view, Draw> operations = {
        {"origin", DrawingOperations().at("origin")},
        {"key", DrawingOperations().at("key")},
        {"rect",
         [](Op& op)
         {
             op.ExpectCount(6, "rect <x> <y> <w> <h> <colour>");
             // Sizes may be fractions here, unlike in the straight "rect", because the shape ends
             // up as a polygon.
             const float x = op.RealX(1), y = op.RealY(2), w = op.Real(3), h = op.Real(4);
             std::vector<float> points;
             // The corners go round the edge in order, so the outline does not cross itself. A
             // "rect 0 0 10 4" turned 90 degrees at (50, 20) has its corners land at (50, 20),
             // (50, 30), (46, 30) and (46, 20).
             for (const auto& [cx, cy] : {std::pair{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}})
             {
                 const auto [px, py] = op.state.Place(cx, cy);
                 points.push_back(px);
                 points.push_back(py);
             }
             op.canvas().FillPolygon(points, op.Colour(5));
         }},
        {"poly",
         [](Op& op)
         {
             Expect(op.words.size() >= 8 && op.words.size() % 2 == 0,
                    "expected \"poly <colour> <x> <y> ...\" (3+ points)");
             std::vector<float> points;
             for (std::size_t k = 2; k < op.words.size(); k += 2)
             {
                 const auto [px, py] = op.Point(k, k + 1);
                 points.push_back(px);
                 points.push_back(py);
             }
             op.canvas().FillPolygon(points, op.Colour(1));
         }},
        {"circle",
         [](Op& op)
         {
             op.ExpectCount(5, "circle <cx> <cy> <radius> <colour>");
             // Moving the centre is enough: a placement turns, mirrors and shifts but does not
             // scale, so the radius holds.
             const auto [cx, cy] = op.Point(1, 2);
             op.canvas().FillCircle(cx, cy, op.Real(3), op.Colour(4));
         }},
        {"ring",
         [](Op& op)
         {
             op.ExpectCount(6, "ring <cx> <cy> <radius> <thickness> <colour>");
             const auto [cx, cy] = op.Point(1, 2);
             op.canvas().Ring(cx, cy, op.Real(3), op.Real(4), op.Colour(5));
         }},
        {"line",
         [](Op& op)
         {
             op.ExpectCount(6, "line <x0> <y0> <x1> <y1> <colour>");
             // The two end pixels are placed and a new line is drawn between them, so the line
             // keeps its pixel thickness at any angle.
             const auto [x0, y0] = op.state.PlacePixel(op.X(1), op.Y(2));
             const auto [x1, y1] = op.state.PlacePixel(op.X(3), op.Y(4));
             op.canvas().Line(x0, y0, x1, y1, op.Colour(5));
         }},
    };
    return operations;
}
} // namespace

// The fonts come as names with their files; GetFont opens a file when a script first asks for its
// name.
TextureScript::TextureScript(const Palette& palette, std::map<std::string, std::filesystem::path> fonts)
    : m_palette(palette), m_fontFiles(std::move(fonts))
{
}

TextureResult TextureScript::Run(const std::filesystem::path& source)
{
    // A fresh State for each picture, so no origin, legend or size carries over from the last one.
    State state;
    RunFile(source, state, 0);
    // Tested after the run, because the size may come from an included file. A script with no
    // drawing lines would otherwise get through without one.
    if (!state.sized)
        throw std::runtime_error(source.string() + ": no \"size\" line");
    return std::move(state.result);
}

// Finds out whether a picture is indexed without drawing it. It stops at the first "indexed" line
// and follows "include" lines, since an included file sets the flag for the whole picture; files
// named by "pose" or "rig" are not searched.
bool TextureScript::IsIndexed(const std::filesystem::path& source)
{
    for (const std::string& line : ReadScriptLines(source))
    {
        const std::vector<std::string> words = SplitWords(line);
        if (words.empty())
            continue;
        if (words[0] == "indexed")
            return true;
        // An "include" with the wrong number of words is passed over here; RunFile reports it when
        // the picture is drawn.
        if (words[0] == "include" && words.size() == 2 && IsIndexed(source.parent_path() / words[1]))
            return true;
    }
    return false;
}

const Font& TextureScript::GetFont(const std::string& name)
{
    // The lookup adds an empty entry for a new name. If the name is unknown or the font fails to
    // load, the entry stays empty and the next call tries again. The returned reference is to a
    // font this object owns.
    auto& font = m_fonts[name];
    if (!font)
    {
        const auto file = m_fontFiles.find(name);
        Expect(file != m_fontFiles.end(), "no font named \"" + name + "\"");
        font = std::make_unique<Font>(file->second);
    }
    return *font;
}

// Turns a colour word, "<name>" or "<name>@<alpha>", into a colour. The name is "clear", a palette
// name or, in an indexed picture, i<N>.
Rgba TextureScript::ParseColour(const std::string& word, const State& state) const
{
    // An erasing part only cuts its shape out of what lies beneath; its colours
    // are checked where the same part draws (its index picture).
    if (state.erase)
        return Rgba{};
    std::string name = word;
    // -1 stands for no alpha given, because 0 is a valid one.
    int alpha = -1;
    if (const std::size_t at = word.find('@'); at != std::string::npos)
    {
        name = word.substr(0, at);
        alpha = ParseInt(word.substr(at + 1));
        Expect(alpha >= 0 && alpha <= 255, "alpha of \"" + word + "\" must be 0 to 255");
    }
    Rgba colour;
    // Tested ahead of the indexed case, so "clear" works in both kinds of picture.
    if (name == "clear")
        colour = Rgba{};
    else if (state.result.indexed)
    {
        Expect(name.size() > 1 && name[0] == 'i', "an indexed picture takes only i<N> or clear, not \"" + word + "\"");
        const int index = ParseInt(name.substr(1));
        Expect(index >= 0 && index < 256, "palette index of \"" + word + "\" must be 0 to 255");
        // An index travels in the red channel with full alpha: i12 becomes (12, 0, 0, 255), and
        // i12@64 the same with alpha 64.
        colour = Rgba{static_cast<uint8_t>(index), 0, 0, 255};
    }
    else
    {
        const Rgba* found = m_palette.Find(name);
        Expect(found != nullptr, "\"" + name + "\" is not a palette colour");
        colour = *found;
    }
    // Replaces the colour's own alpha, so "@0" on a named colour keeps its red, green and blue.
    if (alpha >= 0)
        colour.a = static_cast<uint8_t>(alpha);
    return colour;
}

// Runs one script's lines against the shared state, calling itself for includes and, by way of
// PosePart and RunRig, for parts. Paths in a script are relative to that script's folder.
void TextureScript::RunFile(const std::filesystem::path& source, State& state, int depth)
{
    if (depth > kMaxIncludeDepth)
        throw LocatedError(source.string() + ": includes nest too deeply");
    // Added on each run of a file, so a part posed in ten cells is listed ten times. The files
    // come in the order they are reached, the picture's own first.
    state.result.inputs.push_back(source);
    const std::vector<std::string> lines = ReadScriptLines(source);
    for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex)
    {
        // Reads lineIndex when called, not when defined, so an error inside a map names the row
        // and not the "map" line.
        const auto where = [&] { return source.string() + ":" + std::to_string(lineIndex + 1) + ": "; };
        try
        {
            const std::vector<std::string> words = SplitWords(lines[lineIndex]);
            if (words.empty())
                continue;
            Operation op{words, *this, state};
            const std::string& name = words[0];

            // The lines that set up the picture or read further lines.
            if (name == "size")
            {
                op.ExpectCount(3, "size <width> <height>");
                const int w = op.Int(1), h = op.Int(2);
                Expect(w > 0 && h > 0 && w <= 8192 && h <= 8192, "size must be 1 to 8192 on each side");
                // An included file or a part may state the size again if it agrees, which keeps
                // the canvas and what is on it. A new canvas is made for the first "size" line
                // alone.
                if (state.sized)
                    Expect(op.canvas().Width() == w && op.canvas().Height() == h,
                           "size differs from the including picture");
                else
                    op.canvas() = Canvas(w, h);
                state.sized = true;
            }
            else if (name == "indexed")
            {
                op.ExpectCount(1, "indexed");
                // Affects the colours parsed from here on, so it has to come before the lines that
                // use i<N>. It may stand before "size".
                state.result.indexed = true;
            }
            else if (name == "include")
            {
                op.ExpectCount(2, "include <file>");
                // The included file gets this same state: it sees the origin and legend set so
                // far, and its own changes to them remain after it. PosePart, by contrast, puts
                // them back.
                RunFile(source.parent_path() / words[1], state, depth + 1);
            }
            else if (!state.sized)
                throw std::runtime_error("\"size\" must come before \"" + name + "\"");
            else if (name == "map")
            {
                op.ExpectCount(3, "map <x> <y>");
                const int x = op.X(1), y = op.Y(2);
                // Kept now, because the loop moves lineIndex on; a missing "end" is then reported
                // at the "map" line instead of past the end of the file.
                const std::string mapWhere = where();
                // The rows are taken straight from the file by moving the outer loop's index, so
                // that loop goes on with the line after "end".
                for (int row = 0;; ++row)
                {
                    ++lineIndex;
                    if (lineIndex >= lines.size())
                        throw LocatedError(mapWhere + "\"map\" without \"end\"");
                    // The raw line, not its words: spaces count as columns, and a '#' can be a key
                    // without starting a comment.
                    const std::string& text = lines[lineIndex];
                    // The line must be exactly "end"; with a space in front it would count as a
                    // row of pixels.
                    if (text == "end")
                        break;
                    for (std::size_t column = 0; column < text.size(); ++column)
                    {
                        // A space leaves the pixel as it was, so a map can have holes without a
                        // key for them.
                        if (text[column] == ' ')
                            continue;
                        const auto key = state.legend.find(text[column]);
                        if (key == state.legend.end())
                            throw LocatedError(where() + "character '" + std::string(1, text[column]) + "' has no key");
                        // Outside a posed part, "map 10 20" with origin 0 puts column 3 of row 2
                        // at (13, 22). In a posed part each pixel is placed separately.
                        const auto [px, py] = state.PlacePixel(x + static_cast<int>(column), y + row);
                        // A pixel map is drawn pixel by pixel: one that runs off the picture is a mistake.
                        if (px < 0 || py < 0 || px >= op.canvas().Width() || py >= op.canvas().Height())
                            throw LocatedError(where() + "the map runs outside the picture at (" + std::to_string(px) +
                                               ", " + std::to_string(py) + ")");
                        op.canvas().Set(px, py, key->second);
                    }
                }
            }
            else if (name == "pose")
            {
                op.ExpectCount(5, 6, "pose <part> <x> <y> <degrees> [mirror]");
                // The position includes the current origin but not yet the current placement,
                // which PosePart applies.
                const PartPlacement placement{words[1], op.RealX(2), op.RealY(3), op.Real(4), op.Option(5, "mirror")};
                // False adds no erasing of its own; a part posed inside an erasing part still
                // erases, because PosePart keeps the outer flag.
                PosePart(source.parent_path() / words[1], placement, state, depth + 1, false);
            }
            else if (name == "rig")
            {
                op.ExpectCount(3, "rig <pose table> indexed|colored|damaged-indexed|damaged-colored|sword");
                // RunRig works out its cells and clip in picture coordinates, which a turned
                // placement would not match.
                Expect(!state.posed, "a posed part cannot run a rig");
                // The parts are looked up in this script's folder, even if the pose table lies in
                // another.
                RunRig(source.parent_path() / words[1], ParseRendering(words[2]), source.parent_path(), state,
                       depth + 1);
            }
            else if (state.posed)
            {
                const auto draw = PosedOperations().find(name);
                Expect(draw != PosedOperations().end(), "\"" + name +
                                                            "\" cannot be drawn turned (a posed part draws with "
                                                            "origin, key, map, rect, poly, circle, ring and line)");
                draw->second(op);
            }
            else if (const auto draw = DrawingOperations().find(name); draw != DrawingOperations().end())
                draw->second(op);
            else
                throw std::runtime_error("unknown operation \"" + name + "\"");
        }
        catch (const LocatedError&)
        {
            // Comes first because LocatedError is itself a runtime_error: the last handler would
            // otherwise put the place of each including line in front of it.
            throw;
        }
        catch (const std::out_of_range&)
        {
            // Needs its own handler, since std::out_of_range derives from std::logic_error and the
            // next one would let it pass.
            throw LocatedError(where() + "too few values");
        }
        catch (const std::runtime_error& error)
        {
            // Also catches what a nested call throws before its own line loop starts, so an
            // include that cannot be read is reported at the line that names it. An error in a
            // pose table gets the "rig" line in front of its own place.
            throw LocatedError(where() + error.what());
        }
    }
}
} // namespace Content

namespace Content
{
namespace
{
bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    // With an error_code the test does not throw, so a missing file is simply false.
    return std::filesystem::is_regular_file(path, error);
}
} // namespace

TextureScript::Rendering TextureScript::ParseRendering(const std::string& word)
{
    static const std::map<std::string, Rendering, std::less<>> renderings = {
        {"indexed", Rendering::Indexed},
        {"colored", Rendering::Colored},
        {"damaged-indexed", Rendering::DamagedIndexed},
        {"damaged-colored", Rendering::DamagedColored},
        {"sword", Rendering::HeldSword},
    };
    const auto found = renderings.find(word);
    Expect(found != renderings.end(), "\"" + word +
                                          "\" is not a rendering (indexed, colored, damaged-indexed, "
                                          "damaged-colored or sword)");
    return found->second;
}

// Runs a part's file with the placement combined with the one already in force, then puts the
// outer placement back. Poses can therefore nest: a part may pose another, and the inner one moves
// and turns with it. If the part throws, nothing is put back, but the error ends the whole Run and
// its State with it.
void TextureScript::PosePart(const std::filesystem::path& part, const PartPlacement& placement, State& state,
                             int depth, bool erase)
{
    // Only the placement fields are saved: the picture itself goes on being drawn.
    State saved;
    saved.originX = state.originX;
    saved.originY = state.originY;
    saved.legend = state.legend;
    saved.posed = state.posed;
    saved.a = state.a;
    saved.b = state.b;
    saved.c = state.c;
    saved.d = state.d;
    saved.tx = state.tx;
    saved.ty = state.ty;
    saved.erase = state.erase;
    // Mirror about the part's own origin, turn, then move to the placement,
    // all inside whatever placement already holds.
    const float radians = placement.degrees * 3.14159265358979f / 180.0f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    const float flip = placement.mirror ? -1.0f : 1.0f;
    // The part's own matrix, with the mirror applied to x before the turn. At 90 degrees the point
    // (1, 0) lands at (0, 1), which is downwards, so positive angles turn clockwise; mirrored, it
    // lands at (0, -1).
    const float la = cosine * flip, lb = -sine, lc = sine * flip, ld = cosine;
    // The placement point is in the outer part's coordinates, so it goes through the outer
    // placement. This has to happen before the fields below are overwritten.
    const auto [px, py] = state.Place(placement.x, placement.y);
    // The outer matrix times the part's own. The factors come from saved, because state.a is
    // already new when state.b is worked out.
    state.a = saved.a * la + saved.b * lc;
    state.b = saved.a * lb + saved.b * ld;
    state.c = saved.c * la + saved.d * lc;
    state.d = saved.c * lb + saved.d * ld;
    state.tx = px;
    state.ty = py;
    // The outer origin is already in the placement point; left in place, it would be added a
    // second time, and turned as well.
    state.originX = 0;
    state.originY = 0;
    state.posed = true;
    // Erasing passes down to whatever the part includes or poses, so the whole shape is cut out.
    state.erase = saved.erase || erase;
    RunFile(part, state, depth);
    // The part's own origin, legend and placement end with it; what it drew stays.
    state.originX = saved.originX;
    state.originY = saved.originY;
    state.legend = saved.legend;
    state.posed = saved.posed;
    state.a = saved.a;
    state.b = saved.b;
    state.c = saved.c;
    state.d = saved.d;
    state.tx = saved.tx;
    state.ty = saved.ty;
    state.erase = saved.erase;
}

// Draws one rendering of a pose table: for each row, the parts that belong to this rendering, back
// to front, inside the row's cell. The size must be set beforehand, since the cells are checked
// against the canvas.
void TextureScript::RunRig(const std::filesystem::path& tablePath, Rendering rendering,
                           const std::filesystem::path& partFolder, State& state, int depth)
{
    const PoseTable table = ReadPoseTable(tablePath);
    // The table is not run as a script, so it has to be added to the inputs here; the parts add
    // themselves in RunFile.
    state.result.inputs.push_back(tablePath);
    // The five renderings come down to three switches: which parts to take, whether to draw colour
    // layers and whether to add damage. The sword rendering has the last two off, so it draws the
    // plain ".part" files.
    const bool sword = rendering == Rendering::HeldSword;
    const bool colored = rendering == Rendering::Colored || rendering == Rendering::DamagedColored;
    const bool damaged = rendering == Rendering::DamagedIndexed || rendering == Rendering::DamagedColored;
    for (const PoseRow& row : table.rows)
    {
        // Cells count left to right, then down. With 20 columns of 105 by 65, cell 23 is column 3
        // of row 1, so its corner is at (315, 65).
        const float cellX = static_cast<float>((row.cell % table.columns) * table.cellWidth);
        const float cellY = static_cast<float>((row.cell / table.columns) * table.cellHeight);
        Expect(cellX + table.cellWidth <= state.result.canvas.Width() &&
                   cellY + table.cellHeight <= state.result.canvas.Height(),
               tablePath.string() + ": cell " + std::to_string(row.cell) + " lies outside the picture");
        // Set to the cell for the length of the row, so that a part reaching over the edge does
        // not mark the neighbouring cell.
        state.result.canvas.SetClip(static_cast<int>(cellX), static_cast<int>(cellY), table.cellWidth,
                                    table.cellHeight);
        // A copy, because the cell's corner is added to its position below and the table is const.
        for (PartPlacement placement : row.placements)
        {
            // The held sword (and its swing) is its own picture, the overlay the
            // game hides when the sword is thrown, so the robots leave it out.
            if ((placement.part.rfind(kHeldSwordPart, 0) == 0) != sword)
                continue;
            placement.x += cellX;
            placement.y += cellY;
            const std::filesystem::path base = partFolder / placement.part;
            // Runs one of the part's files at this placement. An optional file that is missing is
            // skipped; a missing ".part" goes on to RunFile and ends in an error.
            const auto layer = [&](const std::string& suffix, bool erase, bool optional)
            {
                // The suffix is joined on as text, so "Torso" with ".colour.part" gives
                // "Torso.colour.part" in the part folder.
                const std::filesystem::path file = base.string() + suffix;
                if (optional && !Exists(file))
                    return;
                PosePart(file, placement, state, depth, erase);
            };
            // A coloured rendering cuts each part's shape out of the colours of
            // the parts behind it before laying down its own, so that it hides
            // them exactly as it does in the index picture.
            layer(".part", colored, false);
            if (colored)
                layer(".colour.part", false, true);
            // Damage goes over the finished part, in the same way. For damaged-colored the order
            // is: cut ".part", draw ".colour.part", cut ".damage.part", draw
            // ".damage-colour.part". For damaged-indexed, ".part" and ".damage.part" are both
            // drawn.
            if (damaged)
                layer(".damage.part", colored, true);
            if (damaged && colored)
                layer(".damage-colour.part", false, true);
        }
        // Cleared after each row, so lines that follow the "rig" can draw on the whole picture
        // again.
        state.result.canvas.ClearClip();
    }
}
} // namespace Content
