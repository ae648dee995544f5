#pragma once
// Builds one NBT document in document order and stores it as gzip-compressed,
// big-endian binary NBT. The usual pattern: construct, write values and
// containers, EndAllScopes, SaveToFile.
//
// Writes return false when the document refuses them (see Document) and leave
// it unchanged. Inside a list the name must be empty and the value becomes the
// next element; a list takes its element type from its first element.

#include "Engine/Source/Serialization/NBTDocument.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ImNBT
{
class Writer
{
  public:
    // Begins the root compound, unnamed, and leaves its scope open.
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool WriteByte(std::string_view name, std::int8_t value);
    bool WriteShort(std::string_view name, std::int16_t value);
    bool WriteInt(std::string_view name, std::int32_t value);
    bool WriteLong(std::string_view name, std::int64_t value);
    bool WriteFloat(std::string_view name, float value);
    bool WriteDouble(std::string_view name, double value);
    bool WriteString(std::string_view name, std::string_view value);
    // `count` values from `data`, numbers of this machine; written big-endian.
    bool WriteByteArray(std::string_view name, const std::int8_t* data, std::int32_t count);
    bool WriteIntArray(std::string_view name, const std::int32_t* data, std::int32_t count);
    bool WriteLongArray(std::string_view name, const std::int64_t* data, std::int32_t count);

    // Open a container as the new innermost scope.
    bool BeginCompound(std::string_view name);
    bool BeginList(std::string_view name);
    // Close the innermost scope when it is of that kind; otherwise nothing.
    void EndCompound();
    void EndList();
    // Closes every open scope, the root included; nothing can be written after.
    void EndAllScopes();

    // Stores the finished document gzip-compressed at `path`, replacing the file
    // atomically. False while any scope (the root included) is open, and when
    // the file cannot be written, with the reason in `why`; the old file is
    // then untouched.
    bool SaveToFile(const std::string& path, std::string& why) const;
    bool SaveToFile(const std::string& path) const;

  private:
    Document m_document;
};
} // namespace ImNBT
