// Level files from outside (players hand each other ".lvl" files): the import
// must never crash, hang or overread; a level it accepts must build a tile map
// that goes into a space, and must come back unchanged through the game's own
// writer and reader.

#include "Engine/Serialization/FuzzSupport.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Levels/LevelFile.h"
#include "Game/Levels/TileTypes.h"
#include "Game/Levels/Tilemap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Tiles::RegisterTileTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FuzzSupport::ScratchPath(".lvl");
    // ScratchPath removes one file at exit; the copy written back goes beside it.
    static const std::string output = []
    {
        static const std::string path = input + ".again";
        std::atexit([] { std::remove(path.c_str()); });
        return path;
    }();
    if (!FuzzSupport::WriteScratch(input, data, size))
        return 0;
    LevelFile::Level level;
    try
    {
        LevelFile::Import(input, level);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    if (level.width == 0 && level.height == 0)
        return 0;
    if (level.width < LevelFile::kMinSize || level.width > LevelFile::kMaxSize || level.height < LevelFile::kMinSize ||
        level.height > LevelFile::kMaxSize)
        __builtin_trap();

    Tiles::Tilemap map(level);
    {
        X::Space space;
        map.AddToSpace(space);
    }
    for (int32_t layer = -1; layer <= static_cast<int32_t>(level.layers.size()); ++layer)
        (void)map.GetTile(layer, {0, 0});

    LevelFile::Export(output, level);
    LevelFile::Level again;
    LevelFile::Import(output, again);
    if (!(again == level))
        __builtin_trap();
    return 0;
}
