#include "Engine/Source/Renderer/TransparentInterior.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace hv
{
namespace
{
struct Interiors
{
    std::mutex mutex;
    std::unordered_map<VkImageView, TransparentInterior> byView;
};

Interiors& Table()
{
    static Interiors table;
    return table;
}
} // namespace

TexelRect LargestTransparentRect(const uint8_t* rgba, int32_t width, int32_t height)
{
    TexelRect best;
    if (rgba == nullptr || width <= 0 || height <= 0)
        return best;
    // Row by row, the run of transparent texels ending at each column above
    // and including the row; the largest rectangle under that histogram, by
    // a stack of rising heights, is the largest ending on the row.
    // Kept between calls: a texture uploaded every frame (a recolour) allocates nothing here.
    static thread_local std::vector<int32_t> run;
    static thread_local std::vector<int32_t> stack;
    run.assign(size_t(width) + 1, 0);
    stack.clear();
    stack.reserve(size_t(width) + 1);
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* row = rgba + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x)
            run[size_t(x)] = row[size_t(x) * 4 + 3] == 0 ? run[size_t(x)] + 1 : 0;
        stack.clear();
        for (int32_t x = 0; x <= width; ++x)
        {
            const int32_t h = x < width ? run[size_t(x)] : 0;
            while (!stack.empty() && run[size_t(stack.back())] >= h)
            {
                const int32_t top = run[size_t(stack.back())];
                stack.pop_back();
                const int32_t left = stack.empty() ? 0 : stack.back() + 1;
                const TexelRect candidate{left, y + 1 - top, x, y + 1};
                if (top > 0 && candidate.Area() > best.Area())
                    best = candidate;
            }
            stack.push_back(x);
        }
    }
    return best;
}

void RecordTransparentInterior(vk::ImageView view, const TransparentInterior& interior)
{
    if (!view)
        return;
    Interiors& table = Table();
    const std::lock_guard lock(table.mutex);
    if (interior.rect.Empty())
        table.byView.erase(static_cast<VkImageView>(view));
    else
        table.byView[static_cast<VkImageView>(view)] = interior;
}

void ForgetTransparentInterior(vk::ImageView view)
{
    if (!view)
        return;
    Interiors& table = Table();
    const std::lock_guard lock(table.mutex);
    table.byView.erase(static_cast<VkImageView>(view));
}

bool FindTransparentInterior(vk::ImageView view, TransparentInterior& interior)
{
    if (!view)
        return false;
    Interiors& table = Table();
    const std::lock_guard lock(table.mutex);
    const auto found = table.byView.find(static_cast<VkImageView>(view));
    if (found == table.byView.end())
        return false;
    interior = found->second;
    return true;
}
} // namespace hv
