// The relief tiles: seamless at their edges, made of white and black premultiplied pixels,
// shared while anyone holds them.
#include "ui/look/MouldTextures.h"
#include "ImageProbe.h"
#include "ui/look/TextureNoise.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using namespace tsr::ui;

struct TileCase
{
    int size;
    float cell, amount;
    std::uint32_t seed;
};
constexpr std::array<TileCase, 4> tiles{{{128, 1.25f, 0.04f, 3241},
                                         {128, 1.0f, 0.055f, 11150},
                                         {256, 2.5f, 0.06f, 3241},
                                         {256, 2.0f, 0.085f, 11150}}};

// The alpha the tile's rule gives at (x, y) when the height field is evaluated beyond the tile
// without wrapping the coordinates: only a periodic field gives the same values at the edges.
int unwrappedAlpha (const TileCase& c, int x, int y)
{
    const int m = std::max (2, (int)std::lround ((float)c.size / c.cell));
    const float n = (float)c.size;
    auto h = [&] (int px, int py)
    {
        return 0.35f * valueNoise ((float)px * 2.0f * (float)m / n, (float)py * 2.0f * (float)m / n,
                                   c.seed ^ 0x5bd1e995u, 2 * m) +
               0.65f * valueNoise ((float)px * (float)m / n, (float)py * (float)m / n, c.seed, m);
    };
    const float t = h (x - 1, y - 1) - h (x + 1, y + 1);
    return std::clamp ((int)std::lround (std::abs (t) * c.amount * 255.0f), 0, 255);
}

TEST (MouldTexturesTest, TilesAreSeamlessAtTheirEdges)
{
    for (const auto& c : tiles)
    {
        const auto tile = makeMouldTile (c.size, c.cell, c.amount, c.seed);
        ASSERT_EQ (tile.getWidth(), c.size);
        ASSERT_EQ (tile.getHeight(), c.size);
        int mismatches = 0;
        for (int i = 0; i < c.size; ++i)
            for (const auto& [x, y] :
                 {std::pair{0, i}, std::pair{c.size - 1, i}, std::pair{i, 0}, std::pair{i, c.size - 1}})
                mismatches +=
                    std::abs ((int)tile.getPixelAt (x, y).getAlpha() - unwrappedAlpha (c, x, y)) > 1 ? 1 : 0;
        EXPECT_EQ (mismatches, 0) << "tile " << c.size << " seed " << c.seed;
    }
}

// The tile is built from a table of the lattice, not by calling valueNoise per pixel; every
// pixel, not only the edges, must still be what the two octaves of valueNoise give.
TEST (MouldTexturesTest, EveryPixelIsTheValueNoiseOfItsPlace)
{
    for (const auto& c : tiles)
    {
        const auto tile = makeMouldTile (c.size, c.cell, c.amount, c.seed);
        int mismatches = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                mismatches +=
                    std::abs ((int)tile.getPixelAt (x, y).getAlpha() - unwrappedAlpha (c, x, y)) > 1 ? 1 : 0;
        EXPECT_EQ (mismatches, 0) << "tile " << c.size << " seed " << c.seed;
    }
}

TEST (MouldTexturesTest, PixelsAreWhiteOrBlackWithTheirAlpha)
{
    const auto tile = makeMouldTile (64, 1.25f, 0.5f, 3241);
    int white = 0, black = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const auto p = tile.getPixelAt (x, y);
            if (p.getAlpha() == 0)
                continue;
            if (p.getRed() == 255 && p.getGreen() == 255 && p.getBlue() == 255)
                ++white;
            else if (p.getRed() == 0 && p.getGreen() == 0 && p.getBlue() == 0)
                ++black;
            else
                ADD_FAILURE() << "grey pixel at " << x << ", " << y;
        }
    EXPECT_GT (white, 200);
    EXPECT_GT (black, 200);
}

TEST (MouldTexturesTest, TheSetIsSharedWhileHeld)
{
    auto first = MouldTextures::shared();
    auto second = MouldTextures::shared();
    EXPECT_EQ (first, second);
    EXPECT_EQ (first->textureA1x.getWidth(), 128);
    EXPECT_EQ (first->textureB2x.getWidth(), 256);
    EXPECT_TRUE (tsr::test::sameBytes (first->textureA1x, makeMouldTile (128, 1.25f, 0.04f, 3241)));

    first.reset();
    second.reset();
    const std::weak_ptr<MouldTextures> gone = MouldTextures::shared();
    EXPECT_TRUE (gone.expired());
}

TEST (MouldTexturesTest, ThreadsAskingAtOnceGetTheOneLivingSet)
{
    // Eight threads hammer the lock while one holder keeps the set alive: every answer is that
    // set, and no thread waits for ever.
    const auto held = MouldTextures::shared();
    std::atomic<int> others{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back (
            [&]
            {
                for (int i = 0; i < 2000; ++i)
                    if (MouldTextures::shared() != held)
                        ++others;
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (others.load(), 0);
}

TEST (MouldTexturesTest, TextureFillUsesTheFineTileAtHighScale)
{
    // The 2x tile drawn at half size covers the same logical area as the 1x tile at full size.
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 64.0f, 64.0f);
    for (const float scale : {1.0f, 2.0f})
    {
        const auto image = tsr::test::paintImage (
            64, 64, scale, [&] (juce::Graphics& g) { drawMouldTexture (g, square, false, 1.0f, {}); });
        const auto textures = MouldTextures::shared();
        const auto& expected = scale >= 1.5f ? textures->textureA2x : textures->textureA1x;
        EXPECT_EQ (image.getPixelAt (5, 7).getAlpha(), expected.getPixelAt (5, 7).getAlpha())
            << "scale " << scale;
        EXPECT_EQ (image.getPixelAt (40, 33).getAlpha(), expected.getPixelAt (40, 33).getAlpha())
            << "scale " << scale;
    }
}

} // namespace
