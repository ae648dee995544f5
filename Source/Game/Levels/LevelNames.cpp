/*
 * Decides whether a text from outside can serve as part of a file or asset name; Check turns a
 * refusal by IsSafe into an exception.
 */
#include "Game/Levels/LevelNames.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace LevelNames
{
bool IsSafe(std::string_view text)
{
    if (text.empty() || text.find("..") != std::string_view::npos)
        return false;
    return std::none_of(text.begin(), text.end(),
                        [](char c)
                        {
                            // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up
                            // would be negative and count as below 0x20.
                            const auto byte = static_cast<unsigned char>(c);
                            return c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F;
                        });
}

void Check(std::string_view what, std::string_view text)
{
    if (!IsSafe(text))
        throw std::invalid_argument("The " + std::string(what) + " \"" + std::string(text) +
                                    "\" is refused: it must not be empty nor hold '/', '\\', \"..\", ':' or "
                                    "control characters");
}
} // namespace LevelNames
