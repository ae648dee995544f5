#include "TextureScript.h"

#include "ScriptText.h"

#include <stdexcept>
#include <utility>

namespace Content
{
struct TextureScript::State
{
    TextureResult result;
    bool sized = false;
    int originX = 0;
    int originY = 0;
    std::map<char, Rgba> legend;
};

namespace
{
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

void ExpectWords(const std::vector<std::string>& words, std::size_t count, const char* usage)
{
    Expect(words.size() == count, std::string("expected \"") + usage + "\"");
}

bool IsOption(const std::vector<std::string>& words, std::size_t index, const char* option)
{
    if (words.size() <= index)
        return false;
    Expect(words[index] == option, "unexpected \"" + words[index] + "\" (only \"" + option + "\" may follow)");
    return true;
}
} // namespace

TextureScript::TextureScript(const Palette& palette, std::map<std::string, std::filesystem::path> fonts)
    : m_palette(palette), m_fontFiles(std::move(fonts))
{
}

TextureResult TextureScript::Run(const std::filesystem::path& source)
{
    State state;
    RunFile(source, state, 0);
    if (!state.sized)
        throw std::runtime_error(source.string() + ": no \"size\" line");
    return std::move(state.result);
}

bool TextureScript::IsIndexed(const std::filesystem::path& source)
{
    for (const std::string& line : ReadScriptLines(source))
    {
        const std::vector<std::string> words = SplitWords(line);
        if (words.empty())
            continue;
        if (words[0] == "indexed")
            return true;
        if (words[0] == "include" && words.size() == 2 && IsIndexed(source.parent_path() / words[1]))
            return true;
    }
    return false;
}

const Font& TextureScript::GetFont(const std::string& name)
{
    auto& font = m_fonts[name];
    if (!font)
    {
        const auto file = m_fontFiles.find(name);
        Expect(file != m_fontFiles.end(), "no font named \"" + name + "\"");
        font = std::make_unique<Font>(file->second);
    }
    return *font;
}

Rgba TextureScript::ParseColour(const std::string& word, const State& state) const
{
    std::string name = word;
    int alpha = -1;
    if (const std::size_t at = word.find('@'); at != std::string::npos)
    {
        name = word.substr(0, at);
        alpha = ParseInt(word.substr(at + 1));
        Expect(alpha >= 0 && alpha <= 255, "alpha of \"" + word + "\" must be 0 to 255");
    }
    Rgba colour;
    if (name == "clear")
        colour = Rgba{};
    else if (state.result.indexed)
    {
        Expect(name.size() > 1 && name[0] == 'i', "an indexed picture takes only i<N> or clear, not \"" + word + "\"");
        const int index = ParseInt(name.substr(1));
        Expect(index >= 0 && index < 256, "palette index of \"" + word + "\" must be 0 to 255");
        colour = Rgba{static_cast<uint8_t>(index), 0, 0, 255};
    }
    else
    {
        const Rgba* found = m_palette.Find(name);
        Expect(found != nullptr, "\"" + name + "\" is not a palette colour");
        colour = *found;
    }
    if (alpha >= 0)
        colour.a = static_cast<uint8_t>(alpha);
    return colour;
}

void TextureScript::RunFile(const std::filesystem::path& source, State& state, int depth)
{
    if (depth > kMaxIncludeDepth)
        throw LocatedError(source.string() + ": includes nest too deeply");
    state.result.inputs.push_back(source);
    const std::vector<std::string> lines = ReadScriptLines(source);
    for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex)
    {
        const std::string where = source.string() + ":" + std::to_string(lineIndex + 1) + ": ";
        try
        {
            const std::vector<std::string> words = SplitWords(lines[lineIndex]);
            if (words.empty())
                continue;
            const std::string& op = words[0];
            const auto number = [&](std::size_t k) { return ParseInt(words.at(k)); };
            const auto real = [&](std::size_t k) { return ParseFloat(words.at(k)); };
            const auto colour = [&](std::size_t k) { return ParseColour(words.at(k), state); };
            const int ox = state.originX;
            const int oy = state.originY;
            Canvas& canvas = state.result.canvas;

            if (op == "size")
            {
                ExpectWords(words, 3, "size <width> <height>");
                const int w = number(1), h = number(2);
                Expect(w > 0 && h > 0 && w <= 8192 && h <= 8192, "size must be 1 to 8192 on each side");
                if (state.sized)
                    Expect(canvas.Width() == w && canvas.Height() == h, "size differs from the including picture");
                else
                    canvas = Canvas(w, h);
                state.sized = true;
                continue;
            }
            if (op == "indexed")
            {
                ExpectWords(words, 1, "indexed");
                state.result.indexed = true;
                continue;
            }
            if (op == "include")
            {
                ExpectWords(words, 2, "include <file>");
                RunFile(source.parent_path() / words[1], state, depth + 1);
                continue;
            }
            Expect(state.sized, "\"size\" must come before \"" + op + "\"");

            if (op == "origin")
            {
                ExpectWords(words, 3, "origin <x> <y>");
                state.originX = number(1);
                state.originY = number(2);
            }
            else if (op == "fill")
            {
                ExpectWords(words, 2, "fill <colour>");
                canvas.FillRect(0, 0, canvas.Width(), canvas.Height(), colour(1));
            }
            else if (op == "rect" || op == "frame")
            {
                ExpectWords(words, 6, "rect|frame <x> <y> <w> <h> <colour>");
                if (op == "rect")
                    canvas.FillRect(ox + number(1), oy + number(2), number(3), number(4), colour(5));
                else
                    canvas.FrameRect(ox + number(1), oy + number(2), number(3), number(4), colour(5));
            }
            else if (op == "panel")
            {
                ExpectWords(words, 8, "panel <x> <y> <w> <h> <cut> <fill>|none <edge>");
                const Rgba fill = words[6] == "none" ? Rgba{} : colour(6);
                canvas.Panel(ox + number(1), oy + number(2), number(3), number(4), number(5),
                             words[6] == "none" ? nullptr : &fill, colour(7));
            }
            else if (op == "corners")
            {
                ExpectWords(words, 7, "corners <x> <y> <w> <h> <cut> <colour>");
                canvas.Corners(ox + number(1), oy + number(2), number(3), number(4), number(5), colour(6));
            }
            else if (op == "line")
            {
                ExpectWords(words, 6, "line <x0> <y0> <x1> <y1> <colour>");
                canvas.Line(ox + number(1), oy + number(2), ox + number(3), oy + number(4), colour(5));
            }
            else if (op == "poly")
            {
                Expect(words.size() >= 8 && words.size() % 2 == 0,
                       "expected \"poly <colour> <x> <y> ...\" (3+ points)");
                std::vector<float> points;
                for (std::size_t k = 2; k < words.size(); k += 2)
                {
                    points.push_back(static_cast<float>(ox) + real(k));
                    points.push_back(static_cast<float>(oy) + real(k + 1));
                }
                canvas.FillPolygon(points, colour(1));
            }
            else if (op == "circle")
            {
                ExpectWords(words, 5, "circle <cx> <cy> <radius> <colour>");
                canvas.FillCircle(static_cast<float>(ox) + real(1), static_cast<float>(oy) + real(2), real(3),
                                  colour(4));
            }
            else if (op == "ring")
            {
                ExpectWords(words, 6, "ring <cx> <cy> <radius> <thickness> <colour>");
                canvas.Ring(static_cast<float>(ox) + real(1), static_cast<float>(oy) + real(2), real(3), real(4),
                            colour(5));
            }
            else if (op == "gradient")
            {
                Expect(words.size() == 7 || words.size() == 8,
                       "expected \"gradient <x> <y> <w> <h> <from> <to> [horizontal]\"");
                canvas.Gradient(ox + number(1), oy + number(2), number(3), number(4), colour(5), colour(6),
                                IsOption(words, 7, "horizontal"));
            }
            else if (op == "bands")
            {
                Expect(words.size() == 8 || words.size() == 9,
                       "expected \"bands <x> <y> <w> <h> <from> <to> <count> [horizontal]\"");
                const Rgba from = colour(5), to = colour(6);
                Expect(from.r == to.r && from.g == to.g && from.b == to.b,
                       "bands step the alpha of one colour; dither two colours with \"gradient\"");
                Expect(number(7) > 0, "band count must be positive");
                canvas.AlphaBands(ox + number(1), oy + number(2), number(3), number(4), from, to.a, number(7),
                                  IsOption(words, 8, "horizontal"));
            }
            else if (op == "stripes")
            {
                ExpectWords(words, 8, "stripes <x> <y> <w> <h> <period> <width> <colour>");
                Expect(number(5) > 0, "stripe period must be positive");
                canvas.Stripes(ox + number(1), oy + number(2), number(3), number(4), number(5), number(6), colour(7));
            }
            else if (op == "stroke")
            {
                Expect(words.size() == 2 || words.size() == 3, "expected \"stroke <colour> [diagonal]\"");
                canvas.Stroke(colour(1), IsOption(words, 2, "diagonal"));
            }
            else if (op == "copy")
            {
                Expect(words.size() == 7 || words.size() == 8,
                       "expected \"copy <sx> <sy> <w> <h> <dx> <dy> [mirror]\"");
                canvas.Copy(ox + number(1), oy + number(2), number(3), number(4), ox + number(5), oy + number(6),
                            IsOption(words, 7, "mirror"));
            }
            else if (op == "recolour")
            {
                ExpectWords(words, 7, "recolour <x> <y> <w> <h> <from> <to>");
                canvas.Recolour(ox + number(1), oy + number(2), number(3), number(4), colour(5), colour(6));
            }
            else if (op == "flipx")
            {
                ExpectWords(words, 1, "flipx");
                canvas.FlipHorizontal();
            }
            else if (op == "key")
            {
                ExpectWords(words, 3, "key <character> <colour>");
                Expect(words[1].size() == 1, "a key is one character");
                state.legend[words[1][0]] = colour(2);
            }
            else if (op == "map")
            {
                ExpectWords(words, 3, "map <x> <y>");
                const int x = ox + number(1), y = oy + number(2);
                int row = 0;
                for (++lineIndex;; ++lineIndex, ++row)
                {
                    Expect(lineIndex < lines.size(), "\"map\" without \"end\"");
                    const std::string& text = lines[lineIndex];
                    if (text == "end")
                        break;
                    for (std::size_t column = 0; column < text.size(); ++column)
                    {
                        const char c = text[column];
                        if (c == ' ')
                            continue;
                        const auto key = state.legend.find(c);
                        if (key == state.legend.end())
                            throw LocatedError(source.string() + ":" + std::to_string(lineIndex + 1) + ": character '" +
                                               std::string(1, c) + "' has no key");
                        canvas.Set(x + static_cast<int>(column), y + row, key->second);
                    }
                }
            }
            else if (op == "text")
            {
                ExpectWords(words, 8, "text <x> <y> <font> <pixel height> left|centre|right <colour> \"<text>\"");
                const std::string& align = words[5];
                Expect(align == "left" || align == "centre" || align == "right", "align is left, centre or right");
                const Font::Align how = align == "left"     ? Font::Align::Left
                                        : align == "centre" ? Font::Align::Centre
                                                            : Font::Align::Right;
                GetFont(words[3]).Draw(canvas, ox + number(1), oy + number(2), real(4), how, words[7], colour(6));
            }
            else
                throw std::runtime_error("unknown operation \"" + op + "\"");
        }
        catch (const LocatedError&)
        {
            throw;
        }
        catch (const std::out_of_range&)
        {
            throw LocatedError(where + "too few values");
        }
        catch (const std::runtime_error& error)
        {
            throw LocatedError(where + error.what());
        }
    }
}
} // namespace Content
