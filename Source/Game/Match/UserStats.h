#pragma once
// The local user's lifetime counters, kept in "User.Stats" in the save folder:
// an NBT document whose root holds one long per counter, in byte order of the
// names. Loaded when made, saved at shut-down and when destroyed.
//
// The file is the user's: a file this version cannot read is never written
// over. One that is not an NBT document, or not a file at all, is reported and
// moved aside as "User.Stats.bad", and counting starts empty; one whose
// entries are not all longs keeps its longs and is moved aside the same way.
// A missing file is a fresh user. Only a failure to even query the file ends
// the load with a file-system error, which stops start-up with its message.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

class UserStats
{
  public:
    static constexpr const char* kFileName = "User.Stats";
    static constexpr const char* kSetAsideSuffix = ".bad";

    // At the save-data root.
    UserStats();
    explicit UserStats(std::filesystem::path path);
    ~UserStats();
    UserStats(const UserStats&) = delete;
    UserStats& operator=(const UserStats&) = delete;

    // False when the file was unreadable (and moved aside); true for a good
    // file or none.
    bool Load();
    // False, with a message naming the path, when the folder cannot be made
    // or the file not written; never throws.
    bool Save() noexcept;

    struct Value
    {
        int64_t value = 0;
        bool found = false;
    };
    Value Get(std::string_view name) const;
    void Set(std::string_view name, int64_t value);

    const std::map<std::string, int64_t, std::less<>>& GetCounters() const { return m_counters; }
    const std::filesystem::path& GetPath() const { return m_path; }

  private:
    void SetAside(const char* why);

    std::map<std::string, int64_t, std::less<>> m_counters;
    std::filesystem::path m_path;
};
