#include "ui/look/MouldTextures.h"

#include "ui/look/TextureNoise.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace tsr::ui
{

juce::Image makeMouldTile (int size, float cell, float amount, std::uint32_t seed)
{
    const int n = juce::jmax (1, size);
    const int m = juce::jmax (2, juce::roundToInt ((float)n / cell));
    std::vector<float> heights ((size_t)n * (size_t)n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            heights[(size_t)(y * n + x)] =
                0.35f * valueNoise ((float)x * 2.0f * (float)m / (float)n,
                                    (float)y * 2.0f * (float)m / (float)n, seed ^ 0x5bd1e995u, 2 * m) +
                0.65f * valueNoise ((float)x * (float)m / (float)n, (float)y * (float)m / (float)n, seed, m);

    auto at = [&] (int x, int y) { return heights[(size_t)(((y + n) % n) * n + (x + n) % n)]; };

    juce::Image tile (juce::Image::ARGB, n, n, true);
    juce::Image::BitmapData pixels (tile, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float t = at (x - 1, y - 1) - at (x + 1, y + 1);
            const auto a =
                (juce::uint8)juce::jlimit (0, 255, juce::roundToInt (std::abs (t) * amount * 255.0f));
            const auto v = t > 0.0f ? a : (juce::uint8)0;
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            p->setARGB (a, v, v, v);
        }
    return tile;
}

MouldTextures::MouldTextures()
    : textureA1x (makeMouldTile (128, 1.25f, 0.04f, 3241)),
      textureB1x (makeMouldTile (128, 1.0f, 0.055f, 11150)),
      textureA2x (makeMouldTile (256, 2.5f, 0.06f, 3241)),
      textureB2x (makeMouldTile (256, 2.0f, 0.085f, 11150))
{
}

std::shared_ptr<MouldTextures> MouldTextures::shared()
{
    // A spin lock: the set is looked up rarely and its holders may sit on any thread. After
    // twenty tries in a row the caller gives its time slice away between tries, so a holder
    // that was preempted inside the lock gets to finish.
    static std::atomic_flag busy = ATOMIC_FLAG_INIT;
    static std::weak_ptr<MouldTextures> current;

    for (int tries = 1; busy.test_and_set (std::memory_order_acquire); ++tries)
        if (tries >= 20)
            juce::Thread::yield();

    auto set = current.lock();
    if (set == nullptr)
    {
        set = std::make_shared<MouldTextures>();
        current = set;
    }
    busy.clear (std::memory_order_release);
    return set;
}

void drawMouldTexture (juce::Graphics& g, const juce::Path& path, bool textureB, float opacity,
                       juce::Point<float> origin)
{
    const auto textures = MouldTextures::shared();
    const bool fine = g.getInternalContext().getPhysicalPixelScaleFactor() >= 1.5f;
    const auto& tile = fine ? (textureB ? textures->textureB2x : textures->textureA2x)
                            : (textureB ? textures->textureB1x : textures->textureA1x);
    const auto place = fine ? juce::AffineTransform::scale (0.5f).translated (origin)
                            : juce::AffineTransform::translation (origin);
    juce::FillType fill (tile, place);
    fill.setOpacity (opacity);
    juce::Graphics::ScopedSaveState saved (g);
    g.setFillType (fill);
    g.fillPath (path);
}

} // namespace tsr::ui
