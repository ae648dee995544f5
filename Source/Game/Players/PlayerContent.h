#pragma once
// The textures and sounds the players and their weapons ask for, by the names
// the asset registry and the "Main" sound bank know them by. Player code takes
// its names from here and the content manifest test walks the same tables, so
// a name the code asks for cannot go missing from the registry or the bank
// unnoticed. The pictures are drawn from sources under Art/ClassicMode.

#include <array>
#include <cstdint>
#include <string_view>

namespace PlayerContent
{
// A robot's four sheets: its palette-indexed picture and the fixed colours laid
// over it once recoloured (`Image::ApplyPlayerPalette`), whole and damaged.
struct RobotSheets
{
    std::string_view indexed;
    std::string_view colored;
    std::string_view damagedIndexed;
    std::string_view damagedColored;
};

inline constexpr RobotSheets kRonin = {"ClassicMode:Ronin:Indexed", "ClassicMode:Ronin:Colored",
                                       "ClassicMode:Ronin:DamagedIndexed", "ClassicMode:Ronin:DamagedColored"};
inline constexpr RobotSheets kShinobi = {"ClassicMode:Shinobi:Indexed", "ClassicMode:Shinobi:Colored",
                                         "ClassicMode:Shinobi:DamagedIndexed", "ClassicMode:Shinobi:DamagedColored"};
inline constexpr RobotSheets kOni = {"ClassicMode:Oni:Indexed", "ClassicMode:Oni:Colored",
                                     "ClassicMode:Oni:DamagedIndexed", "ClassicMode:Oni:DamagedColored"};
inline constexpr std::array kRobots = {kRonin, kShinobi, kOni};

// Every robot sheet (and the held-sword overlay, which runs the same skeleton)
// is 20 x 4 cells of 105 x 65: cell n at column n mod 20, row n div 20.
inline constexpr int kSheetColumns = 20;
inline constexpr int kSheetRows = 4;
inline constexpr int kCellWidth = 105;
inline constexpr int kCellHeight = 65;

// The cells the robots' clips show, first and count; every other cell is clear.
struct CellRange
{
    std::string_view clip;
    int first;
    int count;
};
inline constexpr std::array kClipCells = {
    CellRange{"Idle", 0, 16},
    CellRange{"Run", 16, 8},
    CellRange{"JumpUp", 24, 2},
    CellRange{"JumpMiddle", 26, 1},
    CellRange{"JumpDown", 27, 2},
    CellRange{"JetpackActive", 29, 6},
    CellRange{"SwordSlash", 35, 6},
    CellRange{"SlashReverse", 41, 1},
    CellRange{"AttackDownStart", 47, 4},
    CellRange{"AttackDownOnGoing", 51, 4},
    CellRange{"AttackDownStuck", 55, 8},
    CellRange{"ThrowShuriken", 63, 3},
    CellRange{"ThrowSword", 66, 5},
    CellRange{"CrouchDown", 71, 3},
};

// The shuriken, recoloured per player from its pair: 18 cells of 26 in a row.
inline constexpr std::string_view kShurikenIndexed = "ClassicMode:Ronin:ShurikenIndexed";
inline constexpr std::string_view kShurikenColored = "ClassicMode:Ronin:ShurikenColored";
inline constexpr int kShurikenCells = 18;
inline constexpr int kShurikenCell = 26;

// The sword in the hand (a sheet like the robots') and the sword in flight or
// stuck, 6 x 32 with the blade up.
inline constexpr std::string_view kHeldSwordOverlay = "ClassicMode:Player:White:Textures:Weapons:HeldSwordOverlay";
inline constexpr std::string_view kSword = "ClassicMode:Player:White:Textures:Weapons:Sword";

// Every CPlayer's own package, and the held-sword overlay's name in it (also
// its key in the player's texture map).
inline constexpr std::string_view kPlayerPackage = "ClassicMode:Player:White";
inline constexpr std::string_view kHeldSwordOverlayKey = "Textures:Weapons:HeldSwordOverlay";

// The Neo deathmatch's crown (recoloured per player like the shuriken) and
// the shield of the Cannibalize modifier, both 65 x 65 like a player.
inline constexpr std::string_view kCrownIndexed = "NeoTextures:CrownIndexed";
inline constexpr std::string_view kCrownColored = "NeoTextures:CrownColored";
inline constexpr std::string_view kShield = "NeoTextures:Shield";

// The names a player's texture map keeps the manager's textures under.
inline constexpr std::string_view kFullHealthKey = "Textures:FullHealth";
inline constexpr std::string_view kDamagedKey = "Textures:Damaged";
inline constexpr std::string_view kShurikenSheetKey = "Textures:Weapons:Shuriken:SpriteSheet";
inline constexpr std::string_view kCrownKey = "Textures:Crown";

// What a death throws about: mech bits (4 x 2 cells of 12) and smoke puffs
// (6 cells of 25).
inline constexpr std::string_view kMechBits = "ClassicMode:Player:Red:Textures:Particles:MechBits";
inline constexpr int kMechBitsColumns = 4;
inline constexpr int kMechBitsRows = 2;
inline constexpr int kMechBitsCell = 12;
inline constexpr std::string_view kSmoke = "ClassicMode:Environment:Textures:Particles:Smoke";
inline constexpr int kSmokeCells = 6;
inline constexpr int kSmokeCell = 25;

// The death burst's explosion, 12 cells in a row.
inline constexpr std::string_view kExplosion = "NeoTextures:Particles:Explosion";

// Every texture above, for walking them all.
inline constexpr std::array kTextures = {
    kRonin.indexed,   kRonin.colored,   kRonin.damagedIndexed,   kRonin.damagedColored,
    kShinobi.indexed, kShinobi.colored, kShinobi.damagedIndexed, kShinobi.damagedColored,
    kOni.indexed,     kOni.colored,     kOni.damagedIndexed,     kOni.damagedColored,
    kShurikenIndexed, kShurikenColored, kHeldSwordOverlay,       kSword,
    kMechBits,        kSmoke,           kCrownIndexed,           kCrownColored,
    kShield,          kExplosion,
};

// The players' sound events in the "Main" bank.
inline constexpr std::string_view kSoundBank = "DebugAudio:Banks:Main";
inline constexpr uint32_t kKilledEvent = 1835085974u;
// The down attack's impact; the same number as a weapon sticking (kWeaponStuckEvent).
inline constexpr uint32_t kDownAttackImpactEvent = 3085474771u;
// The impact of a dive that kills; the same number as the roulette's landing.
inline constexpr uint32_t kDiveKillImpactEvent = 2269205841u;
inline constexpr uint32_t kShurikenThrownEvent = 2379528121u;
inline constexpr uint32_t kSlashEvent = 1334360969u;
inline constexpr uint32_t kSwordThrownEvent = 533587015u;
inline constexpr uint32_t kDiveEvent = 724850719u;
// Loops that run until their stop event ends them on the same emitter.
inline constexpr uint32_t kJetpackLoopEvent = 2851882444u;
inline constexpr uint32_t kJetpackStopEvent = 2710867010u;
inline constexpr uint32_t kJumpEvent = 3689126666u;
inline constexpr uint32_t kRunLoopEvent = 2822207957u;
inline constexpr uint32_t kRunStopEvent = 841243055u;
inline constexpr uint32_t kCrouchEvent = 3989731860u;
inline constexpr uint32_t kMeleeHitEvent = 887999531u;

// The weapons' sound events.
inline constexpr uint32_t kWeaponStuckEvent = 0xB7E89BD3u;
inline constexpr uint32_t kShurikenHitEvent = 0x2990ECB0u;
inline constexpr uint32_t kRicochetEvent = 0xB9C3625Du;

inline constexpr std::array kSoundEvents = {
    kKilledEvent, kDownAttackImpactEvent, kDiveKillImpactEvent, kShurikenThrownEvent, kSlashEvent,    kSwordThrownEvent,
    kDiveEvent,   kJetpackLoopEvent,      kJetpackStopEvent,    kJumpEvent,           kRunLoopEvent,  kRunStopEvent,
    kCrouchEvent, kMeleeHitEvent,         kWeaponStuckEvent,    kShurikenHitEvent,    kRicochetEvent,
};
} // namespace PlayerContent
