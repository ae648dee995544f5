/*
 * Finds assets by colon-separated paths in a graph of packages. A lookup takes the last piece as
 * the asset name, walks the rest through sub-package links, then searches the package it reaches
 * and, recursively, that package's inline links. One visited set serves the whole search. Results
 * point at handles stored inside the maps, so a caller can replace the asset in place, but erasing
 * the entry leaves the pointer dangling.
 */
#include "Engine/Source/Assets/Package.h"

#include "Engine/Source/Assets/StringUtilities.h"

namespace AssetRegistry
{
void Package::AddAsset(const std::weak_ptr<Asset>& asset, const std::string& name)
{
    // An expired handle stores a null pointer under the name, so a lookup can return a handle that
    // holds nothing; GetAsset tests both levels for this reason.
    m_assets[name] = asset.lock();
}

void Package::AddSubPackage(const std::weak_ptr<Package>& package, const std::string& name)
{
    m_subPackages.try_emplace(name, package.lock());
}

void Package::AddInlinePackage(const std::weak_ptr<Package>& package, const std::string& label)
{
    m_inlinePackages.emplace_back(label, package.lock());
}

std::shared_ptr<Asset>* Package::FindAsset(std::string_view path)
{
    std::unordered_set<const Package*> visited;
    return FindAssetVisiting(path, visited);
}

std::shared_ptr<Asset>* Package::FindAssetVisiting(std::string_view path, std::unordered_set<const Package*>& visited)
{
    // "A:B:Light" splits into the package path "A:B" and the name "Light". The path follows
    // sub-package links alone; inline links count just for the final name.
    const std::size_t colon = path.rfind(':');
    if (colon == std::string_view::npos)
        return FindOwnOrInline(path, visited);
    std::shared_ptr<Package>* package = Resolve(path.substr(0, colon));
    if (package == nullptr || !*package)
        return nullptr;
    return (*package)->FindOwnOrInline(path.substr(colon + 1), visited);
}

std::shared_ptr<Asset>* Package::FindOwnOrInline(std::string_view name, std::unordered_set<const Package*>& visited)
{
    // A package seen before on this search has already failed to hold the name.
    if (!visited.insert(this).second)
        return nullptr;
    // An own entry ends the search even when its pointer is null, while an inline result counts
    // only if it holds an asset.
    if (auto own = m_assets.find(std::string(name)); own != m_assets.end())
        return &own->second;
    for (auto& [label, package] : m_inlinePackages)
    {
        if (!package)
            continue;
        std::shared_ptr<Asset>* found = package->FindOwnOrInline(name, visited);
        if (found != nullptr && *found)
            return found;
    }
    return nullptr;
}

std::shared_ptr<Package>* Package::Resolve(std::string_view path)
{
    const std::shared_ptr<Package> keepAlive = m_self.lock();
    if (path.find(':') == std::string_view::npos)
    {
        // A single step returns the stored handle even when it is null, so the caller must test
        // it; the longer walk below gives up at a null link.
        auto found = m_subPackages.find(std::string(path));
        return found == m_subPackages.end() ? nullptr : &found->second;
    }
    Package* current = this;
    std::shared_ptr<Package>* result = nullptr;
    for (const std::string& piece : SplitString(path, ':'))
    {
        auto found = current->m_subPackages.find(piece);
        if (found == current->m_subPackages.end() || !found->second)
            return nullptr;
        result = &found->second;
        current = found->second.get();
    }
    return result;
}
} // namespace AssetRegistry
