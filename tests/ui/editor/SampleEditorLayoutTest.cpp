// The sample editor laid out at the size the editor shell gives it, 856 by 776: every
// rectangle against the table of the layout, in CHOP and in TRIM.
#include "SampleEditorSupport.h"

#include <array>

namespace
{
using tsr::ui::SampleEditor;

// Compares the editor's rectangles, control visibility and waveform zoom with fixed expected
// values, reaching controls through their legends. The bounds tests load no sample, so the layout
// has to stand without one. The editor starts in CHOP, and setMode or openPad switches it to TRIM
// where a test needs that. Rectangles are compared exactly, so moving a control by one pixel means
// changing its entry here.
class SampleEditorLayout : public tsr::test::SampleEditorFixture
{
};

// One expected placement: the legend is the key handed to control(), and the bounds are relative
// to the control's parent, as getBounds() reports them.
struct Place
{
    const char* legend;
    juce::Rectangle<int> bounds;
};

TEST_F (SampleEditorLayout, HeaderScreenAndRows)
{
    EXPECT_EQ (editor->getHeaderArea(), juce::Rectangle<int> (12, 0, 832, 46));
    EXPECT_EQ (editor->getScreenArea(), juce::Rectangle<int> (12, 50, 832, 416));
    // The three rows are 100 high and follow one another without a gap: 474, 574, 674. The last
    // ends at 774, two pixels above the bottom of the 776 high editor.
    EXPECT_EQ (editor->getControlRow (0), juce::Rectangle<int> (12, 474, 832, 100));
    EXPECT_EQ (editor->getControlRow (1), juce::Rectangle<int> (12, 574, 832, 100));
    EXPECT_EQ (editor->getControlRow (2), juce::Rectangle<int> (12, 674, 832, 100));
    // The waveform sits 16 pixels inside the screen on both sides: 12 + 16 = 28, and 28 + 800 =
    // 828 against the screen's right edge at 844. Down the screen there are gaps of 6: the
    // waveform ends at 319, the overview runs from 325 to 355, the strip starts at 361.
    EXPECT_EQ (editor->getWaveform().getBounds(), juce::Rectangle<int> (28, 90, 800, 229));
    EXPECT_EQ (editor->getOverview().getBounds(), juce::Rectangle<int> (28, 325, 800, 30));
    EXPECT_EQ (editor->getSliceStrip().getBounds(), juce::Rectangle<int> (28, 361, 800, 69));

    // TRIM has no slice strip, so the waveform gains the strip's 69 pixels and one gap of 6: 229 +
    // 75 = 304. The overview moves down by the same 75 and ends at 430, where the strip ended in
    // CHOP.
    editor->setMode (SampleEditor::trim);
    EXPECT_EQ (editor->getWaveform().getBounds(), juce::Rectangle<int> (28, 90, 800, 304));
    EXPECT_EQ (editor->getOverview().getBounds(), juce::Rectangle<int> (28, 400, 800, 30));
}

TEST_F (SampleEditorLayout, EveryControlInItsPlace)
{
    // The mode is not switched here, so controls hidden in CHOP, such as START, must have their
    // bounds too. Shared places are intended: MODE and START both begin at (36, 494), CONFIRM lies
    // exactly on ALL SLICES TO PADS, and CANCEL on CLICK PADS.
    const std::array<Place, 46> places{{
        {"MAIN SCREEN", {12, 6, 136, 34}},
        {"TRIM", {166, 6, 96, 34}},
        {"CHOP", {268, 6, 96, 34}},
        {"UNDO", {368, 6, 70, 34}},
        {"REDO", {442, 6, 70, 34}},
        {"ZOOM -", {528, 6, 78, 34}},
        {"ZOOM +", {610, 6, 78, 34}},
        {"FIT", {692, 6, 60, 34}},
        {"LOAD", {768, 6, 76, 34}},
        {"MODE", {36, 494, 104, 69}},
        {"GRID", {148, 494, 92, 69}},
        {"SENSITIVITY", {248, 494, 72, 69}},
        {"DETECTED", {424, 494, 70, 69}},
        {"SOURCE BPM", {328, 522, 92, 28}},
        {"DETECT", {504, 516, 74, 40}},
        {"APPLY", {584, 516, 74, 40}},
        {"DISCARD", {664, 516, 74, 40}},
        {"CLEAR ALL", {744, 516, 76, 40}},
        {"SELECTED MARKER", {36, 594, 240, 69}},
        {"ADD", {290, 616, 74, 40}},
        {"DELETE", {372, 616, 84, 40}},
        {"SNAP GRID", {470, 616, 108, 40}},
        {"SNAP ZERO-X", {586, 616, 120, 40}},
        {"SLICES / RANGE", {720, 622, 100, 28}},
        {"PLAY SLICE", {36, 716, 100, 40}},
        {"ALL SLICES TO PADS", {144, 716, 142, 40}},
        {"CONFIRM", {144, 716, 142, 40}},
        {"CLICK PADS", {292, 716, 98, 40}},
        {"CANCEL", {292, 716, 98, 40}},
        {"RANGE TO PAD", {396, 716, 110, 40}},
        {"TAP CHOP", {512, 716, 98, 40}},
        {"TO SEQ", {622, 716, 96, 40}},
        {"DRAG MIDI", {724, 716, 96, 40}},
        {"START", {36, 494, 236, 69}},
        {"END", {286, 494, 236, 69}},
        {"LENGTH", {536, 522, 132, 28}},
        {"TRIM SNAP ZERO-X", {682, 516, 128, 40}},
        {"LOOP MODE", {36, 594, 108, 69}},
        {"LOOP START", {158, 594, 236, 69}},
        {"LOOP END", {408, 594, 236, 69}},
        {"LOOP = REGION", {658, 616, 128, 40}},
        {"FADE IN", {36, 694, 70, 69}},
        {"FADE OUT", {112, 694, 70, 69}},
        {"REVERSE", {192, 694, 92, 69}},
        {"PLAY", {298, 716, 84, 40}},
        {"WHOLE FILE", {390, 716, 104, 40}},
    }};
    for (const auto& p : places)
        EXPECT_EQ (control (p.legend).getBounds(), p.bounds) << p.legend;
    // These two fill the rest of TRIM's last row: WHOLE FILE ends at 494, then come a gap of 8,
    // 159 pixels, another gap of 8 and 151 pixels, which ends at 820.
    EXPECT_EQ (control ("COPY TO NEW PAD").getBounds(), juce::Rectangle<int> (502, 716, 159, 40));
    EXPECT_EQ (control ("CHOP THIS REGION").getBounds(), juce::Rectangle<int> (669, 716, 151, 40));
}

TEST_F (SampleEditorLayout, FortyEightControlsOneModeGroupShown)
{
    // The 46 places of the table plus COPY TO NEW PAD and CHOP THIS REGION. A new control changes
    // this count, a reminder to give it a place above as well.
    ASSERT_EQ (editor->getControls().size(), 48u);
    // CHOP after construction: START is hidden, DETECT shown; TRIM the other way round.
    EXPECT_TRUE (control ("DETECT").isVisible());
    EXPECT_FALSE (control ("START").isVisible());
    EXPECT_TRUE (editor->getSliceStrip().isVisible());
    editor->setMode (SampleEditor::trim);
    EXPECT_FALSE (control ("DETECT").isVisible());
    EXPECT_TRUE (control ("START").isVisible());
    EXPECT_FALSE (editor->getSliceStrip().isVisible());
    // The header's keys belong to neither mode group and must survive the switch.
    for (auto* legend : {"MAIN SCREEN", "TRIM", "CHOP", "UNDO", "REDO", "ZOOM +", "ZOOM -", "FIT", "LOAD"})
        EXPECT_TRUE (control (legend).isVisible()) << legend;
}

TEST_F (SampleEditorLayout, ZoomHalvesAndDoublesTheSpanAroundTheCentre)
{
    load (0, tsr::test::clickTrack (1.0));
    editor->openPad (0, SampleEditor::trim);
    auto& wave = editor->getWaveform();
    // Calling onClick directly runs the handler at once, so the range can be read on the next line
    // without pumping messages.
    auto click = [&] (const char* legend) { static_cast<juce::Button&> (control (legend)).onClick(); };

    // A span of 4000 around frame 4000: halved it is 3000 to 5000, doubled again it returns to
    // 2000 to 6000.
    wave.setVisibleRange (2000.0, 6000.0);
    click ("ZOOM +");
    EXPECT_EQ (wave.getVisibleStart(), 3000.0);
    EXPECT_EQ (wave.getVisibleEnd(), 5000.0);
    click ("ZOOM -");
    EXPECT_EQ (wave.getVisibleStart(), 2000.0);
    EXPECT_EQ (wave.getVisibleEnd(), 6000.0);

    // Never below 32 samples, never more than the file, never outside it.
    wave.setVisibleRange (100.0, 140.0);
    // Half of 40 frames would be 20, so the lower limit of 32 decides. Just the width is checked,
    // not where the view lies.
    click ("ZOOM +");
    EXPECT_EQ (wave.getVisibleEnd() - wave.getVisibleStart(), 32.0);
    // Doubling 4000 gives 8000, 16000, 32000 and then 64000, which is more than the 44100 frames
    // of the file. The fourth click reaches the limit and the last two must leave the view there.
    wave.setVisibleRange (40000.0, 44000.0);
    for (int i = 0; i < 6; ++i)
        click ("ZOOM -");
    EXPECT_EQ (wave.getVisibleStart(), 0.0);
    EXPECT_EQ (wave.getVisibleEnd(), 44100.0);
    click ("FIT");
    EXPECT_EQ (wave.getVisibleEnd(), 44100.0);
}

} // namespace
