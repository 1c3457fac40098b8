/*
 * Draws sample sheets of the look's building blocks: the typefaces, the single painters, a moulded
 * chassis with a screen, and the stepper and readout faces. The sheets draw straight from paint()
 * with fixed coordinates, so the sizes listed in lookGallery() have to fit what they draw. They
 * read ThemePalette at each paint and thus follow the theme in force then. Only the relief sheet
 * keeps anything between paints, its two caches and a grain child, and it takes its mouldings from
 * galleryRelief().
 */
#include "snapshot/LookGallery.h"

#include "ui/look/FontSet.h"
#include "ui/look/GrainOverlay.h"
#include "ui/look/MouldTextures.h"
#include "ui/look/Painters.h"
#include "ui/look/PanelCache.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ScreenGlass.h"
#include "ui/look/ThemePalette.h"
#include "ui/look/WearPainters.h"

namespace tsr::snapshot
{

namespace
{

using ui::FontSet;
using ui::ThemePalette;

// The gradient runs from the top to the bottom of r itself, so an area of any height shows the
// full range between the two colours.
void fillBody (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& palette = ThemePalette::get();
    g.setGradientFill (
        juce::ColourGradient (palette[0], 0.0f, r.getY(), palette[1], 0.0f, r.getBottom(), false));
    g.fillRect (r);
}

// The box is 400 wide whatever the text, so boxes on one line can overlap, as those at 420 and 660
// do. Left alignment keeps the texts apart as long as each is shorter than the gap.
void caption (juce::Graphics& g, const juce::String& text, float x, float y)
{
    ui::drawPrintedText (g, text, {x, y, 400.0f, 16.0f}, juce::Justification::centredLeft, 11.0f,
                         ThemePalette::get()[7]);
}

class Specimen : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        const auto& palette = ThemePalette::get();
        g.fillAll (palette[10]);
        // The two strings together hold every printable ASCII character, from the space to the
        // backtick here and from "a" to the tilde in the next, so a glyph absent from a face shows
        // up.
        const juce::String ascii1 = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`";
        const juce::String ascii2 =
            "abcdefghijklmnopqrstuvwxyz{|}~  The quick brown fox jumps over the lazy dog.";
        float y = 12.0f;
        for (int n = 0; n < FontSet::size; ++n)
        {
            // A slot may have no typeface; it is then labelled as the default font and its sample
            // lines are still drawn.
            const auto face = FontSet::get().typeface (n);
            const auto name = face != nullptr ? (face->getName() + " " + face->getStyle()).trim()
                                              : juce::String ("(default font)");
            g.setColour (palette[8]);
            // The label uses font 3 for every row, so it stays comparable while the sample lines
            // below use the font being shown.
            g.setFont (FontSet::font (3, 12.0f));
            g.drawText (juce::String (n) + "  " + name, juce::Rectangle<float> (16.0f, y, 900.0f, 16.0f),
                        juce::Justification::centredLeft, false);
            g.setColour (palette[9]);
            g.setFont (FontSet::font (n, 22.0f));
            g.drawText (ascii1, juce::Rectangle<float> (16.0f, y + 16.0f, 1170.0f, 26.0f),
                        juce::Justification::centredLeft, false);
            g.drawText (ascii2, juce::Rectangle<float> (16.0f, y + 42.0f, 1170.0f, 26.0f),
                        juce::Justification::centredLeft, false);
            // One row is a 16 pixel label and two lines of 26, which makes 68, plus a gap of 8.
            // The height of the "specimen" subject repeats this 76 and the starting 12, so the
            // three places change together.
            y += 76.0f;
        }
    }
};

class PainterSheet : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        const auto& palette = ThemePalette::get();
        fillBody (g, getLocalBounds().toFloat());

        caption (g, "KEY WELLS AND SHADOWS", 20, 10);
        const juce::Colour caps[] = {palette[26], palette[28], palette[30], palette[32], palette[34]};
        for (int i = 0; i < 5; ++i)
        {
            const juce::Rectangle<float> key (20.0f + (float)i * 76.0f, 36.0f, 60.0f, 34.0f);
            // The order matters: the well and the shadow go down first, and the cap then covers
            // their middle so that they show only around it. Texture and text come last, on top of
            // the cap.
            ui::drawKeyWell (g, key, 3.0f);
            ui::drawSoftShadow (g, key, 3.0f, 2.0f, 1.0f);
            g.setColour (caps[i]);
            g.fillRoundedRectangle (key, 3.0f);
            juce::Path face;
            face.addRoundedRectangle (key, 3.0f);
            ui::drawMouldTexture (g, face, i % 2 == 1, 0.5f, key.getTopLeft());
            ui::drawPrintedText (g, i == 0 ? "INK" : "CAP", key, juce::Justification::centred, 11.0f,
                                 i == 0 ? palette[9] : palette[6]);
        }

        caption (g, "LEDS LIT AND DARK", 420, 10);
        const int leds[] = {36, 37, 38, 39, 22, 23};
        for (int i = 0; i < 6; ++i)
        {
            // Each colour is drawn lit with its dark state 24 pixels below, so the two can be
            // compared in one column.
            ui::drawLed (g, {424.0f + (float)i * 34.0f, 38.0f, 9.0f, 9.0f}, palette[leds[i]], true);
            ui::drawLed (g, {424.0f + (float)i * 34.0f, 62.0f, 9.0f, 9.0f}, palette[leds[i]], false);
        }

        caption (g, "SCREWS", 660, 10);
        // The number handed to the painter runs from 1, while the position counts from 0, so the
        // six screws sit at x 650 to 780.
        for (int i = 1; i <= 6; ++i)
            ui::drawScrew (g, {650.0f + (float)(i - 1) * 26.0f, 52.0f}, 8.0f, i);

        caption (g, "INSET FIELDS: SHALLOW, DEEP", 20, 96);
        ui::drawInsetField (g, {20.0f, 122.0f, 170.0f, 40.0f}, 3.0f, palette[0], false);
        ui::drawInsetField (g, {210.0f, 122.0f, 170.0f, 40.0f}, 3.0f, palette[0], true);
        // The third field repeats the shallow one with the screen palette's background instead of
        // the body's.
        ui::drawInsetField (g, {400.0f, 122.0f, 170.0f, 40.0f}, 3.0f, ThemePalette::screen()[0], false);

        caption (g, "ARROWS 0-3", 600, 96);
        for (int d = 0; d < 4; ++d)
            ui::drawArrowGlyph (g, {600.0f + (float)d * 34.0f, 126.0f, 20.0f, 20.0f}, d, palette[6]);

        caption (g, "CHAMFERS 0, 6, 14, 40 AND -3", 20, 182);
        // The last two values are there as edge cases: 40 is more than half the 70 pixel height of
        // the box, and -3 is negative.
        const float chamfers[] = {0.0f, 6.0f, 14.0f, 40.0f, -3.0f};
        for (int i = 0; i < 5; ++i)
        {
            const juce::Rectangle<float> r (20.0f + (float)i * 150.0f, 208.0f, 130.0f, 70.0f);
            g.setGradientFill (
                juce::ColourGradient (palette[11], 0.0f, r.getY(), palette[12], 0.0f, r.getBottom(), false));
            g.fillPath (ui::chamferedRectPath (r, chamfers[i]));
            g.setColour (palette[5].withAlpha (0.5f));
            g.strokePath (ui::chamferedRectPath (r, chamfers[i]), juce::PathStrokeType (1.0f));
        }

        caption (g, "PRINTED TEXT: CREAM (SHADOW), INK (NONE)", 20, 296);
        // The ink text is printed on a light-cap colour strip, the same palette entry as the first
        // key above, while the cream text stands directly on the body.
        g.setColour (palette[26]);
        g.fillRect (juce::Rectangle<float> (400.0f, 320.0f, 360.0f, 30.0f));
        ui::drawPrintedText (g, "PLAY WITH FX", {20.0f, 320.0f, 360.0f, 30.0f}, juce::Justification::centred,
                             16.0f, palette[6]);
        ui::drawPrintedText (g, "PLAY WITH FX", {400.0f, 320.0f, 360.0f, 30.0f}, juce::Justification::centred,
                             16.0f, palette[9]);

        caption (g, "MOULD TEXTURES A AND B, SCRATCHES AND CHIPS", 20, 366);
        for (int i = 0; i < 2; ++i)
        {
            const juce::Rectangle<float> r (20.0f + (float)i * 200.0f, 392.0f, 180.0f, 100.0f);
            g.setColour (palette[34]);
            g.fillRect (r);
            juce::Path p;
            p.addRectangle (r);
            ui::drawMouldTexture (g, p, i == 1, 1.0f, r.getTopLeft());
        }
        // The numbers start from a fixed value instead of a changing seed. The scratches and the
        // chips use the same generator in turn, so altering the number of scratches also moves the
        // chips.
        ui::TextureRandom random{99};
        const juce::Rectangle<float> worn (440.0f, 392.0f, 320.0f, 100.0f);
        g.setGradientFill (juce::ColourGradient (palette[11], 0.0f, worn.getY(), palette[12], 0.0f,
                                                 worn.getBottom(), false));
        g.fillPath (ui::chamferedRectPath (worn, 8.0f));
        // The offsets keep the starting points inside the worn plate when next() gives 0 to 1: a
        // value of 0.5 for both puts one at x 440 + 10 + 140 = 590 and y 392 + 10 + 40 = 442.
        for (int i = 0; i < 40; ++i)
            ui::drawScratch (
                g, random,
                {worn.getX() + 10.0f + random.next() * 280.0f, worn.getY() + 10.0f + random.next() * 80.0f},
                random.next() * 3.0f, 4.0f + 30.0f * random.next(), 0.6f, true);
        ui::scatterEdgeChips (g, random, worn, 40, 1.2f, juce::Colour (0x9a9da0u).withAlpha (0.75f), 2.8f);
    }
};

class ReliefSheet : public juce::Component
{
public:
    ReliefSheet()
    {
        // JUCE paints children after their parent's paint(), so the grain lies over the whole
        // finished sheet, glass included.
        addAndMakeVisible (grain);
        grain.setOpacity (0.5f);
    }

    void resized() override { grain.setBounds (getLocalBounds()); }

    void paint (juce::Graphics& g) override
    {
        cache.draw (g, getLocalBounds(), galleryRelief(), false);
        // This rectangle sits inside the screenWindow feature of galleryRelief(), 20 pixels in at
        // the sides and 16 at top and bottom. Moving the feature means moving this too.
        const juce::Rectangle<float> screen (40.0f, 86.0f, 820.0f, 400.0f);
        g.setColour (ThemePalette::screen()[0]);
        g.fillRoundedRectangle (screen, 4.0f);
        const auto& s = ThemePalette::screen();
        g.setColour (s[1]);
        g.fillRect (screen.reduced (12.0f).removeFromBottom (60.0f));
        g.setColour (s[5]);
        g.setFont (FontSet::font (4, 26.0f));
        g.drawText ("A01  KICK 808", screen.reduced (24.0f).removeFromTop (40.0f),
                    juce::Justification::centredLeft, false);
        g.setColour (s[6]);
        g.setFont (FontSet::font (3, 16.0f));
        g.drawText ("120.00 BPM   C MINOR",
                    screen.reduced (24.0f).withTrimmedTop (44.0f).removeFromTop (24.0f),
                    juce::Justification::centredLeft, false);
        juce::Path wave;
        // A decaying sine swings around y 296, 10 below the screen's centre. Its reach falls from
        // 60 pixels to about 3 at x 760, since exp(-3.04) is near 0.048. The trace spans 760 of
        // the screen's 820 pixels, leaving 30 free on each side.
        for (int x = 0; x <= 760; x += 2)
        {
            const float y = screen.getCentreY() + 10.0f +
                            60.0f * std::sin ((float)x * 0.05f) * std::exp (-(float)x * 0.004f);
            if (x == 0)
                wave.startNewSubPath (screen.getX() + 30.0f + (float)x, y);
            else
                wave.lineTo (screen.getX() + 30.0f + (float)x, y);
        }
        g.setColour (s[5]);
        g.strokePath (wave, juce::PathStrokeType (1.5f));
        // The glass comes after the text and the wave because it has to lie over the screen's
        // contents.
        ui::drawScreenGlass (g, screen, glass);
    }

private:
    ui::PanelCache cache;
    ui::GlassCache glass;
    ui::GrainOverlay grain;
};

class FaceSheet : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        fillBody (g, getLocalBounds().toFloat());
        ui::drawSectionTitle (g, {12.0f, 8.0f, 500.0f, 220.0f}, "SWITCHES AND STEPPERS");
        struct Face
        {
            const char* text;
            bool isSwitch, on, enabled, learn;
        };
        // The entries cover a switch on, off, disabled and learning, then a plain stepper with a
        // short and with an overlong text.
        constexpr Face faces[] = {
            {"LOOP ON", true, true, true, false},    {"LOOP OFF", true, false, true, false},
            {"DISABLED", true, true, false, false},  {"LEARNING", true, true, true, true},
            {"ONE SHOT", false, false, true, false}, {"A VERY LONG CHOICE NAME", false, false, true, false}};
        for (int i = 0; i < 6; ++i)
        {
            // The faces fill two columns row by row. The integer division happens before the cast,
            // which gives the row: face 3 lands in column 1, row 1, at x 268 and y 76.
            const juce::Rectangle<float> box (28.0f + (float)(i % 2) * 240.0f, 36.0f + (float)(i / 2) * 40.0f,
                                              220.0f, 26.0f);
            ui::drawStepperFace (g, box, faces[i].text, faces[i].isSwitch, faces[i].on, faces[i].enabled,
                                 faces[i].learn);
        }
        // The same stepper at 20 pixels high instead of 26, to show how the face takes a smaller
        // box.
        ui::drawStepperFace (g, {28.0f, 160.0f, 120.0f, 20.0f}, "20 PX", false, false, true, false);

        ui::drawSectionTitle (g, {528.0f, 8.0f, 360.0f, 220.0f}, "READOUTS");
        ui::drawScreenReadout (g, {544.0f, 36.0f, 150.0f, 26.0f}, "120.00", true);
        ui::drawScreenReadout (g, {714.0f, 36.0f, 150.0f, 26.0f}, "--.--", false);
        ui::drawScreenReadout (g, {544.0f, 76.0f, 320.0f, 28.0f}, "0001:01:000 / 0004:01:000", true);

        ui::drawSectionTitle (g, {12.0f, 244.0f, 876.0f, 80.0f}, {});
        caption (g, "A SECTION WITHOUT A TITLE IS A CLOSED FRAME", 28, 274);
    }
};

// Gives a subject its factory; each call builds a new sheet, so no caches are shared between
// pictures.
template <typename Sheet>
std::function<std::unique_ptr<juce::Component>()> maker()
{
    return [] { return std::make_unique<Sheet>(); };
}

} // namespace

// The features are in absolute pixels of a 1400 by 900 chassis, which is why the "relief" subject
// has exactly that size.
std::vector<ui::MouldFeature> galleryRelief()
{
    using F = ui::MouldFeature;
    std::vector<F> features = {
        {{0, 58, 1400, 1}, F::engravedGroove, 0},  {{20, 70, 860, 432}, F::screenWindow, 10},
        {{20, 520, 860, 360}, F::recessedWell, 8}, {{900, 300, 480, 580}, F::raisedCard, 14},
        {{900, 76, 480, 200}, F::plainPlate, 12},
    };
    // The first four screws sit 11 pixels in from the chassis corners; the other four sit near the
    // corners of the raised card.
    const juce::Point<float> screws[] = {{11, 11},   {1389, 11},  {11, 889},  {1389, 889},
                                         {909, 309}, {1371, 309}, {909, 872}, {1371, 872}};
    for (size_t i = 0; i < std::size (screws); ++i)
    {
        // The index decides the size, so the chassis screws must stay the first four entries.
        // Their radius of 5.5 gives an 11 pixel square around the centre, against 9 for the
        // card's.
        const float r = i < 4 ? 5.5f : 4.5f;
        features.push_back ({juce::Rectangle<float> (2 * r, 2 * r).withCentre (screws[i]), F::screwHead, 0});
    }
    return features;
}

std::vector<SnapshotSubject> lookGallery()
{
    return {{"specimen", 1200, 12 + 76 * FontSet::size, maker<Specimen>()},
            {"painters", 800, 510, maker<PainterSheet>()},
            {"relief", 1400, 900, maker<ReliefSheet>()},
            {"faces", 900, 340, maker<FaceSheet>()}};
}

} // namespace tsr::snapshot
