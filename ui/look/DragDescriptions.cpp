/*
 * Reads pad, sample-slot and slice indices out of drag description text, writes the text for a
 * pad, and starts the drags that carry such text. The three parsers share parseDragId and differ
 * only in prefix and range. startPadDrag makes the text and the card, then hands both to
 * startDragFrom, which finds the container and decides whether a drag may begin.
 */
#include "DragDescriptions.h"

#include "ui/look/FontSet.h"
#include "ui/look/ThemePalette.h"

#include <limits>

namespace tsr::ui
{
namespace
{
constexpr int highestPad = 415;
constexpr int highestSlot = 127;

/** The number after the first colon when the text starts with the prefix, held within
    lowest..highest; -1 for a text of another kind. */
int parseDragId (const juce::var& description, const char* prefix, int lowest, int highest)
{
    const auto text = description.toString();
    if (!text.startsWith (prefix))
        return -1;
    auto p = text.getCharPointer();
    // The prefix passed in must contain a colon, since nothing else ends this search; all three
    // prefixes end in one.
    while (*p != ':')
        ++p;
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Saturates instead of overflowing: a long run of digits is just a very large number.
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin ((juce::int64)std::numeric_limits<int>::max(), value * 10 + (*p - '0'));
    // For a pad, 900 gives 415 and -3 gives 0. Each caller's lowest is 0, so a clamped index
    // cannot be mistaken for the -1 of another kind.
    return (int)juce::jlimit ((juce::int64)lowest, (juce::int64)highest, negative ? -value : value);
}
} // namespace

int parsePadDragId (const juce::var& description)
{
    return parseDragId (description, padDragPrefix, 0, highestPad);
}

juce::String padDragDescription (int pad)
{
    return juce::String (padDragPrefix) + juce::String (pad);
}

int parseSampleDragId (const juce::var& description)
{
    return parseDragId (description, sampleDragPrefix, 0, highestSlot);
}

int parseSliceDragId (const juce::var& description)
{
    return parseDragId (description, sliceDragPrefix, 0, std::numeric_limits<int>::max());
}

juce::Image makePadDragImage (const juce::String& padName)
{
    constexpr float scale = 2.0f;
    const auto& screen = ThemePalette::screen();
    // 300 x 88 pixels hold 150 x 44 units at scale 2. startPadDrag passes the same 2.0 to
    // ScaledImage, so size and both scales must change together.
    juce::Image image (juce::Image::ARGB, 300, 88, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    // The 1.5-unit outline is centred on the card's edge and reaches 0.75 beyond it; the inset of
    // 1 keeps it within the image.
    const auto card = juce::Rectangle<float> (150.0f, 44.0f).reduced (1.0f);
    g.setColour (screen[0].withAlpha (0.94f));
    g.fillRoundedRectangle (card, 2.5f);
    g.setColour (screen[5]);
    g.drawRoundedRectangle (card, 2.5f, 1.5f);

    g.setFont (FontSet::font (2, 12.0f));
    g.drawText ("PAD SOUND", juce::Rectangle<int> (9, 5, 132, 14), juce::Justification::centredLeft, false);
    g.setFont (FontSet::font (1, 13.0f));
    g.setColour (screen[3]);
    g.drawFittedText (padName, {9, 21, 132, 18}, juce::Justification::centredLeft, 1, 0.8f);
    return image;
}

void startPadDrag (juce::Component* source, int pad, const juce::String& padName)
{
    if (source != nullptr)
        startDragFrom (source, padDragDescription (pad), juce::ScaledImage (makePadDragImage (padName), 2.0));
}

void startDragFrom (juce::Component* source, const juce::String& description, const juce::ScaledImage& card)
{
    if (source == nullptr)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (source);
    if (container == nullptr || container->isDragAndDropActive())
        return;
    container->startDragging (description, source, card, false);
}

} // namespace tsr::ui
