/*
 * Lays out the skin's keys and job strips on two plain components and wraps each as a named
 * snapshot subject. A sheet creates its keys in its constructor, so a subject costs nothing until
 * its factory is called. The sheets then paint only the background, the captions or the strips,
 * and the keys draw themselves over that as child components. Palette colours are looked up while
 * painting, not stored at construction.
 */
#include "snapshot/KeyGallery.h"

#include "ui/look/DragOutKey.h"
#include "ui/look/HardwareButton.h"
#include "ui/look/JobStrip.h"
#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

namespace tsr::snapshot
{
namespace
{
using ui::HardwareButton;
using ui::ThemePalette;

void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    ui::drawPrintedText (g, text, area, juce::Justification::centredLeft, 11.0f, ThemePalette::get()[7]);
}

/** A key held in a pose the pointer would give it: under the pointer, or pressed. */
class PosedKey : public HardwareButton
{
public:
    PosedKey (const juce::String& name, int style, int legendPlace, bool overIt, bool pressed)
        : HardwareButton (name, style, legendPlace), highlighted (overIt), down (pressed)
    {
    }

protected:
    // The two flags handed in follow the real pointer, which is absent from a picture, so they are
    // dropped and the pose fixed at construction is passed on. The key therefore looks the same at
    // every repaint.
    void paintButton (juce::Graphics& g, bool, bool) override
    {
        HardwareButton::paintButton (g, highlighted, down);
    }

private:
    bool highlighted, down;
};

class KeySheet : public juce::Component
{
public:
    // The children are placed by absolute numbers, so the size has to grow with them: the
    // rightmost key ends at 904 + 84 = 988 and the lowest at 736 + 80 + 58 = 874.
    static constexpr int width = 1000, height = 940;

    KeySheet()
    {
        // The index of a name is also the style number given to the key, so this order has to
        // follow the numbering of HardwareButton's styles or the row captions will be wrong.
        static const char* const styleNames[] = {"CREAM", "BLUE", "ORANGE", "RED", "GREY", "DARK"};
        static const char* const stateNames[] = {"UP",      "OVER",   "DOWN",    "TOGGLED",
                                                 "LED OFF", "LED ON", "DISABLED"};
        const juce::Colour leds[] = {juce::Colour (0xff3ddc5a), juce::Colour (0xffffb020),
                                     juce::Colour (0xffff3b30)};
        for (int style = 0; style < 6; ++style)
        {
            // Each style takes 116 pixels: state keys at top, glyph keys 48 lower, the tallest of
            // them ending at top + 102. The last style starts at 610 and so ends at 712, clear of
            // the legends at 736.
            const int top = 30 + style * 116;
            captions.push_back ({styleNames[style], {16.0f, (float)top, 100.0f, 40.0f}});
            for (int state = 0; state < 7; ++state)
            {
                // Only states 1 and 2 need a held pose; the later states are real button
                // properties, set on the key below.
                auto* key = add (
                    new PosedKey (stateNames[state], style, HardwareButton::onCap, state == 1, state == 2),
                    {110 + state * 124, top, 116, 40});
                if (state == 3)
                    key->setToggleState (true, juce::dontSendNotification);
                // Both LED states get a lamp and differ only in what the callback answers. The
                // answer is captured by value because the callback outlives this loop. The colour
                // cycles with the style, so styles 0 and 3 share the first one.
                if (state == 4 || state == 5)
                    key->setLed (leds[style % 3], [lit = state == 5] { return lit; });
                if (state == 6)
                    key->setEnabled (false);
            }
            // Every glyph alone, then glyphs beside text and a small key with its LED in the corner.
            for (int glyph = 0; glyph < 10; ++glyph)
            {
                // Only glyph 0 carries text, its own number; the other nine keys have an empty
                // name, so the glyph stands alone on the cap. The last one ends at 110 + 9 * 48 +
                // 44 = 586, just short of the text keys at 600.
                auto* key =
                    add (new PosedKey (glyph == 0 ? "0" : "", style, HardwareButton::onCap, false, false),
                         {110 + glyph * 48, top + 48, 44, 36});
                key->glyph = glyph;
            }
            auto* play = add (new PosedKey ("PLAY WITH FX", style, HardwareButton::onCap, false, false),
                              {600, top + 48, 130, 36});
            play->glyph = HardwareButton::play;
            auto* rec = add (new PosedKey ("REC", style, HardwareButton::onCap, false, false),
                             {738, top + 48, 90, 36});
            rec->glyph = HardwareButton::record;
            rec->setLed (leds[2], [] { return true; });
            auto* small = add (new PosedKey ("OCT", style, HardwareButton::onCap, false, false),
                               {836, top + 48, 60, 36});
            small->setLed (leds[0], [] { return true; });
            add (new PosedKey ("TWO\nLINES", style, HardwareButton::onCap, false, false),
                 {904, top + 48, 84, 54});
        }

        // Legends on the chassis, below and above, with and without LEDs, and a drag-out key.
        const int legendTop = 736;
        captions.push_back ({"LEGENDS", {16.0f, (float)legendTop, 100.0f, 40.0f}});
        static const char* const legendNames[] = {"PAD",          "FX",        "NOTE REPEAT",
                                                  "MAX VELOCITY", "TAP TEMPO", "CLICK"};
        for (int i = 0; i < 6; ++i)
        {
            // The first three legends go below their keys and the last three above.
            const int place = i < 3 ? HardwareButton::below : HardwareButton::above;
            auto* key =
                add (new PosedKey (legendNames[i], i % 2 == 0 ? HardwareButton::grey : HardwareButton::cream,
                                   place, false, false),
                     {110 + i * 124, legendTop, 116, 62});
            key->legendHeight = i < 2 ? 12.0f : 11.5f;
            // The first two keys show a number on the cap as well as their legend, "1" on PAD and
            // "2" on FX.
            if (i < 2)
                key->setCapText (juce::String (i + 1));
            // Key 4 is the one left without an LED. Of the others, 0 and 2 are lit and 1, 3 and 5
            // are dark.
            if (i != 4)
                key->setLed (leds[i % 3], [lit = i % 2 == 0] { return lit; });
            if (i == 5)
                key->glyph = HardwareButton::metronome;
        }
        // This key is not a PosedKey, so it cannot go through add() and repeats its steps here:
        // ownership, visibility, bounds.
        auto* drag = new ui::DragOutKey ("DRAG MIDI");
        keys.add (drag);
        addAndMakeVisible (drag);
        drag->setBounds (110, legendTop + 80, 150, 40);
        captions.push_back ({"DRAG-OUT", {16.0f, (float)legendTop + 80.0f, 100.0f, 40.0f}});
        auto* disabledLegend =
            add (new PosedKey ("DISABLED", HardwareButton::dark, HardwareButton::below, false, false),
                 {300, legendTop + 80, 116, 58});
        disabledLegend->setLed (leds[0], [] { return false; });
        disabledLegend->setEnabled (false);
    }

    void paint (juce::Graphics& g) override
    {
        const auto& palette = ThemePalette::get();
        g.setGradientFill (
            juce::ColourGradient (palette[0], 0.0f, 0.0f, palette[1], 0.0f, (float)getHeight(), false));
        g.fillAll();
        caption (g, "EVERY CAP STYLE IN EVERY STATE; GLYPHS 0-9; GLYPH AND TEXT; CAP LEDS; TWO LINES",
                 {16.0f, 6.0f, 900.0f, 18.0f});
        for (const auto& [text, area] : captions)
            caption (g, text, area);
    }

private:
    // Takes ownership of the key through the array, since a JUCE parent does not delete its
    // children, and hands the pointer back so the caller can set glyph, LED or state.
    PosedKey* add (PosedKey* key, juce::Rectangle<int> bounds)
    {
        keys.add (key);
        addAndMakeVisible (key);
        key->setBounds (bounds);
        return key;
    }

    juce::OwnedArray<HardwareButton> keys;
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> captions;
};

/** Job strips over a screen: as they run, a job past its end and a name too long for the strip. */
class JobStripSheet : public juce::Component
{
public:
    static constexpr int width = 680, height = 250;

    JobStripSheet()
    {
        for (size_t i = 0; i < std::size (jobs); ++i)
        {
            auto* key =
                cancelKeys.add (new HardwareButton ("CANCEL", HardwareButton::grey, HardwareButton::onCap));
            addAndMakeVisible (key);
            // The key's place is computed for a strip of 600 by 34 at the origin and then moved to
            // the strip's corner. Those two numbers have to stay equal to the size in
            // stripBounds(), or the key drifts off its strip.
            key->setBounds (ui::JobStrip::cancelKeyBounds (600, 34) + stripBounds (i).getPosition().toInt());
        }
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (ThemePalette::screen()[0]);
        for (size_t i = 0; i < std::size (jobs); ++i)
            ui::JobStrip::paintStrip (g, stripBounds (i), jobs[i].name, jobs[i].progress);
    }

private:
    struct Job
    {
        const char* name;
        float progress;
    };
    // The constructor and paint() both walk this table by index, so a new row gets its strip and
    // its key together; the sheet's height must then grow by 54.
    static constexpr Job jobs[] = {{"Resampling A01", 0.0f},
                                   {"Exporting B03", 0.62f},
                                   {"Collecting samples", 1.3f},
                                   {"Collecting samples into a folder with a very long name indeed", 0.3f}};

    // Strip 2, for example, starts at 24 + 2 * 54 = 132. The positions are whole numbers, so the
    // conversion to int for the cancel keys loses nothing.
    static juce::Rectangle<float> stripBounds (size_t i)
    {
        return {40.0f, 24.0f + (float)i * 54.0f, 600.0f, 34.0f};
    }

    juce::OwnedArray<HardwareButton> cancelKeys;
};

// Takes the picture's size from the sheet's own constants, so a sheet used here must declare width
// and height and be default constructible.
template <typename Sheet>
SnapshotSubject subject (const char* name)
{
    return {name, Sheet::width, Sheet::height, [] { return std::make_unique<Sheet>(); }};
}
} // namespace

std::vector<SnapshotSubject> keyGallery()
{
    return {subject<KeySheet> ("keys"), subject<JobStripSheet> ("jobstrip")};
}

} // namespace tsr::snapshot
