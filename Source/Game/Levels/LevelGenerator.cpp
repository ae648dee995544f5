// Turns the readable official level sources into ".lvl" files:
//   LevelGenerator <output folder> <source.txt>...
// Each level is written as "<output folder>/<name>.lvl" through the game's own
// level writer, so the files are exactly what a save in the editor makes.

#include "Game/Levels/LevelFile.h"
#include "Game/Levels/LevelSource.h"
#include "Game/Levels/TileTypes.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: LevelGenerator <output folder> <source.txt>...\n");
        return 2;
    }
    Tiles::RegisterTileTypes();
    const std::filesystem::path output = argv[1];
    try
    {
        std::filesystem::create_directories(output);
        for (int i = 2; i < argc; ++i)
        {
            std::ifstream file(argv[i], std::ios::binary);
            if (!file)
                throw std::runtime_error(std::string("cannot read ") + argv[i]);
            std::ostringstream text;
            text << file.rdbuf();
            const LevelFile::Level level = LevelSource::Parse(text.str(), argv[i]);
            LevelFile::Export((output / (level.name + ".lvl")).string(), level);
            std::printf("%s -> %s.lvl\n", argv[i], level.name.c_str());
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "LevelGenerator: %s\n", error.what());
        return 1;
    }
    return 0;
}
