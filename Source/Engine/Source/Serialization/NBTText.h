#pragma once
// The NBT text form: close to JSON, with NBT's number suffixes (1b, 2s, 3L,
// 1.5f, 2.5d) and typed arrays ([B;1b,2b], [I;1,2], [L;1L,2L]), written by hand.
//
// The tokenizer hands out one token at a time, each a view into the text, so a
// large file costs no token list; after the root's closing brace the rest of
// the text must still tokenise. The parser recurses once per container, and
// the document's scope limit bounds that depth.

#include "Engine/Source/Serialization/NBTDocument.h"

#include <cstdint>
#include <span>

namespace ImNBT::Internal
{
// Fills `document` (cleared by the caller) from the text form. On true the
// unnamed root's scope is still open.
bool ParseText(Document& document, std::span<const std::uint8_t> text);
} // namespace ImNBT::Internal
