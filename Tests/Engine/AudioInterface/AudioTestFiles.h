#pragma once
// Short PCM clips the audio tests write.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace AudioTestFiles
{
// A mono 16-bit WAV file of silence lasting `seconds`.
inline void WriteWav(const std::filesystem::path& path, float seconds)
{
    const uint32_t rate = 22050;
    const uint32_t dataBytes = static_cast<uint32_t>(static_cast<float>(rate) * seconds) * 2;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    auto word = [&](uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    out << "RIFF";
    word(36 + dataBytes, 4);
    out << "WAVEfmt ";
    word(16, 4);       // format block size
    word(1, 2);        // PCM
    word(1, 2);        // channels
    word(rate, 4);     // sample rate
    word(rate * 2, 4); // bytes per second
    word(2, 2);        // block align
    word(16, 2);       // bits per sample
    out << "data";
    word(dataBytes, 4);
    for (uint32_t i = 0; i < dataBytes; ++i)
        out.put(0);
}
} // namespace AudioTestFiles
