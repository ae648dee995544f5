/*
 * Opens a new reader on the asset's file at each call and hands its ownership to the caller.
 */
#include "Engine/Source/Assets/NBTAsset.h"

#include "Engine/Source/Serialization/NBTReader.h"

namespace AssetRegistry
{
std::unique_ptr<ImNBT::Reader> NBTAsset::OpenReader() const
{
    auto reader = std::make_unique<ImNBT::Reader>();
    if (!reader->OpenFile(GetOSPath().string()))
        return nullptr;
    return reader;
}
} // namespace AssetRegistry
