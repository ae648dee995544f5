/*
 * Writes bytes to disk by way of a temporary file and a rename, and turns a canvas into PNG bytes
 * held in memory. WriteDepfile builds its whole text first and sends it through
 * WriteFileAtomically too, so a dependency file is replaced in one step like an asset.
 */
#include "FileOutput.h"

#include <fstream>
#include <stb_image_write.h>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Content
{
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::path temporary = path;
    // The suffix goes onto the full path, so the temporary lies in the target's folder and the
    // rename stays on one file system; the process id keeps two running builders apart.
    temporary += ".tmp" + std::to_string(::getpid());
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file)
        {
            std::filesystem::remove(temporary, error);
            throw std::runtime_error(path.string() + ": cannot be written");
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
        std::filesystem::remove(temporary, error);
        throw std::runtime_error(path.string() + ": cannot be replaced (" + error.message() + ")");
    }
}

std::vector<uint8_t> EncodePng(const Canvas& canvas)
{
    std::vector<uint8_t> bytes;
    const auto append = [](void* context, void* data, int size)
    {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    // The encoder reads the pixels as raw bytes in rows of width * 4, so Rgba must have no
    // padding.
    static_assert(sizeof(Rgba) == 4);
    if (stbi_write_png_to_func(append, &bytes, canvas.Width(), canvas.Height(), 4, canvas.Pixels().data(),
                               canvas.Width() * 4) == 0)
        throw std::runtime_error("PNG encoding failed");
    return bytes;
}

void WriteDepfile(const std::filesystem::path& depfile, const std::filesystem::path& target,
                  const std::vector<std::filesystem::path>& inputs)
{
    const auto escape = [](const std::string& text)
    {
        std::string out;
        for (const char c : text)
        {
            // Unescaped, a space would end the name and # would start a comment in a make rule.
            if (c == ' ' || c == '#' || c == '\\')
                out += '\\';
            out += c;
        }
        return out;
    };
    std::string text = escape(target.string()) + ":";
    for (const std::filesystem::path& input : inputs)
        text += " \\\n  " + escape(input.string());
    text += "\n";
    WriteFileAtomically(depfile, std::vector<uint8_t>(text.begin(), text.end()));
}
} // namespace Content
