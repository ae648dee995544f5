#pragma once
// The asset registry on the source tree's Assets for the lifetime of the
// object: the registry finds Assets by walking up from the working folder, so
// the working folder moves to the source tree and back. The tests that use it
// only read assets. On the way out the registry is shut down, so that no
// texture outlives the renderer it was made on.

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Support/TestSupport.h"

#include <filesystem>

namespace TestSupport
{
class SourceAssets
{
  public:
    SourceAssets() : m_previous(std::filesystem::current_path()) { std::filesystem::current_path(SourceDir()); }
    ~SourceAssets()
    {
        AssetRegistry::Shutdown();
        std::filesystem::current_path(m_previous);
    }
    SourceAssets(const SourceAssets&) = delete;
    SourceAssets& operator=(const SourceAssets&) = delete;

  private:
    std::filesystem::path m_previous;
};
} // namespace TestSupport
