/*
 * Resolves package paths against one process-wide map, which GetPackage fills through Load when it
 * finds it empty. FindEntry and FindOrCreateEntry work on the map alone. A pointer from FindEntry
 * aims into the map: it survives a rehash but not the erasure of its entry.
 */
#include "Engine/Source/Assets/AssetRegistry.h"

namespace AssetRegistry
{
RegistryMap& GetRegistryMap()
{
    static RegistryMap map;
    return map;
}

std::shared_ptr<Package>* GetPackage(std::string_view path)
{
    // The test is the table's size, so a registry file without sections is read
    // again on every lookup.
    if (GetRegistryMap().empty())
        Load();
    const std::size_t colon = path.find(':');
    if (colon == std::string_view::npos)
        return FindEntry(path);
    // For "ui:fonts:title" the root is "ui" and Resolve receives "fonts:title".
    std::shared_ptr<Package>* root = FindEntry(path.substr(0, colon));
    if (root == nullptr || !*root)
        return nullptr;
    // A handle of its own keeps the package alive during Resolve, even if the table entry is
    // replaced meanwhile.
    const std::shared_ptr<Package> locked = *root;
    return locked->Resolve(path.substr(colon + 1));
}

std::shared_ptr<Package>* FindPackage(std::string_view path)
{
    return GetPackage(path);
}

std::shared_ptr<Package>* FindEntry(std::string_view name)
{
    auto& map = GetRegistryMap();
    auto found = map.find(std::string(name));
    return found == map.end() ? nullptr : &found->second;
}

std::shared_ptr<Package>* FindOrCreateEntry(std::string_view name)
{
    if (std::shared_ptr<Package>* found = FindEntry(name))
        return found;
    CreatePackage<Package>(std::string(name));
    // CreatePackage returns a weak handle, so the stored one is looked up again.
    return FindEntry(name);
}

void WarnNameWithoutPackage()
{
    std::cout << "Warning: AssetRegistry::OSPathAsAsset was called without the following format: "
                 "package_name:<sub_package_name:...>:asset_name"
              << std::endl;
    std::cout << "if you'd like errors like this to crash the game, use GetAssetChecked instead" << std::endl;
}
} // namespace AssetRegistry
