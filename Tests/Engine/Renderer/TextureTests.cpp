/*
 * Uploads images to the GPU through hv::Texture and compares what comes back with pixels computed
 * on the CPU. Gradient supplies the expected bytes and ReadImage fetches the uploaded ones, always
 * from the shader-read-only layout. The tests cover a decoded file, files that fail to load, and
 * pixels the caller owns, and they check after Release or a failed load who still holds the
 * pixels.
 */
#include "Engine/Renderer/Support/RendererTest.h"
#include "Engine/Source/Renderer/Texture.h"
#include "Support/TestSupport.h"

#include <gmock/gmock.h>

namespace
{
using GpuTest::RendererTest;

std::string Fixture(const char* name)
{
    return (TestSupport::SourceDir() / "Tests/Engine/Renderer/Fixtures" / name).string();
}

// The formula Fixtures/MakeGradientPng.py wrote the test image with.
std::vector<uint8_t> Gradient(int width, int height)
{
    std::vector<uint8_t> pixels;
    // Row by row, four bytes per pixel. Pixel (299, 199) gives 299 % 256 = 43, then 199, then 4680
    // % 256 = 72, then 255 - 498 % 128 = 141.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int value : {x % 256, y, (7 * x + 13 * y) % 256, 255 - (x + y) % 128})
                pixels.push_back(uint8_t(value));
    return pixels;
}

using TextureTest = RendererTest;

TEST_F(TextureTest, AnImageFileUploadsAndReadsBackByteForByte)
{
    hv::Texture texture;
    texture.LoadFromFile(Fixture("Gradient300x200.png"), GetDevice());
    EXPECT_EQ(texture.width, 300);
    EXPECT_EQ(texture.height, 200);
    EXPECT_EQ(texture.channels, 4);
    EXPECT_TRUE(texture.IsValid()) << "the texture owns its decoded pixels";
    ASSERT_NE(texture.pixels, nullptr);
    EXPECT_TRUE(texture.view.Get());
    EXPECT_TRUE(texture.sampler.Get());

    const std::vector<uint8_t> expected = Gradient(300, 200);
    // 300 * 200 * 4 bytes. The comparison below takes its length from expected alone, so a wrong
    // size here would read past the texture's pixels.
    ASSERT_EQ(expected.size(), 240000u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), texture.pixels));
    const std::vector<uint8_t> gpu =
        ReadImage(texture.image.Get(), vk::Extent2D(300, 200), vk::ImageLayout::eShaderReadOnlyOptimal);
    ASSERT_EQ(gpu.size(), expected.size());
    // Stops at the first mismatch, or at gpu.size() if there is none, so a failure prints a byte
    // offset. Offset 1201 would be the second channel of pixel (0, 1).
    size_t firstWrong = 0;
    while (firstWrong < gpu.size() && gpu[firstWrong] == expected[firstWrong])
        ++firstWrong;
    EXPECT_EQ(firstWrong, gpu.size()) << "first differing byte";

    const vk::DescriptorImageInfo info = texture.GetDescriptorImageInfo(vk::ImageLayout::eShaderReadOnlyOptimal);
    EXPECT_EQ(info.sampler, texture.sampler.Get());
    EXPECT_EQ(info.imageView, texture.view.Get());
    EXPECT_EQ(info.imageLayout, vk::ImageLayout::eShaderReadOnlyOptimal);

    texture.Release();
    EXPECT_EQ(texture.pixels, nullptr);
    EXPECT_FALSE(texture.IsValid());
    // The destructor must not free the pixels a second time (ASan would tell).
}

TEST_F(TextureTest, FilesThatCannotBeReadThrowNamingTheFile)
{
    for (const std::string& path : {Fixture("NoSuchImage.png"), Fixture("NotAnImage.png")})
    {
        hv::Texture texture;
        try
        {
            texture.LoadFromFile(path, GetDevice());
            ADD_FAILURE() << "loaded " << path;
        }
        catch (const std::runtime_error& error)
        {
            // Fixture returns the full path, so the message must contain all of it, not just the
            // file name.
            EXPECT_THAT(error.what(), testing::HasSubstr(path));
        }
        EXPECT_EQ(texture.pixels, nullptr);
        EXPECT_FALSE(texture.image.Get());
    }
}

TEST_F(TextureTest, PixelsOwnedElsewhereAreUploadedButNotFreed)
{
    std::vector<uint8_t> pixels = Gradient(16, 8);
    {
        hv::Texture texture;
        texture.SetOwner(&GetDevice());
        texture.width = 16;
        texture.height = 8;
        texture.pixels = pixels.data();
        texture.CreateFromPixels(pixels.size(), 1, vk::Format::eR8G8B8A8Unorm);
        EXPECT_EQ(ReadImage(texture.image.Get(), vk::Extent2D(16, 8), vk::ImageLayout::eShaderReadOnlyOptimal), pixels);
        texture.Release();
        EXPECT_EQ(texture.pixels, pixels.data()) << "not the texture's to free";
    }
    // The texture's destructor has run by now; the buffer must still hold the same bytes.
    EXPECT_EQ(pixels, Gradient(16, 8));
}
} // namespace
