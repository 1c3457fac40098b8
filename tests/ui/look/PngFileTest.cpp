// The render tool's quick PNG writer: its files decode to the very pixels JUCE's own writer's
// files decode to, for images with and without alpha, and a stream that refuses a write is a
// failure, not a file reported as written.
#include "ui/look/PngFile.h"

#include <gtest/gtest.h>

namespace png_file_test
{
using tsr::ui::writePngQuickly;

juce::Image scene (juce::Image::PixelFormat format)
{
    juce::Image image (format, 67, 41, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040u), 0.0f, 0.0f, juce::Colour (0x30e0d0c0u),
                                             67.0f, 41.0f, false));
    g.fillEllipse (2.5f, 1.5f, 60.0f, 37.0f);
    g.setColour (juce::Colour (0x9911ee77u));
    g.drawLine (0.0f, 40.0f, 66.0f, 0.0f, 3.5f);
    return image;
}

juce::Image decode (const juce::MemoryOutputStream& bytes)
{
    juce::MemoryInputStream in (bytes.getData(), bytes.getDataSize(), false);
    return juce::PNGImageFormat().decodeImage (in);
}

TEST (PngFileTest, DecodesToTheSamePixelsAsJucesOwnWriter)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        SCOPED_TRACE (format == juce::Image::ARGB ? "ARGB" : "RGB");
        const auto image = scene (format);
        juce::MemoryOutputStream quick, reference;
        ASSERT_TRUE (writePngQuickly (image, quick));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, reference));
        const auto ours = decode (quick), theirs = decode (reference);
        ASSERT_TRUE (ours.isValid());
        ASSERT_EQ (ours.getBounds(), image.getBounds());
        EXPECT_EQ (ours.hasAlphaChannel(), image.hasAlphaChannel());
        int differing = 0, translucent = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                differing += ours.getPixelAt (x, y) != theirs.getPixelAt (x, y) ? 1 : 0;
                translucent += ours.getPixelAt (x, y).getAlpha() % 255 != 0 ? 1 : 0;
            }
        EXPECT_EQ (differing, 0);
        // The scene has translucent pixels only where there is alpha to keep them.
        EXPECT_EQ (translucent > 0, format == juce::Image::ARGB);
    }
}

/** Takes the first `room` bytes and refuses every write after them. */
struct ShortStream : juce::OutputStream
{
    explicit ShortStream (size_t roomForBytes) : room (roomForBytes) {}
    bool write (const void*, size_t bytes) override
    {
        if (bytes > room)
            return false;
        room -= bytes;
        written += bytes;
        return true;
    }
    void flush() override {}
    juce::int64 getPosition() override { return (juce::int64)written; }
    bool setPosition (juce::int64) override { return false; }
    size_t room, written = 0;
};

TEST (PngFileTest, ARefusedWriteIsAFailure)
{
    const auto image = scene (juce::Image::ARGB);
    for (const size_t room : { size_t { 0 }, size_t { 20 }, size_t { 200 } })
    {
        ShortStream stream (room);
        EXPECT_FALSE (writePngQuickly (image, stream)) << room;
    }
    juce::MemoryOutputStream nothing;
    EXPECT_FALSE (writePngQuickly (juce::Image(), nothing));
}

} // namespace png_file_test
