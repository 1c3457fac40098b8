#pragma once

// The opaque pixel layouts the editor paints into: an RGB image of the framework's own (three
// bytes a pixel, rows top down), as the face's picture is; and the Windows window's back buffer,
// on any 32-bit display a device-independent bitmap whose RGB pixels are four bytes apart and
// whose rows run bottom up (a negative line stride), its fourth bytes never written by the
// framework. Tests and benchmarks paint into both, so what reaches a Windows user's window is
// checked on every build. (The Linux window's back buffer is an ARGB image of the framework's own.)

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <vector>

namespace tsr::test
{

/** What the fourth byte of each pixel of a Windows-layout image starts as: a painter that writes
    it shows as a difference from the framework's result. */
constexpr juce::uint8 windowPadByte = 0xa5;

/** An RGB image laid out as the Windows window's back buffer is, in memory of its own. */
class WindowsWindowPixels : public juce::ImagePixelData
{
public:
    WindowsWindowPixels (int w, int h)
        : ImagePixelData (juce::Image::RGB, w, h), lineStride (-((w * 4 + 3) & ~3)),
          memory ((size_t)-lineStride * (size_t)h, 0)
    {
        for (size_t i = 3; i < memory.size(); i += 4)
            memory[i] = windowPadByte;
        // The first row is the last in memory, as in a bottom-up bitmap.
        top = memory.data() + (size_t)-lineStride * (size_t)(h - 1);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (std::ptrdiff_t)x * 4 + (std::ptrdiff_t)y * lineStride;
        bitmap.data = top + offset;
        // The bytes from the pixel to the end of its memory, going down the rows.
        bitmap.size = (size_t)((std::ptrdiff_t)(memory.data() + memory.size() - (top + offset)));
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = 4;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new WindowsWindowPixels (width, height);
        copy->memory = memory;
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override
    {
        return std::make_unique<juce::SoftwareImageType>();
    }

private:
    int lineStride;
    std::vector<juce::uint8> memory;
    juce::uint8* top = nullptr;
};

/** A new image in the Windows window's layout, black, its fourth bytes the pad byte. */
inline juce::Image windowsWindowImage (int width, int height)
{
    return juce::Image (new WindowsWindowPixels (juce::jmax (1, width), juce::jmax (1, height)));
}

/** The opaque layouts the editor paints into. */
enum class PixelLayout
{
    rgbImage,
    windowsWindow
};

inline const char* nameOf (PixelLayout layout)
{
    return layout == PixelLayout::rgbImage ? "RGB image" : "Windows window";
}

/** A new opaque image of the size in the layout; black unless the pixels are copied in. */
inline juce::Image imageIn (PixelLayout layout, int width, int height)
{
    return layout == PixelLayout::windowsWindow ? windowsWindowImage (width, height)
                                           : juce::Image (juce::Image::RGB, width, height, true);
}

/** A copy of an RGB image in the layout, pixel for pixel. */
inline juce::Image copyIn (PixelLayout layout, const juce::Image& source)
{
    auto copy = imageIn (layout, source.getWidth(), source.getHeight());
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < source.getHeight(); ++y)
        for (int x = 0; x < source.getWidth(); ++x)
            std::memcpy (to.getPixelPointer (x, y), from.getPixelPointer (x, y), 3);
    return copy;
}

constexpr PixelLayout pixelLayouts[] = {PixelLayout::rgbImage, PixelLayout::windowsWindow};

} // namespace tsr::test
