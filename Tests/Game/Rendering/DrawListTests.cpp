// Draw keys follow the layer for every layer the game uses, and both sorting
// modes give one order.
#include "Game/Rendering/DrawList.h"
#include "Game/Rendering/ForwardPipeline.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
// Checks how a layer becomes a 64-bit draw key, which of the two lists a draw belongs to, and that
// both sorting modes order a list alike. Keys are stored unsigned but carry signed values, so they
// must be compared with DrawKeyLess and not with a plain less-than. The random test joins these
// parts: it sorts copies of the same records in both modes, then checks the order and that no
// record was lost.
TEST(DrawKeyTest, SpriteKeysOfLayersFromMinusOneUpKeepTheirValues)
{
    struct Case
    {
        float layer;
        uint64_t key;
    };
    // The key is (layer + 1) * 256 cut toward zero: 0.5 gives 384, 0.001 gives 256.256 and so 256,
    // and -1.002 gives -0.512 and so 0.
    for (const Case& c :
         {Case{-1.0f, 0}, Case{0.0f, 256}, Case{0.5f, 384}, Case{0.001f, 256}, Case{-1.002f, 0}, Case{1.0f, 512}})
        EXPECT_EQ(LayerDrawKey(c.layer, kSpriteKeyScale), c.key) << "layer " << c.layer;
}

TEST(DrawKeyTest, EmitterKeysUseTheirOwnScale)
{
    EXPECT_EQ(LayerDrawKey(0.0f, kEmitterKeyScale), 64u);
    EXPECT_EQ(LayerDrawKey(1.0f, kEmitterKeyScale), 128u);
    EXPECT_EQ(LayerDrawKey(-1.0f, kEmitterKeyScale), 0u);
}

TEST(DrawKeyTest, LayersBelowMinusOneDrawBeforeEveryHigherLayer)
{
    // Layer -1.5 used to wrap to 2^32 - 128 and draw after everything.
    const std::vector<float> layers = {-100.0f, -3.0f, -2.0f, -1.5f, -1.0f, 0.0f, 0.5f, 2.0f, 50.0f};
    // Comparing neighbours is enough, since the list ascends and the order is transitive.
    for (size_t i = 0; i + 1 < layers.size(); ++i)
        EXPECT_TRUE(DrawKeyLess(LayerDrawKey(layers[i], kSpriteKeyScale), LayerDrawKey(layers[i + 1], kSpriteKeyScale)))
            << layers[i] << " before " << layers[i + 1];
    // (-1.5 + 1) * 256 = -128, kept as a sign-extended 64-bit value.
    EXPECT_EQ(static_cast<int64_t>(LayerDrawKey(-1.5f, kSpriteKeyScale)), -128);
    EXPECT_EQ(static_cast<int64_t>(LayerDrawKey(-2.0f, kSpriteKeyScale)), -256);
}

TEST(DrawKeyTest, HugeAndNanLayersGiveBoundedKeys)
{
    // Both layers may end on the same lowest key, so equality is accepted too. Converting a float
    // beyond the integer's range is undefined in C++, hence the need for a bound.
    EXPECT_TRUE(DrawKeyLess(LayerDrawKey(-1e30f, kSpriteKeyScale), LayerDrawKey(-1e6f, kSpriteKeyScale)) ||
                LayerDrawKey(-1e30f, kSpriteKeyScale) == LayerDrawKey(-1e6f, kSpriteKeyScale));
    EXPECT_FALSE(DrawKeyLess(LayerDrawKey(1e30f, kSpriteKeyScale), LayerDrawKey(100.0f, kSpriteKeyScale)));
    // NaN gets the key of layer -1.
    EXPECT_EQ(LayerDrawKey(std::nanf(""), kSpriteKeyScale), 0u);
}

TEST(DrawListTest, TranslucentFlagOrAlphaBelowOneSelectsListOne)
{
    EXPECT_FALSE(IsTranslucentDraw(false, 1.0f));
    EXPECT_TRUE(IsTranslucentDraw(false, 0.999f));
    EXPECT_TRUE(IsTranslucentDraw(true, 1.0f));
    // NaN < 1 is false, so the rule has to be "not at least one" for NaN to count as translucent.
    EXPECT_TRUE(IsTranslucentDraw(false, std::nanf("")));
}

TEST(DrawListTest, ClearKeepsStorageAndPushAppendsToTheNamedList)
{
    DrawLists lists;
    PushDrawRecord(lists, DrawRecord{5, nullptr, {}}, 0);
    PushDrawRecord(lists, DrawRecord{7, nullptr, {}}, 1);
    ASSERT_EQ(lists[0].size(), 1u);
    ASSERT_EQ(lists[1].size(), 1u);
    EXPECT_EQ(lists[1][0].key, 7u);
    // Kept capacity lets the next fill reuse the storage instead of allocating again.
    const size_t capacity = lists[0].capacity();
    ClearDrawLists(lists);
    EXPECT_TRUE(lists[0].empty());
    EXPECT_TRUE(lists[1].empty());
    EXPECT_EQ(lists[0].capacity(), capacity);
}

// Reduces records to their keys, so two sorted lists compare equal even if records with the same
// key stand in a different order.
std::vector<uint64_t> Keys(const std::vector<DrawRecord>& list)
{
    std::vector<uint64_t> keys;
    for (const DrawRecord& record : list)
        keys.push_back(record.key);
    return keys;
}

TEST(DrawListTest, ComparisonAndRadixModesGiveTheSameOrderOnRandomKeys)
{
    std::mt19937_64 random(1234);
    // Sizes around the insertion-sort limit and large ones with crowded buckets.
    for (size_t size : {0u, 1u, 2u, 63u, 64u, 65u, 300u, 5000u})
    {
        for (int round = 0; round < 4; ++round)
        {
            std::vector<DrawRecord> records(size);
            for (size_t i = 0; i < size; ++i)
            {
                // Rounds 0 and 3 keep the full random value; about half of these have the top bit
                // set and so count as negative.
                uint64_t key = random();
                // The remainder gives -1000 to 1000, so the layers run from about -27 to 27.
                if (round == 1) // layer keys, negative ones included
                    key = LayerDrawKey(static_cast<float>(static_cast<int>(random() % 2001) - 1000) / 37.0f,
                                       kSpriteKeyScale);
                if (round == 2) // few distinct keys: equal keys in big buckets
                    key = random() % 5;
                // The index records the starting position, which lets the check below recognise
                // each record after sorting.
                records[i] = DrawRecord{key, nullptr, X::Entity{static_cast<uint32_t>(i), 0}};
            }
            DrawLists comparison{records, records};
            DrawLists radix{records, records};
            SortDrawLists(comparison, DrawListSort::Comparison);
            SortDrawLists(radix, DrawListSort::Radix);
            EXPECT_EQ(Keys(comparison[0]), Keys(radix[0])) << "size " << size << " round " << round;
            // Starting at 1 skips sizes 0 and 1, which have no pair. The comparison list needs no
            // check of its own, as its keys were just found equal.
            for (size_t i = 1; i < size; ++i)
                ASSERT_FALSE(DrawKeyLess(radix[0][i].key, radix[0][i - 1].key));
            // Sorting moves whole records: every entity is still there once.
            std::vector<bool> seen(size, false);
            for (const DrawRecord& record : radix[1])
                seen[record.entity.index] = true;
            // A record overwritten by a copy of another would leave its flag unset and the count
            // short.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(size));
        }
    }
}
} // namespace
