// Region gestures on the real processor inside the real editor shell never overlap: a burst of
// END jog notches is still open (its 700 ms pause has not passed) when something else moves the
// region, records a step or undoes one; the burst is recorded first, so undoing walks back
// through whole gestures and never stops at a region halfway. And a DATA wheel held down is one
// gesture however slowly it turns, recorded when the hand lets go.
//
//   pad 0: 1 s of silence at 48 kHz, region 0 .. 10000
//   END jog burst: 10 notches down, 100 frames each -> end 9000, still open
//   then one of the cases below, then the burst's pause
#include "EditorTestSupport.h"
#include "SyntheticSamples.h"
#include "ui/editors/SampleEditor.h"
#include "ui/look/MouseEvents.h"

#include <array>
#include <cmath>
#include <functional>

namespace
{
using tsr::test::mouseAt;

constexpr int rate = 48000;

class RegionGestureTest : public tsr::test::EditorFixture
{
protected:
    void SetUp() override
    {
        juce::AudioBuffer<float> audio (1, rate);
        audio.clear();
        processor->padTable.setPadSample (0, new tsr::SampleAsset (audio, (double)rate, "silence", {}), 0, 0);
        processor->padTable.setSelectedPad (0);
        open().setSize (1400, 900);
        processor->padTable.setRegion (0, 0, 10000);
        machine.tick();
    }

    int end() const { return processor->padTable.row (0).regionEnd.load(); }
    juce::UndoManager& history() { return processor->getUndoManager(); }
    juce::String steps() { return history().getUndoDescriptions().joinIntoString ("|"); }

    /** From the region 0 .. 10000 and an empty history, ten mouse-wheel notches down on the
        END jog: the burst stays open until its pause. */
    void jogBurst()
    {
        processor->padTable.setRegion (0, 0, 10000);
        tsr::EditHistory::clear (history());
        auto& jog = editor->getRegionJog (true);
        for (int i = 0; i < 10; ++i)
            jog.mouseWheelMove (mouseAt (jog, {20.0f, 20.0f}, {}), tsr::test::wheel (-0.5f));
        ASSERT_EQ (end(), 9000);
    }

    /** Drags the display's E flag from where it is to frame `to`, placed exactly (ALT). */
    void dragDisplayFlag (int to)
    {
        auto& display = editor->getDisplay();
        display.refresh();
        auto& wave = display.getWaveform();
        auto& mouse = display.getWaveMouse();
        const auto mods =
            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        const juce::Point<float> down (wave.frameToX (end()), 60.0f);
        const juce::Point<float> at (wave.frameToX (to), 60.0f);
        mouse.mouseDown (mouseAt (wave, down, mods));
        mouse.mouseDrag (mouseAt (wave, at, mods, 1, down));
        mouse.mouseUp (mouseAt (wave, at, mods, 1, down));
    }

    /** The burst's pause runs out on the editor's clock. */
    void pause()
    {
        machine.advance (701.0);
        machine.tick();
    }

    /** Ctrl+Z on the editor shell, as often as asked. */
    void ctrlZ (int times)
    {
        for (int i = 0; i < times; ++i)
            editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z'));
    }
};

// What comes while the burst is open, the steps then recorded (newest first), and where the
// region end lies after one and after two Ctrl+Z.
TEST_F (RegionGestureTest, AnotherGestureOrEditClosesAnOpenJogBurstFirst)
{
    struct Case
    {
        const char* name;
        std::function<void()> meanwhile;
        const char* steps;
        int endAfterOneUndo, endAfterTwo;
    };
    const std::array<Case, 3> cases{{
        {"a display flag drag", [this] { dragDisplayFlag (8000); }, "Trim|Trim", 9000, 10000},
        {"a typed END value", [this] { EXPECT_TRUE (editor->regionParse (true, "7000")); }, "Trim end|Trim",
         9000, 10000},
        {"a sample put on another pad",
         [this] {
             processor->padEdits.setPadSample (1, tsr::test::sineAsset (4800, 400), 0, 0, -1, "Sample to pad",
                                               true);
         },
         "Sample to pad|Trim", 9000, 10000},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        jogBurst();
        c.meanwhile();
        pause();
        EXPECT_EQ (steps(), juce::String (c.steps));
        ctrlZ (1);
        EXPECT_EQ (end(), c.endAfterOneUndo);
        ctrlZ (1);
        EXPECT_EQ (end(), c.endAfterTwo) << "the region is back where it was before both gestures";
    }
}

// Ctrl+Z, on the main screen or over the sample editor, and the sample editor's UNDO key record
// the open burst first and then undo it: the region is back at once, the burst waits to be
// redone, and the pause that follows records nothing more.
TEST_F (RegionGestureTest, EveryUndoClosesAnOpenBurstFirst)
{
    auto& sampleEditor = editor->getSampleEditor();
    struct Case
    {
        const char* name;
        bool inSampleEditor;
        std::function<void()> undo;
    };
    const std::array<Case, 3> cases{{
        {"Ctrl+Z on the main screen", false, [this] { ctrlZ (1); }},
        {"Ctrl+Z over the sample editor", true, [this] { ctrlZ (1); }},
        {"the sample editor's UNDO key", true,
         [&sampleEditor] { static_cast<juce::Button*> (sampleEditor.findControl ("UNDO"))->onClick(); }},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.inSampleEditor)
            editor->openSampleEditor (tsr::ui::SampleEditor::trim);
        else
            editor->closeSampleEditor();
        jogBurst();
        c.undo();
        EXPECT_EQ (end(), 10000);
        pause();
        EXPECT_FALSE (history().canUndo());
        EXPECT_EQ (history().getRedoDescription(), "Trim");
        EXPECT_TRUE (history().redo());
        EXPECT_EQ (end(), 9000);
    }
}

// A DATA wheel dragged slowly, a second between detents, is one gesture while the button is
// down, whichever region value it adjusts: one step when it comes up, and one Ctrl+Z undoes it.
TEST_F (RegionGestureTest, AHeldDataWheelIsOneStepHoweverSlowlyItTurns)
{
    struct Case
    {
        const char* name;
        std::function<void()> focus;
    };
    const std::array<Case, 2> cases{{
        {"QUICK EDIT END", [this] { editor->quickSet (true, 10000); }},
        {"the sample editor's END",
         [this]
         {
             editor->openSampleEditor (tsr::ui::SampleEditor::trim);
             editor->getSampleEditor().focusRegionValue (1);
         }},
    }};
    auto& wheel = editor->getDataWheel();
    const auto centre = wheel.getLocalBounds().toFloat().getCentre();
    const float radius = (float)wheel.getWidth() * 0.4f;
    const auto at = [centre, radius] (float degrees)
    {
        const float a = juce::degreesToRadians (degrees);
        return centre + juce::Point<float> (radius * std::sin (a), -radius * std::cos (a));
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->padTable.setRegion (0, 0, 10000);
        c.focus();
        pause();
        tsr::EditHistory::clear (history());

        wheel.mouseDown (mouseAt (wheel, at (0.0f)));
        for (int detent = 1; detent <= 3; ++detent)
        {
            const int before = end();
            wheel.mouseDrag (mouseAt (wheel, at (8.0f * (float)detent),
                                      juce::ModifierKeys::leftButtonModifier, 1, at (0.0f)));
            ASSERT_GT (end(), before) << "detent " << detent;
            machine.advance (1000.0);
            machine.tick();
        }
        EXPECT_FALSE (history().canUndo()) << "nothing while the hand is on the wheel";
        wheel.mouseUp (mouseAt (wheel, at (24.0f), juce::ModifierKeys::leftButtonModifier, 1, at (0.0f)));
        EXPECT_EQ (steps(), juce::String ("Trim")) << "one step as the button comes up";
        pause();
        EXPECT_EQ (steps(), juce::String ("Trim"));
        ctrlZ (1);
        EXPECT_EQ (end(), 10000);
        editor->closeSampleEditor();
    }
}

} // namespace
