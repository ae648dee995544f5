#pragma once
// The line syntax every art source shares (palette, textures, sounds): words
// separated by spaces, "double-quoted words" that may hold spaces, and
// comments from a '#' that starts a word and is followed by a space (or ends
// the line), so "#1a1930" is a word and "# note" a comment.

#include <filesystem>
#include <string>
#include <vector>

namespace Content
{
// The file's lines, without line ends. Throws std::runtime_error naming the
// file when it cannot be read.
std::vector<std::string> ReadScriptLines(const std::filesystem::path& path);

// The words of a line, comment dropped, quotes removed from quoted words.
// Throws std::runtime_error on an unterminated quote.
std::vector<std::string> SplitWords(const std::string& line);

// Whole-string number parsing; throws std::runtime_error quoting the word.
int ParseInt(const std::string& word);
float ParseFloat(const std::string& word);
} // namespace Content
