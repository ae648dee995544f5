/*
 * Forwards each write to the one Document member and finally turns that document into a compressed
 * file. The constructor opens the root, so values can follow at once, and containers nest through
 * the document's scopes, which all the writing methods share. Saving only reads the document: it
 * is refused until the scopes are closed, then serialises, compresses and writes in turn.
 */
#include "Engine/Source/Serialization/NBTWriter.h"

#include "Engine/Source/Serialization/FileIO.h"
#include "Engine/Source/Serialization/NBTBinary.h"

#include <vector>

namespace ImNBT
{
Writer::Writer()
{
    m_document.BeginRoot({});
}

Writer::~Writer()
{
    m_document.EndAllScopes();
}

// The C++ type of the value is all that tells AddValue what to store, here and in the methods
// below, so the parameter types must stay exact.
bool Writer::WriteByte(std::string_view name, std::int8_t value)
{
    return m_document.AddValue(name, value);
}

bool Writer::WriteShort(std::string_view name, std::int16_t value)
{
    return m_document.AddValue(name, value);
}

bool Writer::WriteInt(std::string_view name, std::int32_t value)
{
    return m_document.AddValue(name, value);
}

bool Writer::WriteLong(std::string_view name, std::int64_t value)
{
    return m_document.AddValue(name, value);
}

bool Writer::WriteFloat(std::string_view name, float value)
{
    return m_document.AddValue(name, value);
}

bool Writer::WriteDouble(std::string_view name, double value)
{
    return m_document.AddValue(name, value);
}

bool Writer::WriteString(std::string_view name, std::string_view value)
{
    return m_document.AddValue(name, value);
}

bool Writer::WriteByteArray(std::string_view name, const std::int8_t* data, std::int32_t count)
{
    // Null data is accepted with a count of 0 and gives an empty span. A negative count must stop
    // here: cast to size_t, -1 would become the largest possible length.
    if (count < 0 || (count > 0 && data == nullptr))
        return false;
    return m_document.AddValue(name, std::span<const std::int8_t>(data, static_cast<std::size_t>(count)));
}

bool Writer::WriteIntArray(std::string_view name, const std::int32_t* data, std::int32_t count)
{
    if (count < 0 || (count > 0 && data == nullptr))
        return false;
    return m_document.AddValue(name, std::span<const std::int32_t>(data, static_cast<std::size_t>(count)));
}

bool Writer::WriteLongArray(std::string_view name, const std::int64_t* data, std::int32_t count)
{
    if (count < 0 || (count > 0 && data == nullptr))
        return false;
    return m_document.AddValue(name, std::span<const std::int64_t>(data, static_cast<std::size_t>(count)));
}

bool Writer::BeginCompound(std::string_view name)
{
    return m_document.AddValue(name, CompoundValue{});
}

bool Writer::BeginList(std::string_view name)
{
    return m_document.AddValue(name, ListValue{});
}

void Writer::EndCompound()
{
    m_document.EndCompound();
}

void Writer::EndList()
{
    m_document.EndList();
}

void Writer::EndAllScopes()
{
    m_document.EndAllScopes();
}

bool Writer::SaveToFile(const std::string& path, std::string& why) const
{
    if (!m_document.Scopes().empty())
    {
        why = "the document still has open scopes";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> compressed;
    Internal::SerializeBinary(m_document, bytes);
    // Serialising and compressing both happen in memory before the path is touched, so a failure
    // here leaves an existing file as it was.
    if (!Internal::CompressGzip(bytes, compressed))
    {
        why = "the document could not be compressed";
        return false;
    }
    return Serialization::WriteFileAtomically(path, compressed, why);
}

bool Writer::SaveToFile(const std::string& path) const
{
    std::string why;
    return SaveToFile(path, why);
}
} // namespace ImNBT
