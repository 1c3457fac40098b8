// What the sample editor's screen writes: the info line's two texts per mode and sample, the
// step guides of the rows, and a few pixels of the painted screen.
#include "SampleEditorSupport.h"
#include "ui/editors/SampleEditorText.h"
#include "ui/look/LookSettings.h"
#include "ui/look/ThemePalette.h"

#include <array>

namespace
{
using tsr::ui::InfoFacts;
using tsr::ui::SampleEditor;

// Checks the screen's wording and a little of its painting. infoLeftText, infoRightText and
// stepGuideText are compared as plain functions of their arguments; the fixture tests then open a
// pad and read the same info texts from the editor, sample pixels from a snapshot and count
// repaints. Texts are matched to the space, so a change of spacing fails here too.
TEST (SampleEditorScreenTest, InfoTexts)
{
    struct Case
    {
        InfoFacts facts;
        const char* left;
        const char* right;
    };
    // Builds facts for a loaded sample. The slice count stays 8 in TRIM as well, where the
    // expected texts show that it must not be written.
    auto facts = [] (int mode, juce::String slot, juce::String key, int channels, int length, bool proposed)
    {
        InfoFacts f;
        f.hasAsset = true;
        f.mode = mode;
        f.padCode = "A03";
        f.slotName = slot;
        f.name = "loop";
        f.sampleRate = 48000.0;
        f.numChannels = channels;
        f.length = length;
        f.keyText = key;
        f.sliceCount = 8;
        f.proposed = proposed;
        f.selectedPadCode = "B01";
        return f;
    };
    // Just the pad code is set, so this case relies on the defaults of InfoFacts meaning that
    // there is no sample.
    InfoFacts empty;
    empty.padCode = "A03";
    // At 48 kHz, 24000 frames are written as 500.0 ms, while 48000 and 96000 become 1.000 s and
    // 2.000 s. CHOP names the slot if there is one; TRIM names the pad and ignores slot B03. The
    // key brings its own five trailing spaces, which remain in TRIM although nothing follows.
    const std::array<Case, 5> cases{{
        {facts (1, "B03", "C MAJ", 2, 24000, false), "SAMPLE B03   loop   48.0 kHz ST   500.0 ms",
         "KEY C MAJ     8 SLICES   SELECTED PAD B01"},
        {facts (1, "", "", 1, 96000, true), "loop   48.0 kHz MONO   2.000 s",
         "8 SLICES PROPOSED   SELECTED PAD B01"},
        {facts (0, "B03", "A MIN", 1, 48000, false), "PAD A03   loop   48.0 kHz MONO   1.000 s",
         "KEY A MIN     "},
        {facts (0, "", "", 2, 48000, false), "PAD A03   loop   48.0 kHz ST   1.000 s", ""},
        {empty, "PAD A03   EMPTY", ""},
    }};
    for (const auto& c : cases)
    {
        EXPECT_EQ (tsr::ui::infoLeftText (c.facts), c.left);
        EXPECT_EQ (tsr::ui::infoRightText (c.facts), c.right);
    }
}

TEST (SampleEditorScreenTest, StepGuides)
{
    // The arguments are the mode, 1 for CHOP and 0 for TRIM, and the control row counted from
    // zero; the number in the text is the row plus one.
    EXPECT_EQ (tsr::ui::stepGuideText (1, 0),
               "1   FIND SLICES  -  DETECT proposes them (dashed), APPLY keeps them");
    EXPECT_EQ (tsr::ui::stepGuideText (1, 1),
               "2   MARKERS  -  double-click adds, drag moves, right-click deletes");
    EXPECT_EQ (tsr::ui::stepGuideText (1, 2),
               "3   USE THE SLICES  -  drag one onto a pad, all at once, TAP CHOP; TO "
               "SEQ / DRAG MIDI: all of them in order");
    EXPECT_EQ (tsr::ui::stepGuideText (0, 0),
               "1   PAD REGION  -  drag S / E on the waveform or type exact values");
    EXPECT_EQ (tsr::ui::stepGuideText (0, 1), "2   LOOP  -  drag the L flags (upper part of the waveform)");
    EXPECT_EQ (tsr::ui::stepGuideText (0, 2), "3   SHAPE & USE");
}

class SampleEditorScreen : public tsr::test::SampleEditorFixture
{
};

TEST_F (SampleEditorScreen, TheEditorsOwnTextsFollowItsSample)
{
    load (6, tsr::test::clickTrack (0.5, 48000.0, 120.0, 2, "drums"));
    // Half a second at 48000 Hz in two channels, hence ST and 500.0 ms; pad index 6 is written as
    // A07.
    editor->openPad (6, SampleEditor::trim);
    EXPECT_EQ (editor->infoLeftText(), "PAD A07   drums   48.0 kHz ST   500.0 ms");
    editor->setMode (SampleEditor::chop);
    EXPECT_TRUE (editor->infoLeftText().startsWith ("drums   48.0 kHz ST")) << editor->infoLeftText();
    // Half a second is long enough to be sliced on entering CHOP, so the count is left open.
    // Opening pad 6 has not moved the selection, which is still A01.
    EXPECT_TRUE (editor->infoRightText().contains (" SLICES   SELECTED PAD A01")) << editor->infoRightText();
}

TEST_F (SampleEditorScreen, PaintsTheTagAndTheBezelAndIsOpaque)
{
    load (0, tsr::test::clickTrack (1.0));
    editor->openPad (0, SampleEditor::chop);
    EXPECT_TRUE (editor->isOpaque());
    // At scale 1 a pixel of the image has the same coordinates as the point in the editor, so
    // layout numbers can be used directly below.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto& screen = tsr::ui::ThemePalette::screen();
    // The mode tag's box (30, 64, 62, 22) in screen colour 3, the bezel's top edge dark.
    const auto tag = image.getPixelAt (34, 68);
    // The point lies four pixels inside the tag's corner. Brightness is compared with a tolerance,
    // so slight shading of the box does not fail the test.
    EXPECT_LT (std::abs (tag.getBrightness() - screen[3].getBrightness()), 0.2f);
    EXPECT_LT (image.getPixelAt (14, 56).getBrightness(), 0.3f);
}

TEST_F (SampleEditorScreen, AStatusChangeRepaintsOnlyTheScreen)
{
    // JUCE ignores repaint() on a hidden component, so nothing would be counted without this. It
    // comes before the counter is attached, which keeps any repaint it causes out of the count.
    editor->setVisible (true);
    auto& counter = tsr::test::RepaintCounter::attach (*editor);
    editor->setStatusText ("x");
    // An assertion that ends the test, because front() on an empty list below would be undefined.
    ASSERT_EQ (counter.count(), 1);
    EXPECT_EQ (counter.areas.front(), editor->getScreenArea());
}

} // namespace
