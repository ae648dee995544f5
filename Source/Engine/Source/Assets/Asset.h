#pragma once
// An asset: one file or folder below the asset root, reached through a name of
// the registry.
//
// A package stores plain assets as the registry file lists them; the first typed
// request turns the stored asset into the kind asked for (PromoteAsset), in place,
// so that later requests share the typed object. A kind is any class derived from
// Asset that can be built from a plain asset (`explicit Kind(const Asset&)`); no
// list of kinds exists anywhere, so new kinds (textures, fonts) plug in by being
// defined.
//
// Paths are relative to the asset root, not to the "Assets" folder, so an asset
// of the asset folder has a path beginning with "Assets".

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <type_traits>

namespace AssetRegistry
{
// Bits of an asset's flag set.
enum AssetFlags : std::uint32_t
{
    // Made as a typed kind rather than as a plain asset.
    AssetFlagTyped = 2,
    // The path as written ended in '?'; written back with it.
    AssetFlagOptional = 4,
    // The kind has made its GPU resource.
    AssetFlagGpuResource = 8,
};

class Asset
{
  public:
    // Flags clear, then SetPath.
    explicit Asset(const std::filesystem::path& path);
    // Building one asset from another (what every kind does) copies the path only;
    // the flags of the new asset start clear.
    Asset(const Asset& source);
    Asset& operator=(const Asset&) = delete;
    virtual ~Asset() = default;

    // Re-reads whatever the kind made from its file; a plain asset has nothing to redo.
    virtual void Reload() {}

    // Stores the path; a trailing '?' is removed and marks the asset optional.
    void SetPath(const std::filesystem::path& path);
    const std::filesystem::path& GetPath() const { return m_path; }
    bool IsOptional() const { return (m_flags & AssetFlagOptional) != 0; }

    std::uint32_t GetFlags() const { return m_flags; }
    void AddFlags(std::uint32_t flags) { m_flags |= flags; }

    // The asset root joined with the path.
    std::filesystem::path GetOSPath() const;
    // The file opened with std::fopen in `mode` (such as "rb"), or null. A
    // read-only mode opens only a regular file, without blocking on a FIFO
    // (Serialization::OpenRegularFile). The caller closes it.
    std::FILE* OpenFile(const char* mode) const;
    // Whether the OS path exists. Throws std::filesystem::filesystem_error
    // ("exists") when the status query fails for a reason other than absence.
    bool Exists() const;

  private:
    std::uint32_t m_flags = 0;
    std::filesystem::path m_path;
};

// Whether a path written below some folder stays below it: relative, without a
// root name and without a ".." component. Registry entries and folder children
// both come from files anyone can edit.
bool StaysBelow(const std::filesystem::path& relative);

// The stored asset as the kind T: the stored object itself when it already is a
// T, else a new T built from it that replaces it in the same map entry (the old
// one lives on only while someone else holds it). The new asset is marked typed
// and keeps the optional mark, so writing the registry back keeps the '?'. An
// empty entry gives an empty handle.
template <class T> std::shared_ptr<T> PromoteAsset(std::shared_ptr<Asset>& stored)
{
    static_assert(std::is_base_of_v<Asset, T>, "asset kinds derive from AssetRegistry::Asset");
    if (!stored)
        return {};
    if constexpr (std::is_same_v<T, Asset>)
        return stored;
    else
    {
        if (auto typed = std::dynamic_pointer_cast<T>(stored))
            return typed;
        auto typed = std::make_shared<T>(static_cast<const Asset&>(*stored));
        typed->AddFlags(AssetFlagTyped | (stored->GetFlags() & AssetFlagOptional));
        stored = typed;
        return typed;
    }
}
} // namespace AssetRegistry
