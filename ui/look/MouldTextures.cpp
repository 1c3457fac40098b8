#include "ui/look/MouldTextures.h"

#include "ui/look/TextureNoise.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace tsr::ui
{

namespace
{
/** One octave of the tile's periodic value noise over the whole tile, sampled at
    x = px x cellsAcross / n (and the same along y): the lattice of period cells is worked out once and
    every sample point's cell and smoothed weight once per column, so each height costs three
    interpolations. The sums and products are those of valueNoise, so the values are too. */
class PeriodicOctave
{
public:
    PeriodicOctave (int n, int cellsAcross, std::uint32_t seed, int period)
        : lattice ((size_t)period * (size_t)period), cell ((size_t)n), weight ((size_t)n), next ((size_t)n),
          period (period)
    {
        for (int j = 0; j < period; ++j)
            for (int i = 0; i < period; ++i)
                lattice[(size_t)(j * period + i)] = latticeNoise (i, j, seed);
        for (int p = 0; p < n; ++p)
        {
            const float v = (float)p * (float)cellsAcross / (float)n;
            const float v0 = std::floor (v);
            const float f = v - v0;
            weight[(size_t)p] = (3.0f - 2.0f * f) * f * f;
            const auto c = (int)v0 % period;
            cell[(size_t)p] = c;
            next[(size_t)p] = (c + 1) % period;
        }
    }

    float at (int px, int py) const noexcept
    {
        const auto* top = &lattice[(size_t)(cell[(size_t)py] * period)];
        const auto* bottom = &lattice[(size_t)(next[(size_t)py] * period)];
        const auto i0 = (size_t)cell[(size_t)px], i1 = (size_t)next[(size_t)px];
        const float sx = weight[(size_t)px];
        const float upper = top[i0] + (top[i1] - top[i0]) * sx;
        const float lower = bottom[i0] + (bottom[i1] - bottom[i0]) * sx;
        return upper + (lower - upper) * weight[(size_t)py];
    }

private:
    std::vector<float> lattice;
    std::vector<int> cell;
    std::vector<float> weight;
    std::vector<int> next;
    int period;
};
} // namespace

juce::Image makeMouldTile (int size, float cell, float amount, std::uint32_t seed)
{
    const int n = juce::jmax (1, size);
    const int m = juce::jmax (2, juce::roundToInt ((float)n / cell));
    const PeriodicOctave fine (n, 2 * m, seed ^ 0x5bd1e995u, 2 * m);
    const PeriodicOctave coarse (n, m, seed, m);
    std::vector<float> heights ((size_t)n * (size_t)n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            heights[(size_t)(y * n + x)] = 0.35f * fine.at (x, y) + 0.65f * coarse.at (x, y);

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

juce::Image MouldTextures::sharedImage (const juce::String& key, const std::function<juce::Image()>& make)
{
    {
        const std::lock_guard<std::mutex> held (imagesLock);
        if (const auto found = images.find (key); found != images.end())
            return found->second;
    }

    // Made outside the lock: the pictures take milliseconds. Two askers at once may both make
    // one; they are alike, and the first one kept is the one handed out from then on.
    auto made = make();
    const std::lock_guard<std::mutex> held (imagesLock);
    for (auto i = images.begin(); i != images.end();)
        i = i->second.getReferenceCount() <= 1 ? images.erase (i) : std::next (i);
    return images.emplace (key, std::move (made)).first->second;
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
