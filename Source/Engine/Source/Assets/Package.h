#pragma once
// A package: a named group of assets, with links to other packages.
//
// Every package is a root package of the registry table; a sub-package link
// gives another root package a second name below this one (so paths such as
// "Shaders:Lighting:Light" can be walked), and an inline link makes another
// package's assets findable as if they were this one's own. Links share
// ownership with the table and may form any graph: the search through inline
// links visits each package once, so a cycle ends the search instead of looping.
//
// Packages are made only by CreatePackage (AssetRegistry.h), which sets the
// package's handle to itself.

#include "Engine/Source/Assets/Asset.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace AssetRegistry
{
class Package
{
  public:
    using AssetMap = std::unordered_map<std::string, std::shared_ptr<Asset>>;
    using PackageMap = std::unordered_map<std::string, std::shared_ptr<Package>>;
    using InlineList = std::vector<std::pair<std::string, std::shared_ptr<Package>>>;

    virtual ~Package() = default;
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    const std::string& GetName() const { return m_name; }
    AssetMap& GetAssets() { return m_assets; }
    const AssetMap& GetAssets() const { return m_assets; }
    PackageMap& GetSubPackages() { return m_subPackages; }
    const PackageMap& GetSubPackages() const { return m_subPackages; }
    InlineList& GetInlinePackages() { return m_inlinePackages; }
    const InlineList& GetInlinePackages() const { return m_inlinePackages; }

    // Sets the asset under the name, replacing an earlier one.
    void AddAsset(const std::weak_ptr<Asset>& asset, const std::string& name);
    // Links the package under the name unless the name is taken (the first link stays).
    void AddSubPackage(const std::weak_ptr<Package>& package, const std::string& name);
    // Appends an inline link; the same package may be linked more than once.
    void AddInlinePackage(const std::weak_ptr<Package>& package, const std::string& label);

    // The stored handle of an asset: the path is split at its last ':' into a
    // sub-package path (resolved from here) and the asset name. The package's
    // own asset wins, then its inline packages in link order, depth first.
    // Null on a miss.
    virtual std::shared_ptr<Asset>* FindAsset(std::string_view path);
    // The stored handle (in its parent's sub-package map) of the package at a
    // sub-package path, each ':' stepping one link down; null when a step is
    // missing. Nothing is created.
    virtual std::shared_ptr<Package>* Resolve(std::string_view path);

    // The asset at the path as kind T, promoting the stored asset (Asset.h);
    // T = Asset gives the stored asset as it is. Empty on a miss.
    template <class T> std::weak_ptr<T> GetAsset(std::string_view path)
    {
        std::shared_ptr<Asset>* found = FindAsset(path);
        if (found == nullptr || !*found)
            return {};
        return PromoteAsset<T>(*found);
    }

  protected:
    explicit Package(std::string name) : m_name(std::move(name)) {}
    void SetSelf(std::weak_ptr<Package> self) { m_self = std::move(self); }

  private:
    std::shared_ptr<Asset>* FindAssetVisiting(std::string_view path, std::unordered_set<const Package*>& visited);
    std::shared_ptr<Asset>* FindOwnOrInline(std::string_view name, std::unordered_set<const Package*>& visited);

    std::string m_name;
    AssetMap m_assets;
    PackageMap m_subPackages;
    InlineList m_inlinePackages;
    std::weak_ptr<Package> m_self;
};
} // namespace AssetRegistry
