#pragma once
// The texture slot of the current backdrop's depth map, as the compositing
// shader reads it. Slot 0 is the missing texture, and the shader takes slot 0
// as "no depth map": lights are then not modulated at all. So 0 is the value
// before any backdrop is chosen, and the value when the chosen backdrop's
// depth map names no texture; that case is reported once per name, since the
// arena raises the event every round.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace Lighting
{
class BackdropDepthMap
{
  public:
    // `slot` is the texture slot found under `depthMapName`, or none.
    void Select(const std::string& depthMapName, std::optional<int32_t> slot);
    int32_t GetIndex() const { return index; }

    int32_t index = 0;

  private:
    std::set<std::string> m_reported;
};

// The slot of the texture asset of that name, when the registry has one and it is loaded.
std::optional<int32_t> FindTextureSlot(const std::string& assetName);
} // namespace Lighting
