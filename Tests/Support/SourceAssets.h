#pragma once
// For test executables that only read the game's own files (input contexts,
// sound banks): the source tree's "Assets" becomes the asset root, whatever
// folder the test runs in. Tests that write go to a copy instead (see
// Tests/Engine/Assets/AssetTreeEnvironment.h).
//
// Header only, so the shared support library stays free of the engine; the
// executables that include it link the asset module anyway.

#include "Engine/Source/Assets/AssetFolders.h"
#include "Support/TestSupport.h"

#include <exception>
#include <gtest/gtest.h>

namespace TestSupport
{
// Register with testing::AddGlobalTestEnvironment. A source folder without the
// registry file fails the run with the reason instead of ending it.
class SourceAssetsEnvironment : public testing::Environment
{
  public:
    void SetUp() override
    {
        try
        {
            AssetRegistry::SetAssetsRoot(SourceDir());
        }
        catch (const std::exception& error)
        {
            FAIL() << error.what();
        }
    }
};
} // namespace TestSupport
