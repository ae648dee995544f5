/*
 * Finds and adds the pairs of one section, trimming the key first and going through an index that
 * maps it to a position among the ordered pairs.
 */
#include "Engine/Source/Serialization/IniSection.h"

#include "Engine/Source/Serialization/IniText.h"

IniSection::IniSection(std::string name) : m_name(std::move(name)) {}

std::string& IniSection::GetOrAddKey(std::string_view key)
{
    std::string trimmed(IniText::Trim(key));
    auto found = m_index.find(trimmed);
    if (found != m_index.end())
        return m_pairs[found->second].second;
    // The size before the append is the new pair's position. The key is copied here because the
    // next line moves it away.
    m_index.emplace(trimmed, m_pairs.size());
    return m_pairs.emplace_back(std::move(trimmed), std::string()).second;
}

bool IniSection::HasKey(std::string_view key) const
{
    return FindValue(key) != nullptr;
}

const std::string* IniSection::FindValue(std::string_view key) const
{
    auto found = m_index.find(std::string(IniText::Trim(key)));
    return found == m_index.end() ? nullptr : &m_pairs[found->second].second;
}
