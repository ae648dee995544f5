#pragma once
// An NBT document file. The kind alone marks the file as NBT; its only addition
// is opening a reader on it.

#include "Engine/Source/Assets/Asset.h"

#include <memory>

namespace ImNBT
{
class Reader;
}

namespace AssetRegistry
{
class NBTAsset : public Asset
{
  public:
    explicit NBTAsset(const Asset& source) : Asset(source) {}

    // A reader opened on the file, with its root scope open; null when the file
    // cannot be read or holds no NBT document, so a failed open never reaches the
    // caller as a half-parsed document.
    std::unique_ptr<ImNBT::Reader> OpenReader() const;
};
} // namespace AssetRegistry
