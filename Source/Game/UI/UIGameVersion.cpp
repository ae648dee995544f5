#include "Game/UI/UIGameVersion.h"

std::string UIGameVersion::FormatText(const BuildInfo& build)
{
    if (build.branch == "master")
        return "version " + build.version;
    std::string text = "build " + build.commit.substr(0, 8) + " (" + build.branch + ")";
    if (build.dirty)
        text += "*";
    return text;
}
