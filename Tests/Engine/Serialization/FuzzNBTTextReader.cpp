// The NBT text form from outside: the parse must never crash, hang or
// overread, and whatever it accepts must be a document the binary form holds
// exactly.

#include "Engine/Serialization/FuzzSupport.h"
#include "Engine/Source/Serialization/NBTText.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImNBT::Document document;
    if (ImNBT::Internal::ParseText(document, {data, size}))
        FuzzSupport::CheckBinaryRoundTrip(document);
    return 0;
}
