#pragma once
// The textures and sounds the match modes and their scenes ask for, by the
// names the asset registry and the "Main" sound bank know them by. Mode code
// takes its names from here and the content manifest test walks the same
// tables. The pictures are drawn from sources under Art/NeoTextures and
// Art/Oddball, the music from note lists under Art/DebugAudio.

#include <array>
#include <cstdint>
#include <string_view>

namespace MatchContent
{
// The Neo deathmatch: the streak crown (a palette-indexed pair on the player's
// 65 x 65 quad), the shield bubble, the death burst (12 cells of 48 in a row)
// and the hazards: crushers and flood at the level's size, debris, bomb.
inline constexpr std::string_view kCrownIndexed = "NeoTextures:CrownIndexed";
inline constexpr std::string_view kCrownColored = "NeoTextures:CrownColored";
inline constexpr std::string_view kShield = "NeoTextures:Shield";
inline constexpr int kOverlaySize = 65;
inline constexpr std::string_view kExplosion = "NeoTextures:Particles:Explosion";
inline constexpr int kExplosionCells = 12;
inline constexpr int kExplosionCell = 48;
inline constexpr std::string_view kCrusher = "NeoTextures:Crusher";
inline constexpr std::string_view kWater = "NeoTextures:Water:Texture";
inline constexpr int kLevelWidth = 640;
inline constexpr int kLevelHeight = 368;
inline constexpr std::string_view kDebris = "NeoTextures:Debris";
inline constexpr int kDebrisSize = 16;
inline constexpr std::string_view kBomb = "NeoTextures:Bomb";
inline constexpr int kBombSize = 32;

// The oddball, in the world and in a holder's hands.
inline constexpr std::string_view kOddball = "Oddball:Oddball";
inline constexpr int kOddballSize = 25;

// The arena's rain.
inline constexpr std::string_view kRainDrop = "ClassicMode:Environment:Textures:Particles:RainDrop";
inline constexpr int kRainDropSize = 4;

inline constexpr std::array kTextures = {kCrownIndexed, kCrownColored, kShield, kExplosion, kCrusher,
                                         kWater,        kDebris,       kBomb,   kOddball,   kRainDrop};

inline constexpr std::string_view kSoundBank = "DebugAudio:Banks:Main";
// Music: each loops on the music bus until it is stopped.
inline constexpr uint32_t kMenuMusicEvent = 0x84CEEE2Bu;
inline constexpr uint32_t kCreditsMusicEvent = 0xB11256D8u;
inline constexpr uint32_t kMatchMusicEvent = 0xFCEE180Au;
inline constexpr uint32_t kPongMusicEvent = 0x83BB4F85u;
inline constexpr std::array kMusicEvents = {kMenuMusicEvent, kCreditsMusicEvent, kMatchMusicEvent, kPongMusicEvent};

// The score tally's tick per point counted.
inline constexpr uint32_t kTallyTickEvent = 0x7DA8504Du;
// The roulette's block landing; the same number as a killing dive's impact.
inline constexpr uint32_t kRouletteLandingEvent = 0x87415551u;
// Pong's paddle hit and point scored.
inline constexpr uint32_t kPongPaddleEvent = 0xD6BCC403u;
inline constexpr uint32_t kPongPointEvent = 0x1932B33Au;

inline constexpr std::array kSoundEvents = {kMenuMusicEvent,  kCreditsMusicEvent,    kMatchMusicEvent,
                                            kPongMusicEvent,  kTallyTickEvent,       kRouletteLandingEvent,
                                            kPongPaddleEvent, kPongPointEvent};
} // namespace MatchContent
