/*
 * Turns layers into sortable keys and keeps the two lists of records ordered by them. A frame
 * clears the lists, pushes its records and then sorts; keys are stored unsigned, but both sort
 * modes order them as signed numbers.
 */
#include "Game/Rendering/DrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Unsigned order of these equals the signed order of the keys.
uint64_t RadixKey(uint64_t key)
{
    // Key -1 becomes 0x7FFFFFFFFFFFFFFF and key 0 becomes 0x8000000000000000, so -1 sorts first.
    return key ^ (uint64_t{1} << 63);
}

constexpr size_t kInsertionLimit = 64;

void InsertionSort(DrawRecord* first, DrawRecord* last)
{
    for (DrawRecord* it = first + 1; it < last; ++it)
    {
        DrawRecord moving = *it;
        DrawRecord* hole = it;
        while (hole > first && DrawKeyLess(moving.key, (hole - 1)->key))
        {
            *hole = *(hole - 1);
            --hole;
        }
        *hole = moving;
    }
}

// American-flag sort on byte `byte` (7 is the most significant).
void RadixSort(DrawRecord* first, DrawRecord* last, int byte)
{
    const size_t count = static_cast<size_t>(last - first);
    if (count < 2)
        return;
    // Insertion sort compares whole keys, so no lower byte needs a pass afterwards.
    if (count <= kInsertionLimit)
    {
        InsertionSort(first, last);
        return;
    }
    const int shift = byte * 8;
    auto bucketOf = [shift](const DrawRecord& record) { return (RadixKey(record.key) >> shift) & 0xFFu; };

    std::array<size_t, 256> counts{};
    for (DrawRecord* it = first; it < last; ++it)
        ++counts[bucketOf(*it)];
    // Counts of 2, 0 and 3 give starts 0, 2, 2 and ends 2, 2, 5.
    std::array<size_t, 256> starts{};
    std::array<size_t, 256> ends{};
    size_t offset = 0;
    for (size_t b = 0; b < 256; ++b)
    {
        starts[b] = offset;
        offset += counts[b];
        ends[b] = offset;
    }
    // Follow the permutation cycles: every swap puts one record into its bucket.
    std::array<size_t, 256> next = starts;
    for (size_t b = 0; b < 256; ++b)
    {
        while (next[b] < ends[b])
        {
            // After a swap this slot holds a different record, which the next round examines;
            // next[b] advances only once a record belongs here.
            DrawRecord& record = first[next[b]];
            const size_t target = bucketOf(record);
            if (target == b)
                ++next[b];
            else
                std::swap(record, first[next[target]++]);
        }
    }
    if (byte == 0)
        return;
    // Uses starts, because next has advanced to the bucket ends.
    for (size_t b = 0; b < 256; ++b)
        if (counts[b] > 1)
            RadixSort(first + starts[b], first + ends[b], byte - 1);
}
} // namespace

uint64_t LayerDrawKey(float layer, float scale)
{
    // Layer 2 at scale 256 gives 768, and layer -1.5 gives -128.
    const double product = (static_cast<double>(layer) + 1.0) * static_cast<double>(scale);
    // Must precede the clamp, which would let NaN through to an undefined integer conversion.
    if (std::isnan(product))
        return 0;
    const double clamped = std::clamp(product, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<int32_t>::max()));
    // Goes through the signed type because converting a negative double straight to unsigned is
    // undefined.
    return static_cast<uint64_t>(static_cast<int64_t>(clamped));
}

void ClearDrawLists(DrawLists& lists)
{
    lists[0].clear();
    lists[1].clear();
}

void PushDrawRecord(DrawLists& lists, const DrawRecord& record, int list)
{
    // The list number must be 0 or 1; it is not checked.
    lists[static_cast<size_t>(list)].push_back(record);
}

void SortDrawList(std::vector<DrawRecord>& list, DrawListSort mode)
{
    if (mode == DrawListSort::Comparison)
        std::sort(list.begin(), list.end(),
                  [](const DrawRecord& a, const DrawRecord& b) { return DrawKeyLess(a.key, b.key); });
    else
        RadixSort(list.data(), list.data() + list.size(), 7);
}

void SortDrawLists(DrawLists& lists, DrawListSort mode)
{
    SortDrawList(lists[0], mode);
    SortDrawList(lists[1], mode);
}
