/*
 * Reads named 64-bit counters into memory, serves lookups and changes from there, and writes the
 * whole set back in one go. Construction loads and destruction saves, so a change made through Set
 * stays in memory until the next Save. A file that cannot be used in full is first renamed by
 * SetAside, which frees its path for that later save.
 */
#include "Game/Match/UserStats.h"

#include "Engine/Source/Assets/AssetFolders.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTWriter.h"

#include <cstdio>
#include <system_error>
#include <vector>

UserStats::UserStats() : UserStats(AssetRegistry::GetSaveDataRoot() / kFileName) {}

UserStats::UserStats(std::filesystem::path path) : m_path(std::move(path))
{
    // If Load throws, construction fails and the destructor does not run, so no save touches the
    // file that could not be queried.
    Load();
}

UserStats::~UserStats()
{
    Save();
}

bool UserStats::Load()
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(m_path, ec);
    // A missing file may set ec as well, so the type decides whether the error is a real failure.
    if (ec && status.type() != std::filesystem::file_type::not_found)
        throw std::filesystem::filesystem_error("Cannot query the statistics file", m_path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return true;
    if (status.type() != std::filesystem::file_type::regular)
    {
        SetAside("is not a regular file");
        return false;
    }

    ImNBT::Reader reader;
    if (!reader.OpenFile(m_path.string()))
    {
        SetAside("is not an NBT document");
        return false;
    }
    bool allLongs = true;
    std::vector<std::string> names;
    for (const ImNBT::CompoundEntry entry : reader.GetCompoundEntries())
    {
        if (entry.tag == ImNBT::Tag::Long)
            names.emplace_back(entry.name);
        else
            allLongs = false;
    }
    // Names are copied in one pass and read in a second, so no ReadLong call runs during the walk
    // over the entries.
    for (const std::string& name : names)
    {
        if (const std::optional<int64_t> value = reader.ReadLong(name))
            m_counters[name] = *value;
    }
    if (!allLongs)
    {
        SetAside("holds entries that are not counters");
        return false;
    }
    return true;
}

void UserStats::SetAside(const char* why)
{
    std::filesystem::path aside = m_path;
    aside += kSetAsideSuffix;
    std::error_code ec;
    // An older set-aside copy goes first, since a rename cannot replace a folder that has
    // contents. The rename then overwrites ec, so the test below judges the rename alone.
    std::filesystem::remove_all(aside, ec);
    std::filesystem::rename(m_path, aside, ec);
    if (ec)
        std::fprintf(stderr, "The statistics file \"%s\" %s and could not be moved aside to \"%s\": %s\n",
                     m_path.c_str(), why, aside.c_str(), ec.message().c_str());
    else
        std::fprintf(stderr, "The statistics file \"%s\" %s; it is kept as \"%s\" and counting starts anew\n",
                     m_path.c_str(), why, aside.c_str());
}

bool UserStats::Save() noexcept
{
    // An exception leaving a noexcept function would end the program, so it is turned into a
    // message and false here.
    try
    {
        std::error_code ec;
        std::filesystem::create_directories(m_path.parent_path(), ec);
        if (ec)
        {
            std::fprintf(stderr, "Could not save the statistics: the folder \"%s\" cannot be made: %s\n",
                         m_path.parent_path().c_str(), ec.message().c_str());
            return false;
        }
        ImNBT::Writer writer;
        for (const auto& [name, value] : m_counters)
            writer.WriteLong(name, value);
        writer.EndAllScopes();
        if (!writer.SaveToFile(m_path.string()))
        {
            std::fprintf(stderr, "Could not save the statistics to \"%s\"\n", m_path.c_str());
            return false;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "Could not save the statistics to \"%s\": %s\n", m_path.c_str(), error.what());
        return false;
    }
}

// The flag tells a stored zero, {0, true}, from an unknown name, {0, false}.
UserStats::Value UserStats::Get(std::string_view name) const
{
    const auto found = m_counters.find(name);
    return found == m_counters.end() ? Value{} : Value{found->second, true};
}

void UserStats::Set(std::string_view name, int64_t value)
{
    const auto found = m_counters.find(name);
    if (found != m_counters.end())
        found->second = value;
    else
        m_counters.emplace(std::string(name), value);
}
