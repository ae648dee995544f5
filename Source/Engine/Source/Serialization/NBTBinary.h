#pragma once
// Binary NBT: the big-endian layout of the format, and the one-step gzip
// compression the writer stores it with.
//
// The parser treats its bytes as outside input: every length and count is
// checked against the bytes that remain before anything is read or reserved,
// tags above 12 end the parse as malformed, and the document's scope limit
// bounds the nesting (and so the recursion).

#include "Engine/Source/Serialization/NBTDocument.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ImNBT::Internal
{
// Fills `document` (cleared by the caller) from binary NBT. On true the root's
// scope is still open. Bytes after the root's End tag are ignored.
bool ParseBinary(Document& document, std::span<const std::uint8_t> bytes);

// Serialises the document from entry 0, the root, replacing `out`. Every list
// must be closed; the root may still be open.
void SerializeBinary(const Document& document, std::vector<std::uint8_t>& out);

// Gzip-compresses `in` into `out` with zlib in a single deflate call; false when
// zlib fails.
bool CompressGzip(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
} // namespace ImNBT::Internal
