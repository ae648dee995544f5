/*
 * Pins the hash functions and the component signatures built on them to fixed values. A signature
 * has one word per component id, set to 1 when the type is present, and a stored hash that
 * UpdateHash refreshes after the words are edited by hand.
 */
#include "Engine/Source/Core/Hash.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/ComponentSignature.h"
#include "Engine/Source/ECS/Query.h"

#include <gtest/gtest.h>

namespace
{
TEST(Hash, Fnv1a64KnownValues)
{
    EXPECT_EQ(Hash::Fnv1a64(std::string_view("")), 0xcbf29ce484222325ull);
    EXPECT_EQ(Hash::Fnv1a64(std::string_view("a")), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Hash::Fnv1a64(std::string_view("foobar")), 0x85944171f73967e8ull);
    // A word hashes as its eight bytes, lowest first.
    const unsigned char bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(Hash::Fnv1a64(uint64_t{0x0807060504030201ull}), Hash::Fnv1a64(bytes, 8));
}

TEST(Hash, CombineUsesThe32BitConstant)
{
    // With seed 0 both shifts vanish and only value plus constant is left. For the seed 0x1234
    // below, the shifted terms are 0x48d00 and 0x48d.
    EXPECT_EQ(Hash::Combine(0, 5), 5 + 0x9e3779b9ull);
    const uint64_t seed = 0x1234;
    EXPECT_EQ(Hash::Combine(seed, 7), seed ^ (7 + 0x9e3779b9ull + (seed << 6) + (seed >> 2)));
}

TEST(ComponentSignature, HashTestVectors)
{
    X::Internal::ComponentSignature empty;
    ASSERT_EQ(empty.words.size(), 33u);
    EXPECT_EQ(empty.hash, 0x1de480cfdab03508ull);

    X::Internal::ComponentSignature transformOnly;
    // Word 1 belongs to CTransform, so this handmade signature must hash like
    // ComponentMask<CTransform>, and a query without types like the empty signature.
    transformOnly.words[1] = 1;
    transformOnly.UpdateHash();
    EXPECT_EQ(transformOnly.hash, 0x1bd02cfbfe2e97dbull);

    EXPECT_EQ(X::Internal::ComponentMask<CTransform>().hash, 0x1bd02cfbfe2e97dbull);
    EXPECT_EQ(X::Internal::Query<>::GetSignature().hash, 0x1de480cfdab03508ull);
}

TEST(ComponentSignature, ContainsEveryTypeOfTheMask)
{
    X::Internal::ComponentSignature set;
    // The hashes are deliberately not refreshed in this test, so Contains has to decide from the
    // words. Set {1, 4} contains {4} but not {4, 5}.
    set.words[1] = set.words[4] = 1;
    X::Internal::ComponentSignature mask;
    EXPECT_TRUE(set.Contains(mask)); // the empty mask matches everything
    mask.words[4] = 1;
    EXPECT_TRUE(set.Contains(mask));
    mask.words[5] = 1;
    EXPECT_FALSE(set.Contains(mask));
}
} // namespace
