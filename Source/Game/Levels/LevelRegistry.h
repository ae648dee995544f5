#pragma once
// Every playable level as a ready tile map, grouped by category; which of them
// a match may draw; one candidate list per game mode; and the test map the
// level editor fills for a test play.
//
// Only the category "Official" is ever enabled; levels of other categories are
// loaded and can be looked up by name, but never drawn. The lists are built
// once at start-up, so levels saved later do not enter them.
//
// Levels are outside input: one that cannot be read, or holds no level, is
// skipped with a one-line warning naming its asset and what is wrong, and
// start-up goes on.

#include "Game/Levels/Tilemap.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class LevelRegistry
{
  public:
    static constexpr const char* kPackage = "LevelsPackage:Levels";
    static constexpr const char* kOfficialCategory = "Official";

    // One value of the C generator (0 to RAND_MAX); std::rand in the game.
    using RandomDraw = std::function<int()>;

    LevelRegistry() = default;
    LevelRegistry(const LevelRegistry&) = delete;
    LevelRegistry& operator=(const LevelRegistry&) = delete;

    // Loads every level of the package kPackage (one sub-package per category)
    // and enables the official ones.
    void LoadLevels();
    // Adds the level under `name` in `category` unless that name is taken
    // there (the first one stays); false when it was taken.
    bool AddLevel(const std::string& category, const std::string& name, const LevelFile::Level& level);
    void EnableCategory(const std::string& category);

    void BuildGameModeLists(int count);

    // A level for one round of the mode: four draws, each reduced modulo 255,
    // make the bytes of a 32-bit number (first draw lowest) whose remainder by
    // the list's size picks the level. Throws std::out_of_range for a mode
    // with no list or no level.
    Tiles::Tilemap* PickRandomLevel(int mode);
    Tiles::Tilemap* PickRandomLevel(int mode, const RandomDraw& draw);
    // The index the four reduced draws pick in a list of `count` levels.
    static uint32_t PickIndex(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t count);

    bool IsTesting() const { return testing; }

    using LevelMap = std::unordered_map<std::string, Tiles::Tilemap>;

    bool testing = false;
    Tiles::Tilemap testMap;
    std::unordered_map<std::string, LevelMap> categories;
    std::unordered_map<std::string, std::unordered_map<std::string, bool>> enabledLevels;
    std::vector<std::vector<std::pair<std::string, std::string>>> gameModeLevels;
};
