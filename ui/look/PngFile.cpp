/*
 * Encodes an image as PNG through libpng into a JUCE stream. writePngQuickly settles the pixel
 * format and owns the row buffer and the libpng structures, encode runs the header, rows and end
 * in order, and the compressed bytes come back through writeBytes. A libpng error jumps back into
 * encode, while a refused write is remembered in Sink; the result is true only if neither
 * happened.
 */
#include "ui/look/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

namespace tsr::ui
{
namespace
{
struct Sink
{
    juce::OutputStream* out = nullptr;
    bool failed = false;
};

void writeBytes (png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<Sink*> (png_get_io_ptr (png));
    // After the first refusal nothing more reaches the stream, though encoding runs on to its end.
    if (!sink->failed && !sink->out->write (data, length))
        sink->failed = true;
}

void flushBytes (png_structp png)
{
    static_cast<Sink*> (png_get_io_ptr (png))->out->flush();
}

/** One row of the image as PNG samples: RGBA unpremultiplied, or RGB. */
void fillRow (const juce::Image::BitmapData& pixels, int y, bool alpha, unsigned char* row)
{
    const auto* source = pixels.getLinePointer (y);
    for (int x = 0; x < pixels.width; ++x, source += pixels.pixelStride)
    {
        if (alpha)
        {
            // Works on a copy, as unpremultiply changes the pixel and the bitmap is opened
            // read-only. Red 64 at alpha 128 becomes about 127.
            auto pixel = *reinterpret_cast<const juce::PixelARGB*> (source);
            pixel.unpremultiply();
            *row++ = pixel.getRed();
            *row++ = pixel.getGreen();
            *row++ = pixel.getBlue();
            *row++ = pixel.getAlpha();
        }
        else
        {
            const auto* pixel = reinterpret_cast<const juce::PixelRGB*> (source);
            *row++ = pixel->getRed();
            *row++ = pixel->getGreen();
            *row++ = pixel->getBlue();
        }
    }
}

/** The libpng part, apart so that nothing with a destructor lives across its setjmp. */
bool encode (png_structp png, png_infop info, const juce::Image::BitmapData& pixels, bool alpha,
             unsigned char* row)
{
    // Returns 0 when first called; a later libpng error lands here again with a non-zero value.
    if (setjmp (png_jmpbuf (png)))
        return false;
    png_set_compression_level (png, Z_BEST_SPEED);
    png_set_IHDR (png, info, static_cast<png_uint_32> (pixels.width), static_cast<png_uint_32> (pixels.height), 8,
                  alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info (png, info);
    for (int y = 0; y < pixels.height; ++y)
    {
        fillRow (pixels, y, alpha, row);
        png_write_row (png, row);
    }
    png_write_end (png, info);
    return true;
}
} // namespace

bool writePngQuickly (const juce::Image& image, juce::OutputStream& out)
{
    if (!image.isValid())
        return false;
    // Single-channel images are written as their colour, as JUCE's own writer sees them.
    const auto source = image.getFormat() == juce::Image::SingleChannel
                            ? image.convertedToFormat (juce::Image::ARGB)
                            : image;
    const bool alpha = source.hasAlphaChannel();
    const juce::Image::BitmapData pixels (source, juce::Image::BitmapData::readOnly);
    // Allocated outside encode, so a jump there skips no destructor and the buffer is freed here.
    std::vector<unsigned char> row (static_cast<size_t> (pixels.width) * (alpha ? 4 : 3));

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    auto* info = png_create_info_struct (png);
    Sink sink { &out };
    png_set_write_fn (png, &sink, writeBytes, flushBytes);
    // A null info skips encode but still reaches the destroy call.
    const bool encoded = info != nullptr && encode (png, info, pixels, alpha, row.data());
    png_destroy_write_struct (&png, info != nullptr ? &info : nullptr);
    return encoded && !sink.failed;
}

} // namespace tsr::ui
