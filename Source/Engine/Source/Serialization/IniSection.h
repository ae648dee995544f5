#pragma once
// One section of an INI document: its pairs in the order each key was first
// added, and an index from key to pair.
//
// Pairs live in a deque so that the reference GetOrAddKey returns stays valid
// while more keys are added; callers keep such references across adds.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class IniSection
{
  public:
    using Pair = std::pair<std::string, std::string>;
    using const_iterator = std::deque<Pair>::const_iterator;

    explicit IniSection(std::string name);

    const std::string& Name() const { return m_name; }

    // The value of `key` (trimmed first); a missing key is appended with an
    // empty value. Assign through the reference to set it.
    std::string& GetOrAddKey(std::string_view key);
    bool HasKey(std::string_view key) const;
    // The value of `key` (trimmed first), or null when the section lacks it.
    const std::string* FindValue(std::string_view key) const;

    std::size_t Size() const { return m_pairs.size(); }
    bool Empty() const { return m_pairs.empty(); }

    // (key, value) pairs in order.
    const_iterator begin() const { return m_pairs.begin(); }
    const_iterator end() const { return m_pairs.end(); }

  private:
    std::string m_name;
    std::deque<Pair> m_pairs;
    std::unordered_map<std::string, std::size_t> m_index;
};
