// Reading and writing a level-like NBT document of about 1 MiB (uncompressed):
// compounds, lists of compounds and int arrays. Every figure is counted in
// uncompressed bytes, so the NBT parse and serialise stand beside zlib's own
// inflate and deflate of the same bytes.

#include "Engine/Source/Serialization/NBTBinary.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTWriter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
// A level-like document: tile layers of a 40 by 23 grid, each with its placed
// tiles as compounds and the grid's cells as an int array, then spawn points
// and the level's game modes. 24 layers make about 1 MiB.
void WriteLevel(ImNBT::Writer& writer)
{
    const int width = 40;
    const int height = 23;
    const char* types[] = {"Collider", "Platform", "SpawnPoint", "OddballSpawn"};
    writer.WriteInt("version", 3);
    writer.WriteString("name", "Benchmark Arena");
    writer.WriteLong("created", 0x1234567890);
    writer.BeginList("layers");
    // A fixed seed makes every call write the same document. Count relies on this: it credits the
    // writer benchmarks with the shared level's size, although they build their own copies.
    std::uint32_t noise = 12345;
    for (int layer = 0; layer < 24; ++layer)
    {
        writer.BeginCompound("");
        writer.WriteString("type", types[layer % 4]);
        writer.WriteFloat("parallax", 1.0f - 0.01f * static_cast<float>(layer));
        writer.BeginList("tiles");
        std::vector<std::int32_t> grid(width * height);
        for (int cell = 0; cell < width * height; ++cell)
        {
            noise = noise * 1664525u + 1013904223u;
            // The top three bits give a variant from 0 to 7; the low bits of such a generator
            // repeat after short periods. The rotation below takes the top two bits of the same
            // number, so the two are linked: variant 5 (binary 101) comes with 2 * 90 = 180
            // degrees.
            grid[cell] = static_cast<std::int32_t>(noise >> 29);
            writer.BeginCompound("");
            // Cells run row by row: cell 85 is x = 5, y = 2, since 85 = 2 * 40 + 5.
            writer.WriteInt("x", cell % width);
            writer.WriteInt("y", cell / width);
            writer.WriteInt("variant", grid[cell]);
            writer.WriteFloat("rotation", static_cast<float>(noise >> 30) * 90.0f);
            writer.EndCompound();
        }
        writer.EndList();
        // Written after the tile list has closed, because the loop above fills the grid as it
        // goes: 920 ints a layer.
        writer.WriteIntArray("grid", grid.data(), static_cast<std::int32_t>(grid.size()));
        writer.EndCompound();
    }
    writer.EndList();
    writer.BeginList("spawns");
    for (int spawn = 0; spawn < 64; ++spawn)
    {
        writer.BeginCompound("");
        writer.WriteFloat("x", static_cast<float>(spawn) * 3.5f);
        writer.WriteFloat("y", 12.0f);
        writer.WriteInt("team", spawn % 4);
        writer.EndCompound();
    }
    writer.EndList();
    writer.BeginList("modes");
    for (const char* mode : {"Classic Deathmatch", "Neo Deathmatch", "Oddball"})
        writer.WriteString("", mode);
    writer.EndList();
    writer.EndAllScopes();
}

// Prefers shared memory, so that disk speed stays out of the file timings, and falls back to /tmp
// where it can't be written. The process id keeps runs going on at the same time from sharing a
// file.
std::string ScratchPath(const char* name)
{
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return folder + "/korvane-bench-" + std::to_string(getpid()) + "-" + name;
}

// A file that can't be opened gives an empty vector, the same result as an empty file.
std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    std::uint8_t chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

// The expected size is an upper limit, not the exact length: the buffer is allocated at that size,
// filled by a single inflate call and then cut to the bytes produced.
std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& compressed, std::size_t expected)
{
    std::vector<std::uint8_t> out(expected);
    z_stream stream{};
    // 31 is 15 + 16: the largest window (32 KiB), with 16 added so that zlib expects a gzip header
    // and trailer instead of its own.
    inflateInit2(&stream, 31);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

// The level saved once: its gzip file, the compressed and the raw bytes.
struct Level
{
    // The order matters: the file must be saved before it is read back, and read before it is
    // inflated. Taking the raw bytes from that file means the parse, inflate and deflate
    // benchmarks all work on the same content. The 64 MiB limit leaves ample room for a document
    // of about 1 MiB.
    Level()
    {
        ImNBT::Writer writer;
        WriteLevel(writer);
        path = ScratchPath("level.nbt");
        writer.SaveToFile(path);
        compressed = ReadAll(path);
        raw = Inflate(compressed, 64u << 20);
    }
    ~Level() { std::remove(path.c_str()); }

    std::string path;
    std::vector<std::uint8_t> compressed;
    std::vector<std::uint8_t> raw;
};

// Built on the first call and kept until the program exits, when the destructor deletes the
// scratch file.
const Level& TheLevel()
{
    static Level level;
    return level;
}

// Call it after the timed loop, when the iteration count is final. Throughput is raw size times
// iterations, even where a benchmark handles compressed bytes, so the rates can be compared
// directly.
void Count(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TheLevel().raw.size()));
    state.counters["raw_bytes"] = static_cast<double>(TheLevel().raw.size());
    state.counters["gzip_bytes"] = static_cast<double>(TheLevel().compressed.size());
}

void ReaderOpenFile(benchmark::State& state)
{
    const Level& level = TheLevel();
    for (auto _ : state)
    {
        // A new reader for each iteration, so its construction and destruction are timed along
        // with the file access that ParseBinary avoids.
        ImNBT::Reader reader;
        benchmark::DoNotOptimize(reader.OpenFile(level.path));
    }
    Count(state);
}

void ParseBinary(benchmark::State& state)
{
    const Level& level = TheLevel();
    ImNBT::Document document;
    for (auto _ : state)
    {
        // The document is reused, so emptying the previous parse's result counts towards the time.
        document.Clear();
        benchmark::DoNotOptimize(ImNBT::Internal::ParseBinary(document, level.raw));
    }
    Count(state);
}

void ZlibInflate(benchmark::State& state)
{
    const Level& level = TheLevel();
    // Sized exactly to the raw bytes and allocated once, so one Z_FINISH call can complete and the
    // loop doesn't time the buffer's allocation.
    std::vector<std::uint8_t> out(level.raw.size());
    for (auto _ : state)
    {
        // A finished stream can't be run again as it is, so each iteration sets one up and frees
        // it; both are part of the figure.
        z_stream stream{};
        inflateInit2(&stream, 31);
        stream.next_in = const_cast<Bytef*>(level.compressed.data());
        stream.avail_in = static_cast<uInt>(level.compressed.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        benchmark::DoNotOptimize(inflate(&stream, Z_FINISH));
        inflateEnd(&stream);
    }
    Count(state);
}

void WriterSaveToFile(benchmark::State& state)
{
    // A name of its own, so that saving doesn't overwrite the shared level file that
    // ReaderOpenFile reads.
    std::string path = ScratchPath("saved.nbt");
    for (auto _ : state)
    {
        ImNBT::Writer writer;
        WriteLevel(writer);
        benchmark::DoNotOptimize(writer.SaveToFile(path));
    }
    std::remove(path.c_str());
    Count(state);
}

// The same document building as in WriterSaveToFile without the save; the difference between the
// two is roughly what saving costs.
void WriterBuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        ImNBT::Writer writer;
        WriteLevel(writer);
        benchmark::ClobberMemory();
    }
    Count(state);
}

void SerializeBinary(benchmark::State& state)
{
    ImNBT::Document document;
    // Parsed once before timing, so the loop measures serialising alone.
    ImNBT::Internal::ParseBinary(document, TheLevel().raw);
    std::vector<std::uint8_t> out;
    for (auto _ : state)
    {
        ImNBT::Internal::SerializeBinary(document, out);
        benchmark::DoNotOptimize(out.data());
    }
    Count(state);
}

void ZlibDeflate(benchmark::State& state)
{
    std::vector<std::uint8_t> out;
    for (auto _ : state)
    {
        ImNBT::Internal::CompressGzip(TheLevel().raw, out);
        benchmark::DoNotOptimize(out.data());
    }
    Count(state);
}
} // namespace

BENCHMARK(ReaderOpenFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(WriterSaveToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(WriterBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializeBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
