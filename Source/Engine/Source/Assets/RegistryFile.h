#pragma once
// "AssetRegistry.ini": one section per root package, one entry per asset,
// sub-package link or inline link. A key is kind ':' name, the kind matched in
// any letter case:
//   Asset:<name>      = <path relative to the asset root>[?]   ('?': optional)
//   SubPackage:<name> = <root package reached as <this>:<name>>
//   Inline:<label>    = <root package whose assets this one shows as its own>
// Packages named by links are made empty when they have no section of their own.
//
// Load and Save (declared in AssetRegistry.h) live in RegistryFile.cpp. Save
// writes only when the packages differ from what was last loaded or saved, and
// merges into the existing file (IniFile::Save), so comments, blank lines and
// lines the INI reader does not recognise stay; entries whose kind the registry
// does not recognise are carried over unchanged as well.

#include "Engine/Source/Assets/Package.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

class IniSection;

namespace AssetRegistry
{
// Adds the section's entries to the package in their order. An entry of
// unrecognised kind, or a key without ':', is reported on the standard output
// and skipped.
void ParsePackageSection(Package& package, const IniSection& section);

// Splits at the first ':' (which belongs to neither part); a key without ':' is
// all kind.
std::pair<std::string, std::string> SplitEntryKey(std::string_view key);

// A plain asset from a path as written in the registry file.
std::shared_ptr<Asset> MakeAsset(const std::string& path);
} // namespace AssetRegistry
