/*
 * Draws the sample editor's own picture: paint lays it down from back to front before the child
 * components, and paintOverChildren adds the glass after them. The texts are put together again on
 * each paint from the shown sample, the mode and the slice set, so a change shows once the area is
 * repainted. The positions come from screenArea, headerArea and controlRows, which must be laid
 * out first. The overview strip paints itself, reading the shown sample and the waveform's visible
 * range from the editor that owns both.
 */
#include "SampleEditor.h"

#include "MiniWave.h"
#include "SampleEditorText.h"
#include "engine/analysis/KeyDetection.h"
#include "processor/TSRProcessor.h"
#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{
namespace
{
/** Each channel moved a twentieth of the way to white, alpha kept. */
juce::Colour lightened (juce::Colour c)
{
    // The distance to white shrinks to 0.952381 of itself: a channel at 45 is 210 away, ends 200
    // away and so becomes 55. 255 stays 255, so the cast back to eight bits cannot overflow.
    auto up = [] (juce::uint8 v) { return (juce::uint8)juce::roundToInt (255.0 - (255.0 - v) * 0.952381); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

void fitLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification j)
{
    // One line at most: text too wide for the box is first squeezed, down to 80 percent of its
    // width, and only then cut short.
    g.drawFittedText (text, box.toNearestInt(), j, 1, 0.8f);
}
} // namespace

juce::String SampleEditor::infoLeftText() const
{
    InfoFacts facts;
    facts.hasAsset = shownAsset != nullptr;
    facts.mode = mode;
    // The pad code is filled in with or without a sample; the facts below keep their defaults when
    // there is none.
    facts.padCode = padCode (shownPad);
    if (shownAsset != nullptr)
    {
        facts.name = shownAsset->name;
        facts.sampleRate = shownAsset->sampleRate;
        facts.numChannels = shownAsset->numChannels;
        facts.length = shownAsset->length;
        // Read once, so that the test and the slot name work on the same value even if the slot
        // changes in between. A negative slot leaves slotName at its default.
        const int slot = shownAsset->bankSlot.load();
        if (slot >= 0)
            facts.slotName = sampleSlotName (slot);
    }
    // The qualified name is needed: inside the class the plain name finds this member, which hides
    // the free function that does the wording.
    return tsr::ui::infoLeftText (facts);
}

juce::String SampleEditor::infoRightText() const
{
    InfoFacts facts;
    facts.hasAsset = shownAsset != nullptr;
    facts.mode = mode;
    if (shownAsset != nullptr)
    {
        // A negative tonic leaves keyText at its default.
        if (shownAsset->key.tonic >= 0)
            facts.keyText = keyDisplayText (shownAsset->key, shownAsset->tune.load());
        facts.sliceCount = (int)currentSlices().size();
        facts.proposed = hasProposal();
        // This is the pad selected in the services, while the left text names shownPad; the two
        // are read from different places.
        facts.selectedPadCode = padCode (services.selectedPad());
    }
    return tsr::ui::infoRightText (facts);
}

void SampleEditor::paint (juce::Graphics& g)
{
    const auto& screen = ThemePalette::screen();
    const auto& palette = ThemePalette::get();
    const auto s = screenArea.toFloat();

    // The plate with a groove along the header's lower edge.
    panelCache.draw (g, getLocalBounds(),
                     {MouldFeature{juce::Rectangle<float> (0.0f, (float)headerArea.getBottom() - 1.0f,
                                                           (float)getWidth(), 1.0f),
                                   MouldFeature::engravedGroove, 0.0f}},
                     false);

    // The screen sits in a bezel with a shadow under it.
    drawSoftShadow (g, s, 1.6f, 8.0f, 0.42f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2b2du), 0.0f, s.getY(),
                                             juce::Colour (0xff121314u), 0.0f, s.getBottom(), false));
    g.fillRoundedRectangle (s, 1.6f);
    // Light at the top left and dark at the bottom right make the bezel look raised. The edge of
    // the face further down runs the other way, which makes the screen look sunken.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8)43), s.getX(),
                                             s.getY(), juce::Colours::black.withAlpha ((juce::uint8)115),
                                             s.getRight(), s.getBottom(), false));
    g.drawRoundedRectangle (s.reduced (1.0f), 1.6f, 1.2f);

    // The 9 pixel inset is repeated in paintOverChildren; change both together or the glass no
    // longer covers the face.
    const auto face = s.reduced (9.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, face.getY(),
                                             juce::Colour (0xff2c2e31u), 0.0f, face.getBottom(), false));
    g.fillRoundedRectangle (face.expanded (2.5f), 1.6f);
    g.setGradientFill (juce::ColourGradient (lightened (screen[0]), face.getCentreX(), face.getCentreY(),
                                             screen[1], face.getX(), face.getY(), true));
    g.fillRoundedRectangle (face, 1.6f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8)140), face.getX(),
                                             face.getY(), juce::Colours::white.withAlpha ((juce::uint8)33),
                                             face.getRight(), face.getBottom(), false));
    g.drawRoundedRectangle (face.expanded (1.6f), 1.6f, 1.1f);

    // Info line: the mode tag, the sample's facts on the left, key and slices on the right.
    auto line = juce::Rectangle<float> (s.getX() + 18.0f, s.getY() + 14.0f, s.getWidth() - 36.0f,
                                        std::min (s.getHeight() - 28.0f, 22.0f));
    // Each removeFromLeft shortens the line itself, so what is drawn after the tag starts to the
    // right of it.
    const auto tag = line.removeFromLeft (std::min (line.getWidth(), 62.0f));
    g.setColour (screen[3]);
    g.fillRoundedRectangle (tag.reduced (0.0f, 1.0f), 1.6f);
    g.setColour (screen[0]);
    g.setFont (FontSet::font (2, 14.5f));
    g.drawText (mode == chop ? "CHOP" : "TRIM", tag, juce::Justification::centred, true);
    line.removeFromLeft (10.0f);

    const auto right = infoRightText();
    const auto rightFont = FontSet::font (1, 14.0f);
    // Room kept free for the right text plus a gap of 16, so the two texts don't run into each
    // other. With 500 pixels of line and a right text 120 wide, the left text gets 364.
    const float d = right.isEmpty() ? 0.0f : rightFont.getStringWidthFloat (right) + 16.0f;
    g.setColour (screen[3]);
    g.setFont (FontSet::font (1, 15.5f));
    fitLine (g, infoLeftText(), line.withTrimmedRight (d), juce::Justification::centredLeft);
    g.setColour (screen[5]);
    g.setFont (rightFont);
    g.drawText (right, line, juce::Justification::centredRight, true);

    // Status line under a rule.
    const auto status =
        juce::Rectangle<float> (s.getX() + 18.0f, s.getBottom() - 34.0f, s.getWidth() - 36.0f, 20.0f);
    g.setColour (screen[2]);
    g.fillRect (status.getX(), status.getY() - 1.0f, status.getWidth(), 1.0f);
    g.setColour (assignMode != 0 ? screen[10] : screen[5]);
    g.setFont (FontSet::font (1, 14.0f));
    fitLine (g, statusText, status, juce::Justification::centredLeft);

    // Step guides over the control rows, and the labels of the three value fields.
    for (int i = 0; i < 3; ++i)
        drawSectionTitle (g, controlRows[(size_t)i].toFloat().reduced (2.0f, 1.0f), stepGuideText (mode, i));
    // The captions are painted here and not by the fields, so a hidden field has to be skipped or
    // its caption would stay behind alone.
    for (auto [field, label] : {std::pair<juce::Component*, const char*>{&bpmField, "SOURCE BPM"},
                                {&slicesField, "SLICES / RANGE"},
                                {&lengthField, "LENGTH"}})
    {
        if (!field->isVisible())
            continue;
        const auto b = field->getBounds();
        // The caption hangs from the top of the row that holds the field's top left corner; the
        // first row stands in when no row contains it.
        int rowTop = controlRows[0].getY();
        for (const auto& row : controlRows)
            if (row.contains (b.getPosition()))
                rowTop = row.getY();
        drawPrintedText (g, label,
                         juce::Rectangle<float> ((float)b.getX() - 20.0f, (float)rowTop + 18.0f,
                                                 (float)b.getWidth() + 40.0f, 15.0f),
                         juce::Justification::centred, 11.5f, palette[6]);
    }
}

void SampleEditor::paintOverChildren (juce::Graphics& g)
{
    // The size is held at zero or more: a screen under 18 pixels wide or high gives an empty
    // rectangle, which intersects no clip, so nothing is drawn.
    const auto glass = juce::Rectangle<int> (screenArea.getX() + 9, screenArea.getY() + 9,
                                             std::max (0, screenArea.getWidth() - 18),
                                             std::max (0, screenArea.getHeight() - 18));
    if (g.getClipBounds().intersects (glass))
        drawScreenGlass (g, glass.toFloat(), glassCache);
}

//==============================================================================
void SampleEditor::Overview::paint (juce::Graphics& g)
{
    const auto& screen = ThemePalette::screen();
    const auto box = getLocalBounds().toFloat();
    g.setColour (screen[1].withAlpha ((juce::uint8)153));
    g.fillRoundedRectangle (box, 1.6f);
    // Everything below divides by the length, so a missing or empty sample leaves only the
    // background.
    const auto* asset = editor.shownAsset.get();
    if (asset == nullptr || asset->length < 1)
        return;
    drawMiniWave (g, *asset, 0, asset->length, box.getX(), box.getY() + 2.0f, box.getWidth(),
                  box.getHeight() - 4.0f, screen[6].withAlpha ((juce::uint8)140));
    const auto& wave = editor.waveform;
    const double w = box.getWidth();
    const float x0 = (float)(wave.getVisibleStart() / asset->length * w);
    // At deep zoom the window would vanish: 100 visible frames of 48000 on a strip 400 wide are
    // under one pixel, so it is drawn 2 wide.
    const float width =
        std::max (2.0f, (float)((wave.getVisibleEnd() - wave.getVisibleStart()) / asset->length * w));
    const juce::Rectangle<float> window (x0, 0.0f, width, box.getHeight());
    g.setColour (screen[5].withAlpha ((juce::uint8)46));
    g.fillRect (window);
    g.setColour (screen[5]);
    g.drawRect (window, 1.0f);
}

} // namespace tsr::ui
