#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

/** Writes an image as a PNG file's bytes, the same pixels juce::PNGImageFormat writes (colour
    unpremultiplied, alpha kept when the image has it), but at zlib's fastest level: the render
    tool writes hundreds of pictures, and at the default level compressing them took longer than
    drawing them. Returns false, leaving what was written, when the stream refuses a write. */
bool writePngQuickly (const juce::Image& image, juce::OutputStream& out);

} // namespace tsr::ui
