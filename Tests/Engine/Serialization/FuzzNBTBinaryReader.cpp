// Binary (and gzip) NBT from outside: the parse must never crash, hang or
// overread, a parsed document must serialise to bytes that parse back to the
// same bytes, and walking whatever opened must stay in bounds.

#include "Engine/Serialization/FuzzSupport.h"
#include "Engine/Source/Serialization/NBTBinary.h"
#include "Engine/Source/Serialization/NBTReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
void WalkList(ImNBT::Reader& reader);

void WalkCompound(ImNBT::Reader& reader)
{
    std::vector<std::pair<std::string, ImNBT::Tag>> members;
    for (ImNBT::CompoundEntry entry : reader.GetCompoundEntries())
        members.emplace_back(std::string(entry.name), entry.tag);
    for (const auto& [name, tag] : members)
    {
        reader.ReadInt(name);
        reader.ReadLong(name);
        reader.ReadFloat(name);
        reader.ReadString(name);
        if (tag == ImNBT::Tag::Compound && reader.BeginCompound(name))
        {
            WalkCompound(reader);
            reader.EndCompound();
        }
        if (tag == ImNBT::Tag::List && reader.BeginList(name))
        {
            WalkList(reader);
            reader.EndList();
        }
    }
}

void WalkList(ImNBT::Reader& reader)
{
    // One more round than there are elements: reads past the end find nothing.
    for (std::int32_t i = 0; i <= reader.GetListSize(); ++i)
    {
        reader.ReadInt("");
        reader.ReadLong("");
        reader.ReadFloat("");
        reader.ReadString("");
        if (reader.BeginCompound(""))
        {
            WalkCompound(reader);
            reader.EndCompound();
        }
        if (reader.BeginList(""))
        {
            WalkList(reader);
            reader.EndList();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImNBT::Document document;
    if (ImNBT::Internal::ParseBinary(document, {data, size}))
        FuzzSupport::CheckBinaryRoundTrip(document);

    static const std::string path = FuzzSupport::ScratchPath(".nbt");
    if (!FuzzSupport::WriteScratch(path, data, size))
        return 0;
    ImNBT::Reader reader;
    if (reader.OpenFile(path))
    {
        reader.BeginCompound("");
        WalkCompound(reader);
    }
    return 0;
}
