/*
 * Runs the linked tests with the temporary asset tree in place.
 */
#include "AssetTreeEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new AssetTreeEnvironment);
    return RUN_ALL_TESTS();
}
