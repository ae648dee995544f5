#pragma once
// A folder asset: makes and caches assets for the files and folders inside it on
// demand. Children are not entries of any package, so they are never written to
// the registry file.
//
// Child names may come from users (entity names, level names), so a name that
// could reach outside the folder (absolute, with a root name, or with a ".."
// component) is refused with a warning on the standard output and an empty
// handle, and nothing is cached or created for it.

#include "Engine/Source/Assets/Asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace AssetRegistry
{
class DirectoryAsset : public Asset
{
  public:
    using ChildMap = std::unordered_map<std::string, std::shared_ptr<Asset>>;

    explicit DirectoryAsset(const Asset& source) : Asset(source) {}

    // The child at a path relative to this folder, as kind T (Asset or a kind
    // such as NBTAsset). A cached child is returned as it is when T is Asset,
    // else only when it is a T (it is never promoted). A new child is made from
    // folder path / relative path (a trailing '?' dropped) and, when T is not
    // Asset, marked typed.
    template <class T = Asset> std::weak_ptr<T> GetFile(const std::filesystem::path& relative)
    {
        static_assert(std::is_base_of_v<Asset, T>, "asset kinds derive from AssetRegistry::Asset");
        if (!IsInsideFolder(relative))
            return {};
        const std::string key = relative.string();
        if (auto cached = m_children.find(key); cached != m_children.end())
        {
            if constexpr (std::is_same_v<T, Asset>)
                return cached->second;
            else
                return std::dynamic_pointer_cast<T>(cached->second);
        }
        auto child = std::make_shared<T>(Asset(GetPath() / relative));
        if constexpr (!std::is_same_v<T, Asset>)
            child->AddFlags(AssetFlagTyped);
        m_children[key] = child;
        return child;
    }

    // The child folder of that name; a child cached as another kind gives an empty handle.
    std::weak_ptr<DirectoryAsset> GetChildDirectory(const std::filesystem::path& name);
    // Creates the child folder on disk with its missing parents, then
    // GetChildDirectory. Throws std::filesystem::filesystem_error
    // ("create_directories") when the folder cannot be made.
    std::weak_ptr<DirectoryAsset> CreateChildDirectory(const std::filesystem::path& name);

    const ChildMap& GetChildren() const { return m_children; }

  private:
    // False, with a warning, for a name that could lead outside this folder.
    bool IsInsideFolder(const std::filesystem::path& relative) const;

    ChildMap m_children;
};
} // namespace AssetRegistry
