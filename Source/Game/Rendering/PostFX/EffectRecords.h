#pragma once
// What the three post effects compute each frame, apart from their passes:
// the uniform records exactly as their shaders read them (std140, so the byte
// layout is fixed here and checked against the reflected blocks by the tests)
// and the steps that advance them. The effect passes hold these records and
// call these steps from Update; nothing here touches the device.

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace PostFX
{
// remaining - dt while that stays above 0, else 0: an effect's run never goes negative.
float CountDown(float remaining, float dt);

// Chromatic aberration: the amount of a pulse that fades out linearly over
// `duration`, from the time left before this frame's step. A run with a
// duration of 0 or less (or not a number) has no amount: no division by zero.
float AberrationAmount(float remaining, float duration, float strength);

struct ChromaticAberrationRecord
{
    float value = 0.0f;
};
static_assert(sizeof(ChromaticAberrationRecord) == 4);

// Shockwave: four slots, each a centre in normalised screen coordinates, an
// elapsed time and a lifetime (0: free).
inline constexpr int32_t kShockwaveSlots = 4;

struct ShockwaveRecord
{
    glm::mat4 transform{0.0f};
    std::array<glm::vec4, kShockwaveSlots> positions{};
    glm::vec4 slotFactors{1.0f};
    glm::vec4 elapsed{0.0f};
    glm::vec4 durations{0.0f};
};
static_assert(sizeof(ShockwaveRecord) == 176);

// A position in the 640 x 360 space with y up, in normalised screen
// coordinates with y down: (x / 640, (360 - y) / 360, 0, 1).
glm::vec4 NormalisedScreenPosition(glm::vec2 position);

// Starts (or restarts) a slot. Slots outside 0 to 3 (players on input devices
// 4 and 5) change nothing and return false.
bool SpawnShockwave(ShockwaveRecord& record, int32_t slot, float lifetime, glm::vec2 position);
// Running slots age by dt; a slot whose elapsed time has passed its lifetime is freed.
void AdvanceShockwaves(ShockwaveRecord& record, float dt);

// Pixel explosion: the screen-space camera transform and the time since the
// effect was made; the reserved members stay zero.
struct PixelExplosionRecord
{
    glm::mat4 transform{0.0f};
    glm::vec4 reserved0{0.0f};
    float elapsed = 0.0f;
    float reserved1[3] = {0.0f, 0.0f, 0.0f};
    uint32_t reserved2 = 0;
};
static_assert(sizeof(PixelExplosionRecord) == 100);
} // namespace PostFX
