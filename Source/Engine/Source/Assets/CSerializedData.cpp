/*
 * Binds an entity to its NBT file and restores component data from it through versioned reader
 * functions. Construction derives a folder name from the scene, gets that folder below the save
 * folder and keeps a shared handle to the file asset. Each read then opens the file anew, walks
 * down to the record's data and hands the open reader to the function for the stored version. When
 * there is no file, construction still succeeds and reads only add to the list of records.
 */
#include "Engine/Source/Assets/CSerializedData.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/DirectoryAsset.h"
#include "Engine/Source/Assets/NBTAsset.h"
#include "Engine/Source/Core/IScene.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/Serialization/NBTReader.h"

#include <cstring>
#include <iomanip>
#include <iostream>
#include <utility>

// The array is one byte longer than the name and make_unique zeroes it, so the copy below needs no
// explicit terminator.
CSerializedData::CSerializedData(std::string_view name, X::Space& space, X::Entity entity, std::string_view folderName)
    : m_name(std::make_unique<char[]>(name.size() + 1)), m_space(&space), m_entity(entity)
{
    std::memcpy(m_name.get(), name.data(), name.size());
    // Without a folder the file handle stays empty, which Read treats like a missing file. A
    // folder that cannot be created on disk throws out of this constructor.
    if (const auto folder = SerializedData::GetSaveSubDirectory(std::string(folderName)))
        m_file = folder->GetFile<AssetRegistry::NBTAsset>(std::string(name) + ".nbt").lock();
}

CSerializedData::CSerializedData(std::string_view name, const SceneManager& scenes, IScene& scene, X::Entity entity)
    : CSerializedData(name, scene.world, entity, SerializedData::GetSceneFolderName(scenes, scene))
{
}

// The source ends with a null space but also without a file, so a later Read on it returns before
// the space is dereferenced.
CSerializedData::CSerializedData(CSerializedData&& other) noexcept
    : m_name(std::move(other.m_name)), m_space(std::exchange(other.m_space, nullptr)),
      m_entity(std::exchange(other.m_entity, X::NullEntity)), m_file(std::move(other.m_file)),
      m_components(std::exchange(other.m_components, {}))
{
}

CSerializedData& CSerializedData::operator=(CSerializedData&& other) noexcept
{
    m_name = std::move(other.m_name);
    m_space = std::exchange(other.m_space, nullptr);
    m_entity = std::exchange(other.m_entity, X::NullEntity);
    m_file = std::move(other.m_file);
    m_components = std::exchange(other.m_components, {});
    return *this;
}

CSerializedData::~CSerializedData() = default;

void CSerializedData::Read(const ComponentInfo& info)
{
    // Only the address is stored, so the record must outlive this component. Reading the same
    // record twice lists it twice.
    m_components.push_back(&info);
    if (!m_file || !m_file->Exists())
        return;
    const auto reader = m_file->OpenReader();
    if (!reader)
    {
        std::cout << "Warning: " << std::quoted(m_file->GetOSPath().string()) << " holds no NBT document; nothing of "
                  << info.name << " was read" << std::endl;
        return;
    }
    // Each compound that was entered is left again below, in reverse order; one that could not be
    // entered must not be ended.
    if (!reader->BeginCompound(info.name))
        return;
    const auto version = reader->ReadInt("version");
    if (version && reader->BeginCompound("data"))
    {
        // The sign is tested before the cast, which would turn -1 into a huge index. With two
        // readers, version 2 is past the end and is skipped; an empty slot is skipped too, since
        // calling an empty std::function throws.
        if (*version >= 0 && static_cast<std::size_t>(*version) < info.readers.size() && info.readers[*version])
            info.readers[*version](*m_space, m_entity, *reader);
        reader->EndCompound();
    }
    reader->EndCompound();
}

namespace SerializedData
{
std::string MakeFolderName(std::string_view displayName)
{
    std::string folder;
    bool startOfWord = true;
    for (const char byte : displayName)
    {
        // Plain char may be signed; the cast gives bytes from 0x80 up their positive value. They
        // match none of the ranges, so a multi-byte UTF-8 letter is dropped whole.
        const unsigned char c = static_cast<unsigned char>(byte);
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
        {
            startOfWord = true;
            continue;
        }
        // A digit also counts as the start of a word, so "2nd floor" gives "2ndFloor" and not
        // "2NdFloor".
        folder.push_back(startOfWord && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : byte);
        startOfWord = false;
    }
    return folder;
}

std::string GetSceneFolderName(const SceneManager& scenes, const IScene& scene)
{
    const SceneInfo* info = scenes.FindSceneInfo(scene.GetSceneId());
    if (info != nullptr && info->name != nullptr)
        return MakeFolderName(info->name);
    return MakeFolderName(scene.sceneType != nullptr ? scene.sceneType->name() : "UnknownScene");
}

std::shared_ptr<AssetRegistry::DirectoryAsset> GetSaveSubDirectory(const std::string& folderName)
{
    // A failed lookup leaves this null, so the next call tries again. Once found, the shared
    // handle keeps the folder and its cached children alive.
    static std::shared_ptr<AssetRegistry::DirectoryAsset> saveDirectory;
    if (!saveDirectory)
        saveDirectory = AssetRegistry::GetAsset<AssetRegistry::DirectoryAsset>("SerializedData:SaveDirectory").lock();
    if (!saveDirectory)
        return {};
    return saveDirectory->CreateChildDirectory(folderName).lock();
}
} // namespace SerializedData
