/*
 * Upper-cases text byte by byte and splits text at a delimiter.
 */
#include "Engine/Source/Assets/StringUtilities.h"

#include <cctype>

std::string ToUpper(std::string text)
{
    // std::toupper is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> SplitString(std::string_view text, char delimiter)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Ends once start reaches the size, so a trailing delimiter adds no empty piece.
    while (start < text.size())
    {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos)
        {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}
