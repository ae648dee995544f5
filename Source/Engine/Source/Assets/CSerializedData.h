#pragma once
// CSerializedData: the component that ties one entity of a scene to an NBT file of
// its own, so that a scene can restore per-entity data (its transform, say) from
// disk. The file is "<entity name>.nbt" in the scene's folder below the folder
// asset "SerializedData:SaveDirectory"; the game only reads these files.
//
// The component owns its name, its share of the file and its list of records
// read; moving it moves all three and leaves the source with none, so the store
// can relocate it freely. A second component of the same name in the same scene
// class shares the same file asset (the folder's child map holds it too).

#include "Engine/Source/Assets/ComponentInfo.h"
#include "Engine/Source/ECS/Entity.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IScene;
class SceneManager;
namespace X
{
class Space;
}
namespace AssetRegistry
{
class DirectoryAsset;
class NBTAsset;
} // namespace AssetRegistry

struct CSerializedData
{
    // Binds the entity of `space` to the file named after it in the folder
    // `folderName` below the save folder (made on disk when missing). Without the
    // save folder, or when the file is cached there as another kind, the component
    // has no file and reads nothing.
    CSerializedData(std::string_view name, X::Space& space, X::Entity entity, std::string_view folderName);
    // As above, for an entity of the scene's world space, in the folder named
    // after the scene's class in the manager's scene registry. Scenes pass the
    // engine's manager (Engine::Get()->sceneManager); the engine sits above this
    // module, so it is not reached from here.
    CSerializedData(std::string_view name, const SceneManager& scenes, IScene& scene, X::Entity entity);

    CSerializedData(CSerializedData&& other) noexcept;
    CSerializedData& operator=(CSerializedData&& other) noexcept;
    ~CSerializedData();

    // Restores the component type T from the file through its record.
    template <class T> void Read() { Read(T::GetComponentInfo()); }
    // When the file exists: enters the record's compound, reads "version", enters
    // "data" and runs the reader of that version. A missing compound ends the
    // read; a file that holds no NBT document is reported on the standard output.
    // In every case the record is appended to the list of records read.
    void Read(const ComponentInfo& info);

    const char* GetName() const { return m_name.get(); }
    X::Space* GetSpace() const { return m_space; }
    X::Entity GetEntity() const { return m_entity; }
    const std::shared_ptr<AssetRegistry::NBTAsset>& GetFile() const { return m_file; }
    const std::vector<const ComponentInfo*>& GetComponents() const { return m_components; }

  private:
    std::unique_ptr<char[]> m_name;
    X::Space* m_space = nullptr;
    X::Entity m_entity;
    std::shared_ptr<AssetRegistry::NBTAsset> m_file;
    std::vector<const ComponentInfo*> m_components;
};

namespace SerializedData
{
// A display name made into a folder name: bytes that are not ASCII letters or
// digits are dropped and start a new word, and each word's first letter is
// upper-cased ("Level-2 test" gives "Level2Test").
std::string MakeFolderName(std::string_view displayName);

// The folder name of the scene's class, from its display name in the scene
// registry. A class missing from the registry is named after its type instead.
std::string GetSceneFolderName(const SceneManager& scenes, const IScene& scene);

// The folder asset of that name below "SerializedData:SaveDirectory", created on
// disk when missing; empty when the registry has no such save folder. The save
// folder is looked up once and kept for the rest of the process.
std::shared_ptr<AssetRegistry::DirectoryAsset> GetSaveSubDirectory(const std::string& folderName);
} // namespace SerializedData
