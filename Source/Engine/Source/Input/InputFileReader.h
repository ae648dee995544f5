#pragma once
// Shared reading of the input layer's two text formats, the platform key map
// and the input-context files. Both are line-oriented: one entry per line,
// comments from '#' to the end of the line, blank lines ignored. A line that
// does not fit is reported on the standard error stream with its file and
// line number and skipped, so one typo never hides the lines after it.
//
// Comment removal keeps every line feed, so the line numbers in reports are
// the numbers an editor shows for the original file.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace AssetRegistry
{
class Asset;
}

namespace Input
{
// Input files are a few kilobytes; anything this large is not one.
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{1} << 20;

// The fixed text for an entry that lacks a name or a number.
inline constexpr std::string_view kMissingValue = "Failed to read a required value";

struct InputFileLine
{
    int number = 0;        // 1-based, in the original file
    std::string_view text; // comment already removed; never blank
};

// Text with everything from the marker to the end of each line removed.
std::string StripComments(std::string_view text, std::string_view marker);

// The whole file of an input asset with comments removed, read through the
// whole-file reader (a regular file of at most kMaxInputFileBytes). Throws
// std::runtime_error "Input file read is null!" followed by the asset's name,
// its file and the reason when there is no asset or its file cannot be read.
std::string ReadFileStrippingComments(const std::shared_ptr<AssetRegistry::Asset>& asset, std::string_view assetName,
                                      std::string_view marker);

// The non-blank lines of stripped text, in order.
std::vector<InputFileLine> SplitInputLines(std::string_view text);

// White-space separated tokens of one line.
std::vector<std::string_view> SplitTokens(std::string_view line);

// One "name = value" line, or the reason it is not one.
struct Assignment
{
    std::string_view name;
    std::string_view value;
    std::string error; // empty when the line is well formed
};
Assignment ParseAssignment(std::string_view line);

// A whole token as a finite number, or nothing.
std::optional<double> ParseNumber(std::string_view token);

// The sign (-1, 0 or +1) of the integer at the start of the text, read the way
// C's atoi reads it: leading white space, an optional sign, digits.
int32_t SignOfLeadingInteger(std::string_view text);

// "<file>":<line>: <message> on the standard error stream.
void ReportBadLine(std::string_view source, int line, std::string_view message);

// Walks the lines of one file, section by section. An entry callback gets one
// line and its tokens and returns why the line is bad (empty when it is fine);
// bad lines are reported and the walk goes on with the next line.
class InputSectionReader
{
  public:
    using Entry = std::function<std::string(const InputFileLine& line, const std::vector<std::string_view>& tokens)>;

    InputSectionReader(std::string strippedText, std::string source);
    InputSectionReader(const InputSectionReader&) = delete;
    InputSectionReader& operator=(const InputSectionReader&) = delete;

    // Entries up to a line that begins with "END" (exactly these capitals).
    // False when the text ran out first.
    bool ReadSection(const Entry& entry);
    // Every remaining line is an entry.
    void ReadAll(const Entry& entry);

    const std::string& Source() const { return m_source; }

  private:
    bool Read(const Entry& entry, bool stopAtEnd);

    std::string m_text;
    std::string m_source;
    std::vector<InputFileLine> m_lines;
    size_t m_next = 0;
};

// Why a line of fields has the wrong count, or empty when it has `count`.
std::string CheckTokenCount(const std::vector<std::string_view>& tokens, size_t count);
} // namespace Input
