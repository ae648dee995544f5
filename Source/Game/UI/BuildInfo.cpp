#include "Game/UI/BuildInfo.h"

// Generated when the tree is configured (see this folder's CMakeLists.txt).
#include "Game/UI/BuildVersion.generated.h"

const BuildInfo& BuildInfo::Get()
{
    static const BuildInfo info{BuildVersion::kBranch, "1.0.1", BuildVersion::kCommit, BuildVersion::kDirty};
    return info;
}
