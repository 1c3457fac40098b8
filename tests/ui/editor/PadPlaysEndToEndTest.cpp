// The whole road on the real processor: a WAV dropped on a pad of the open editor loads onto
// that pad, and a click on the pad makes the engine sound.
#include "PadTestSupport.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "ui/look/MouseEvents.h"

namespace
{
using PadPlaysEndToEndTest = tsr::test::EditorFixture;

// The road runs in order: the file is closed, the processor prepared, the editor opened, the drop
// loaded and only then the pad clicked. Index 9 is the pad used throughout.
TEST_F (PadPlaysEndToEndTest, DroppedWavLoadsAndAClickSoundsIt)
{
    tsr::test::TempFolder temp;
    const auto file = temp.file ("tone.wav");
    {
        // This inner scope destroys the writer before the drop, which completes the WAV header and
        // closes the file.
        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // A writer that was created owns the stream and deletes it, so the unique_ptr must let go
        // here or it would be deleted twice.
        stream.release();
        juce::AudioBuffer<float> buffer (1, 44100);
        // A step of 0.0627 radians at 44100 Hz is about 440 Hz, and the 0.5 peak leaves ample room
        // above the 0.01 threshold below.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * std::sin (0.0627f * (float)i));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    processor->prepareToPlay (44100.0, 512);
    auto& editor = open();
    auto& grid = editor.getPadGrid();
    const auto face = grid.padFaceBounds (9);
    // The face is measured in the grid's coordinates, while filesDropped takes the editor's.
    const auto drop = editor.getLocalPoint (&grid, face.getCentre());
    ASSERT_TRUE (editor.isInterestedInFileDrag ({file.getFullPathName()}));
    editor.filesDropped ({file.getFullPathName()}, drop.x, drop.y);
    EXPECT_EQ (editor.selectedPad(), 9);
    // The drop selects the pad at once, but the sample may arrive later, so messages are pumped
    // until the pad has it.
    ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return processor->padTable.hasSample (9); }, 60000));
    tsr::test::runBlock (*processor); // the engine takes the new sample

    EXPECT_EQ (tsr::test::runBlock (*processor), 0.0f) << "silent before the click";
    grid.mouseDown (tsr::test::mouseAt (grid, face.getCentre().toFloat()));
    float loudest = 0.0f;
    // Eight blocks of 512 frames cover about 93 ms, so the sound need not start in the first one.
    for (int i = 0; i < 8; ++i)
        loudest = std::max (loudest, tsr::test::runBlock (*processor));
    grid.mouseUp (tsr::test::mouseAt (grid, face.getCentre().toFloat()));
    EXPECT_GT (loudest, 0.01f) << "the click sounds";
    editor.setVisible (false);
    // The local reference hides the fixture's member of the same name, hence this->; it dangles
    // after the reset.
    this->editor.reset();
    processor->releaseResources();
}
} // namespace
