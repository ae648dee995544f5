#pragma once
// Which build is running: the release version and what git said about the
// tree when the build was configured. A tree outside git, or on a detached
// head (as CI clones are), has the branch "unknown"; outside git the commit
// is "unknown" too.

#include <string>

struct BuildInfo
{
    std::string branch;
    std::string version;
    std::string commit; // 40 hexadecimal digits from git
    bool dirty = false; // the tree had uncommitted changes

    // The program's own build, read on first use.
    static const BuildInfo& Get();
};
