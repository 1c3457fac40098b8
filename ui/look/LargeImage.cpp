/*
 * Gives big pictures a pixel block from the platform layer. makeLargeImage works out the block's
 * size, asks for the memory and hands it to a LargePixelData, which owns it until the last
 * reference to the image goes. Small requests, and large ones whose allocation returns null,
 * become ordinary juce images instead, so the caller needs no second path.
 */
#include "ui/look/LargeImage.h"

#include "platform/PixelMemory.h"

#include <cstring>

namespace tsr::ui
{

namespace
{
/** The pixel layout of juce's own software images, in memory of its own. */
class LargePixelData : public juce::ImagePixelData
{
public:
    // Takes ownership of memory. It must come from allocatePixelMemory and hold the number of
    // bytes given by bytesFor, since the destructor gives it back with that same size.
    LargePixelData (juce::Image::PixelFormat format, int w, int h, void* memory, size_t size)
        : ImagePixelData (format, w, h), pixelStride (strideOf (format)),
          lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3), bytes (size),
          pixels (static_cast<juce::uint8*> (memory))
    {
    }

    ~LargePixelData() override { platform::freePixelMemory (pixels, bytes); }

    static int strideOf (juce::Image::PixelFormat format) noexcept
    {
        return format == juce::Image::RGB ? 3 : format == juce::Image::ARGB ? 4 : 1;
    }

    // Must stay in step with lineStride in the constructor, or rows would run past the block. Rows
    // are padded to a multiple of 4 bytes: 5 RGB pixels take 15 bytes, padded to 16.
    static size_t bytesFor (juce::Image::PixelFormat format, int w, int h) noexcept
    {
        return (size_t)((strideOf (format) * juce::jmax (1, w) + 3) & ~3) * (size_t)juce::jmax (1, h);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t)x * (size_t)pixelStride + (size_t)y * (size_t)lineStride;
        bitmap.data = pixels + offset;
        // Counts from the first requested pixel to the end of the block, not just the requested
        // area.
        bitmap.size = (size_t)height * (size_t)lineStride - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto copy = makeLargeImage (pixelFormat, width, height);
        const juce::Image::BitmapData target (copy, juce::Image::BitmapData::writeOnly);
        std::memcpy (target.data, pixels, (size_t)lineStride * (size_t)height);
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override
    {
        return std::make_unique<juce::SoftwareImageType>();
    }

private:
    const int pixelStride, lineStride;
    const size_t bytes;
    juce::uint8* const pixels;
};
} // namespace

juce::Image makeLargeImage (juce::Image::PixelFormat format, int width, int height)
{
    // Below a few hundred kilobytes the pages are few, and a whole large page for them would
    // be waste.
    constexpr size_t smallest = size_t{256} << 10;
    const auto bytes = LargePixelData::bytesFor (format, width, height);
    // A 256 x 256 ARGB picture needs 262144 bytes and just reaches the limit. Nothing here clears
    // the block, so the cleared start rests on allocatePixelMemory returning zeroed memory.
    if (void* memory = bytes >= smallest ? platform::allocatePixelMemory (bytes) : nullptr)
        return juce::Image (new LargePixelData (format, juce::jmax (1, width), juce::jmax (1, height), memory, bytes));
    return juce::Image (format, width, height, true);
}

} // namespace tsr::ui
