// The NBT text form from outside: the parse must never crash, hang or
// overread, and whatever it accepts must be a document the binary form holds
// exactly.

#include "Engine/Source/Serialization/NBTBinary.h"
#include "Engine/Source/Serialization/NBTText.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImNBT::Document document;
    if (!ImNBT::Internal::ParseText(document, {data, size}))
        return 0;
    std::vector<std::uint8_t> first, second;
    ImNBT::Internal::SerializeBinary(document, first);
    ImNBT::Document again;
    if (!ImNBT::Internal::ParseBinary(again, first))
        __builtin_trap();
    ImNBT::Internal::SerializeBinary(again, second);
    if (first != second)
        __builtin_trap();
    return 0;
}
