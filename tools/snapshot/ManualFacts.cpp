#include "ManualFacts.h"

#include "engine/SamplerEngine.h"
#include "engine/sample/SampleFileDecoder.h"
#include "ui/editor/ChassisText.h"
#include "ui/editor/KeyLegends.h"
#include "update/UpdateCheck.h"
#include "update/overlays/AboutTexts.h"

namespace tsr::snapshot
{
namespace
{
juce::var legendObject (const ui::KeyLegend& legend)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", juce::String (legend.name));
    object->setProperty ("tip", juce::String (legend.tip));
    return object;
}

/** The formats the sample loader reads, as it registers them: each one's name as a musician
    knows it ("Ogg-Vorbis file" reads Ogg Vorbis) and its file extensions. */
juce::Array<juce::var> sampleFormats()
{
    juce::AudioFormatManager manager;
    registerSampleFormats (manager);
    juce::Array<juce::var> formats;
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
    {
        const auto* format = manager.getKnownFormat (i);
        juce::Array<juce::var> extensions;
        for (const auto& extension : format->getFileExtensions())
            extensions.add (extension.toLowerCase());
        auto* object = new juce::DynamicObject();
        object->setProperty (
            "name",
            format->getFormatName().upToLastOccurrenceOf (" file", false, true).replaceCharacter ('-', ' '));
        object->setProperty ("extensions", extensions);
        formats.add (object);
    }
    return formats;
}
} // namespace

juce::String manualFacts()
{
    juce::Array<juce::var> pages;
    for (size_t i = 0; i < ui::pageKeyLegends.size(); ++i)
    {
        auto page = legendObject (ui::pageKeyLegends[i]);
        page.getDynamicObject()->setProperty ("number", (int)i + 1);
        page.getDynamicObject()->setProperty ("title", ui::pageTitle ((int)i));
        pages.add (page);
    }

    juce::Array<juce::var> softKeys;
    for (const auto key : ui::softKeyStack)
        softKeys.add (legendObject (ui::softKeyLegends[(size_t)key]));

    // The table counts rows from the bottom, as the pads do; a reader sees the top row first.
    juce::Array<juce::var> keyBlock;
    for (auto row = ui::keyBlockRows.rbegin(); row != ui::keyBlockRows.rend(); ++row)
        keyBlock.add (juce::String (*row));

    // NOTE VARIATION's reach at its right end, as the engine applies it.
    auto* variation = new juce::DynamicObject();
    variation->setProperty ("semitones", juce::roundToInt (SamplerEngine::variationSemitones));
    variation->setProperty ("attack", juce::roundToInt (std::exp2 (SamplerEngine::variationAttackOctaves)));
    variation->setProperty ("decay", juce::roundToInt (std::exp2 (SamplerEngine::variationDecayOctaves)));
    variation->setProperty ("octaves", juce::roundToInt (SamplerEngine::variationFilterOctaves));

    auto* facts = new juce::DynamicObject();
    facts->setProperty ("version", juce::String (runningVersion));
    facts->setProperty ("support", ui::AboutTexts::supportAddress());
    facts->setProperty ("pages", pages);
    facts->setProperty ("softKeys", softKeys);
    facts->setProperty ("keyBlock", keyBlock);
    facts->setProperty ("formats", sampleFormats());
    facts->setProperty ("noteVariation", juce::var (variation));
    return juce::JSON::toString (juce::var (facts));
}

} // namespace tsr::snapshot
