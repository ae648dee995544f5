#pragma once
// The review picture: every texture made from the sources under the art
// folder, drawn at twice its size on the palette's near-black with its
// asset name above it. Palette-indexed textures are shown recoloured in each
// of the four player slots' default palettes, one under another, over their
// "<name>Colored" companion when there is one, as the game would show them.

#include "Canvas.h"
#include "TextRaster.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Content
{
struct SheetEntry
{
    std::string assetName;           // "UI:Textures:UIModal:Modal"
    std::filesystem::path source;    // Art/UI/Textures/UIModal/Modal.tex
    std::filesystem::path generated; // Assets/UI/Textures/UIModal/Modal.png
    std::filesystem::path companion; // an indexed picture's "...Colored" file, if it has one
};

// Every texture source below `artRoot`, in path order, with its asset name and
// generated file (the source's path below `artRoot`, taken below `assetRoot`).
// A "<name>Colored" source that has a "<name>Indexed" one is that entry's
// companion instead of an entry of its own.
std::vector<SheetEntry> FindTextureSources(const std::filesystem::path& artRoot,
                                           const std::filesystem::path& assetRoot);

// Throws std::runtime_error naming a generated file that is missing or does not
// decode.
Canvas BuildContactSheet(const std::vector<SheetEntry>& entries, const Font& labelFont, Rgba background, Rgba tile,
                         Rgba label);
} // namespace Content
