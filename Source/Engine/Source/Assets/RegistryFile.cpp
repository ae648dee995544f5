#include "Engine/Source/Assets/RegistryFile.h"

#include "Engine/Source/Assets/AssetFolders.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/DirectoryWatcher.h"
#include "Engine/Source/Serialization/IniFile.h"

#include <cctype>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace AssetRegistry
{
namespace
{
// What Save writes, section by section: the registry as the file sees it. Sorted,
// so that a file written from scratch comes out in a stable order.
using RegistryContent = std::map<std::string, std::map<std::string, std::string>>;

struct RegistryFileState
{
    bool loaded = false;
    RegistryContent stored; // the content as last loaded or saved
};

RegistryFileState& State()
{
    static RegistryFileState state;
    return state;
}

enum class EntryKind
{
    Asset,
    SubPackage,
    Inline,
    Unrecognised,
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

EntryKind KindOf(std::string_view key)
{
    if (key.find(':') == std::string_view::npos)
        return EntryKind::Unrecognised;
    const std::string kind = SplitEntryKey(key).first;
    if (EqualsIgnoringCase(kind, "subpackage"))
        return EntryKind::SubPackage;
    if (EqualsIgnoringCase(kind, "inline"))
        return EntryKind::Inline;
    if (EqualsIgnoringCase(kind, "asset"))
        return EntryKind::Asset;
    return EntryKind::Unrecognised;
}

// An asset entry whose path would reach outside the asset root ("../..", an
// absolute path) loads nothing; it stays in the file as it was written.
bool LeavesTheRoot(std::string_view key, const std::string& value)
{
    return KindOf(key) == EntryKind::Asset && !StaysBelow(MakeAsset(value)->GetPath());
}

// Entries that never reach memory but are carried over when the file is saved.
bool KeptAsWritten(std::string_view key, const std::string& value)
{
    return KindOf(key) == EntryKind::Unrecognised || LeavesTheRoot(key, value);
}

RegistryContent CollectContent()
{
    RegistryContent content;
    for (const auto& [sectionName, package] : GetRegistryMap())
    {
        if (!package)
            continue;
        for (const auto& [name, asset] : package->GetAssets())
        {
            if (asset)
                content[sectionName]["Asset:" + name] = asset->GetPath().string() + (asset->IsOptional() ? "?" : "");
        }
        for (const auto& [name, linked] : package->GetSubPackages())
        {
            if (linked)
                content[sectionName]["SubPackage:" + name] = linked->GetName();
        }
        for (const auto& [label, linked] : package->GetInlinePackages())
        {
            if (linked)
                content[sectionName]["Inline:" + label] = linked->GetName();
        }
    }
    return content;
}
} // namespace

std::pair<std::string, std::string> SplitEntryKey(std::string_view key)
{
    const std::size_t colon = key.find(':');
    if (colon == std::string_view::npos)
        return {std::string(key), {}};
    return {std::string(key.substr(0, colon)), std::string(key.substr(colon + 1))};
}

std::shared_ptr<Asset> MakeAsset(const std::string& path)
{
    return std::make_shared<Asset>(std::filesystem::path(path));
}

void ParsePackageSection(Package& package, const IniSection& section)
{
    for (const auto& [key, value] : section)
    {
        const auto [kind, name] = SplitEntryKey(key);
        switch (KindOf(key))
        {
        case EntryKind::SubPackage:
            package.AddSubPackage(*FindOrCreateEntry(value), name);
            break;
        case EntryKind::Inline:
            package.AddInlinePackage(*FindOrCreateEntry(value), name);
            break;
        case EntryKind::Asset:
            if (LeavesTheRoot(key, value))
            {
                std::cout << "Warning: refused the entry " << std::quoted(key) << " of the package "
                          << std::quoted(package.GetName()) << " in " << std::quoted(GetRegistryFilePath().string())
                          << ": its path " << std::quoted(value) << " leads outside the asset root" << std::endl;
                break;
            }
            package.GetAssets()[name] = MakeAsset(value);
            break;
        case EntryKind::Unrecognised:
            std::cout << "Unrecognized identifier in " << std::quoted(GetRegistryFilePath().string()) << ":"
                      << std::endl
                      << kind << std::endl;
            break;
        }
    }
}

void Load()
{
    IniFile file;
    const std::string path = GetRegistryFilePath().string();
    if (std::string why; !file.Load(path, why))
    {
        std::ostringstream message;
        message << "Cannot read the asset registry " << std::quoted(path) << ": " << why;
        throw std::runtime_error(message.str());
    }
    for (const IniSection& section : file)
    {
        const std::shared_ptr<Package> package = *FindOrCreateEntry(section.Name());
        ParsePackageSection(*package, section);
    }
    State().loaded = true;
    State().stored = CollectContent();

    const std::filesystem::path root = GetAssetsRoot();
    DirectoryWatcher::Get().Watch(root / "Assets");
    DirectoryWatcher::Get().Watch(root / "SaveData");
}

bool Save()
{
    // Saving over a file that was never read would drop every section the table
    // lacks, so the file's packages are read in first.
    if (!State().loaded)
    {
        if (GetRegistryMap().empty())
            return true;
        try
        {
            Load();
        }
        catch (const std::runtime_error& unreadable)
        {
            std::cout << "Warning: the asset registry is not saved: " << unreadable.what() << std::endl;
            return false;
        }
    }
    RegistryContent content = CollectContent();
    if (content == State().stored)
        return true;

    const std::string path = GetRegistryFilePath().string();
    IniFile document;
    for (const auto& [sectionName, entries] : content)
    {
        IniSection& section = document.GetOrAddSection(sectionName);
        for (const auto& [key, value] : entries)
            section.GetOrAddKey(key) = value;
    }
    // Entries of a kind the registry does not know never reached memory; keep
    // them rather than drop what someone wrote by hand.
    IniFile existing;
    if (existing.Load(path))
    {
        for (const IniSection& section : existing)
        {
            for (const auto& [key, value] : section)
            {
                if (KeptAsWritten(key, value))
                    document.GetOrAddSection(section.Name()).GetOrAddKey(key) = value;
            }
        }
    }
    if (!document.Save(path, true))
    {
        std::cout << "Warning: could not write the asset registry to " << std::quoted(path) << std::endl;
        return false;
    }
    State().stored = std::move(content);
    return true;
}

void Shutdown()
{
    Save();
    // Links may form cycles of shared ownership, which clearing the table alone
    // would leave alive; cutting every link first lets each package go.
    for (auto& [name, package] : GetRegistryMap())
    {
        if (!package)
            continue;
        package->GetSubPackages().clear();
        package->GetInlinePackages().clear();
    }
    GetRegistryMap().clear();
    State() = {};
    DirectoryWatcher::Get().Shutdown();
}
} // namespace AssetRegistry
