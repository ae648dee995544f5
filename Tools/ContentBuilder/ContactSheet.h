#pragma once
// The review picture: every texture made from the sources under the art
// folder, drawn at twice its size on the palette's near-black with its
// asset name above it. Palette-indexed textures are shown recoloured with
// the first player slot's palette, as the game would show them.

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
};

// Every texture source below `artRoot`, in path order, with its asset name and
// generated file (the source's path below `artRoot`, taken below `assetRoot`).
std::vector<SheetEntry> FindTextureSources(const std::filesystem::path& artRoot,
                                           const std::filesystem::path& assetRoot);

// Throws std::runtime_error naming a generated file that is missing or does not
// decode.
Canvas BuildContactSheet(const std::vector<SheetEntry>& entries, const Font& labelFont, Rgba background, Rgba tile,
                         Rgba label);
} // namespace Content
