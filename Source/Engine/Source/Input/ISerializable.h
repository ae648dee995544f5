#pragma once
// An object read from (and written to) an asset of the registry. Holders own
// the concrete type, never delete through this interface.

#include <memory>

namespace AssetRegistry
{
class Asset;
}

class ISerializable
{
  public:
    virtual void ReadFile() = 0;
    virtual void WriteFile() = 0;

  protected:
    explicit ISerializable(std::weak_ptr<AssetRegistry::Asset> owningAsset) : asset(std::move(owningAsset)) {}
    ~ISerializable() = default;
    ISerializable(const ISerializable&) = default;
    ISerializable& operator=(const ISerializable&) = default;

    std::weak_ptr<AssetRegistry::Asset> asset;
};
