#pragma once
// The asset registry: names to assets.
//
// A full asset name is "package:<sub_package:...>:asset". A package path is split
// at its first ':' (root package, then the sub-package path that Package::Resolve
// walks); a full asset name at its last ':' (package path, then asset name).
// Names are byte strings compared exactly.
//
// The table of root packages is process-wide and owns them; everything else
// holds weak handles and locks them per use, so a package or asset dropped from
// the registry is seen as expired, never as a dangling object. The table is
// filled from "AssetRegistry.ini" on the first package lookup (Load, in
// RegistryFile.cpp) and written back by Save and Shutdown. Main thread only.

#include "Engine/Source/Assets/Package.h"

#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace AssetRegistry
{
using RegistryMap = std::unordered_map<std::string, std::shared_ptr<Package>>;

RegistryMap& GetRegistryMap();

// The stored handle of the package at a package path, or null. Loads the
// registry first when the table is empty (so it throws what Load throws).
std::shared_ptr<Package>* GetPackage(std::string_view path);
std::shared_ptr<Package>* FindPackage(std::string_view path);

// The table's entry for a root package name, or null; never loads or creates.
std::shared_ptr<Package>* FindEntry(std::string_view name);
// As FindEntry, making an empty package of that name when there is none.
std::shared_ptr<Package>* FindOrCreateEntry(std::string_view name);

// Makes an empty package, sets the table entry of its name to it (replacing an
// entry of that name) and returns a weak handle.
template <class T = Package> std::weak_ptr<T> CreatePackage(const std::string& name)
{
    struct MakeSharedHelper : T
    {
        explicit MakeSharedHelper(const std::string& packageName) : T(packageName) {}
        void TakeSelf(const std::shared_ptr<MakeSharedHelper>& self) { this->SetSelf(self); }
    };
    auto package = std::make_shared<MakeSharedHelper>(name);
    package->TakeSelf(package);
    GetRegistryMap()[name] = package;
    return std::static_pointer_cast<T>(package);
}

// Prints the warning for a name without ':' (two lines on the standard output).
void WarnNameWithoutPackage();

// The asset of a full asset name as kind T (Asset.h); empty on any miss.
template <class T> std::weak_ptr<T> GetAsset(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos)
    {
        WarnNameWithoutPackage();
        return {};
    }
    std::shared_ptr<Package>* package = GetPackage(name.substr(0, colon));
    if (package == nullptr || !*package)
        return {};
    const std::shared_ptr<Package> locked = *package;
    return locked->GetAsset<T>(name.substr(colon + 1));
}

// Reads the registry file into packages (sections in file order) and starts
// watching the asset root's "Assets" and "SaveData" folders. Throws
// std::runtime_error naming the file and the reason when it cannot be read; an
// asset entry whose path leads outside the asset root is refused with a warning
// naming the entry (and kept in the file when it is saved).
void Load();
// Writes the packages back to the registry file, when they differ from what was
// last loaded or saved. False when the file could not be written (reported on
// the standard output).
bool Save();
// Save, then empty the table and stop the directory watcher.
void Shutdown();
} // namespace AssetRegistry
