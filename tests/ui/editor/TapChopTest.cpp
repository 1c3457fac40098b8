// TAP CHOP driven by made-up engine answers: the count-in texts, GO, pieces cut where the
// engine says the audition was, the 64-frame minimum, the same pad twice, Esc, the end of the
// range, the stop when the audition never starts, one undo step, and the pool's loan given
// back, also when the editor is hidden or destroyed mid-audition. The sample is a 48 kHz sine
// of period 96, so its zero crossings lie every 48 frames.
#include "SliceTestSupport.h"
#include "ui/editors/SampleTimeText.h"

#include <array>

namespace
{
using tsr::test::SliceFixture;

class TapChopTest : public SliceFixture
{
protected:
    tsr::SamplerEngine& engine() { return processor->samplerEngine; }

    /** Starts TAP CHOP and plays the count-in through to the audition's first frame. */
    void startAndGo()
    {
        editor->startTapChop();
        for (int count : {4, 3, 2, 1, 0})
        {
            engine().countInBeats.store (count);
            editor->refresh();
        }
        engine().auditionPlayhead.store (0.0f);
        editor->refresh();
    }

    juce::String pieceText (int piece, const char* pad, int frame)
    {
        return "TAP CHOP: piece " + juce::String (piece) + " starts on " + pad + " at " +
               tsr::ui::formatSeconds (frame / 48000.0) +
               " - hit the next pad to end it, or Space to end it there and stop.";
    }
};

TEST_F (TapChopTest, CountInTextsThenGo)
{
    show (48000, {24000});
    editor->startTapChop();
    EXPECT_TRUE (editor->isTapChopRunning());
    EXPECT_EQ (engine().tapChopMode.load(), 1);
    EXPECT_EQ (processor->getStatus().text, "TAP CHOP: count-in");
    EXPECT_EQ (editor->getStatusText(), "TAP CHOP: 4 . . . - it starts after four clicks. Then hit a pad where "
                                        "a piece should start; the next hit ends it.");

    // count-in value -> status
    const std::array<std::pair<int, const char*>, 4> counts{{
        {4, "TAP CHOP:  4  .  .  .   - get ready, the range starts on the next beat."},
        {3, "TAP CHOP:  4  3  .  .   - get ready, the range starts on the next beat."},
        {2, "TAP CHOP:  4  3  2  .   - get ready, the range starts on the next beat."},
        {1, "TAP CHOP:  4  3  2  1   - get ready, the range starts on the next beat."},
    }};
    for (const auto& [count, text] : counts)
    {
        engine().countInBeats.store (count);
        editor->refresh();
        EXPECT_EQ (editor->getStatusText(), text) << count;
    }
    editor->handleTapReply (3, -1.0f); // a hit during the count-in: no play position yet
    EXPECT_TRUE (editor->isTapChopRunning());
    EXPECT_EQ (editor->getTapChop().openPad, -1);

    engine().countInBeats.store (0);
    editor->refresh();
    engine().auditionPlayhead.store (10.0f);
    editor->refresh();
    EXPECT_EQ (editor->getStatusText(), "TAP CHOP: GO - hit a pad where a piece should start, the next hit ends "
                                        "it. Space ends the last one right there.");
    EXPECT_FALSE (editor->findControl ("ALL SLICES TO PADS")->isEnabled());
    EXPECT_FALSE (editor->findControl ("TO SEQ")->isEnabled());
    editor->stopTapChop (false);
}

TEST_F (TapChopTest, PiecesAreCutWhereTheEngineSaysAndTheEndOfTheRangeClosesTheLast)
{
    show (48000, {24000});
    const auto before = undoSteps().size();
    startAndGo();

    // pad, play position -> status; badges of the open piece and the recorded ones
    editor->handleTapReply (3, 4800.0f);
    EXPECT_EQ (editor->getStatusText(), pieceText (1, "A04", 4800));
    editor->handleTapReply (5, 4840.0f); // 48 frames after the first cut: the first piece goes
    EXPECT_EQ (editor->getStatusText(), pieceText (1, "A06", 4848));
    EXPECT_EQ (padPlays (3)[0], -1);
    editor->handleTapReply (3, 9601.0f);
    EXPECT_EQ (editor->getStatusText(), pieceText (2, "A04", 9600));
    editor->handleTapReply (5, 14390.0f);
    editor->handleTapReply (5, 19200.0f); // the same pad again: it keeps the later piece
    EXPECT_EQ (editor->padBadge (5), "REC 4");
    EXPECT_EQ (editor->padBadge (3), "T2");
    EXPECT_EQ (editor->padBadge (4), "");

    engine().auditionPlayhead.store (-1.0f); // the range has played out
    editor->refresh();
    EXPECT_FALSE (editor->isTapChopRunning());
    EXPECT_EQ (engine().tapChopMode.load(), 0);
    EXPECT_EQ (padPlays (3), (std::array<int, 3>{9600, 14400, 1}));
    EXPECT_EQ (padPlays (5), (std::array<int, 3>{19200, 48000, 3})) << "closed at the range end";
    EXPECT_EQ (editor->getStatusText(),
               "TAP CHOP: 2 piece(s) on pads. Ctrl+Z undoes them all, hold a pad to trim it.");
    EXPECT_EQ (processor->getStatus().text, "TAP CHOP: 2 pads assigned");

    ASSERT_EQ (undoSteps().size(), before + 1);
    EXPECT_EQ (undoSteps()[0], "Tap chop");
    processor->getUndoManager().undo();
    EXPECT_EQ (padPlays (3)[0], -1);
    EXPECT_EQ (padPlays (5)[0], -1);
}

TEST_F (TapChopTest, TheRangeEndIsTheEFlagOrTheSampleEnd)
{
    // E flag -> where the last piece closes
    const std::array<std::pair<int, int>, 3> cases{{{30000, 30000}, {0, 48000}, {60000, 48000}}};
    for (const auto& [flag, end] : cases)
    {
        show (48000, {24000});
        {
            const juce::ScopedLock sl (processor->sliceStore.getLock());
            processor->sliceStore[tsr::sampleKey (*asset)].end = flag;
        }
        startAndGo();
        editor->handleTapReply (7, 960.0f);
        editor->handleTapReply (-1, -1.0f); // the engine's answer after the audition ended
        EXPECT_FALSE (editor->isTapChopRunning());
        EXPECT_EQ (padPlays (7), (std::array<int, 3>{960, end, 0})) << flag;
    }
}

TEST_F (TapChopTest, EscDuringTheCountInStopsWithNothingAssigned)
{
    show (48000, {24000});
    editor->startTapChop();
    engine().countInBeats.store (3);
    editor->refresh();
    EXPECT_TRUE (editor->handleKey (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor->isTapChopRunning());
    EXPECT_EQ (editor->getStatusText(), "TAP CHOP ended - no pad was hit.");
    EXPECT_EQ (processor->getStatus().text, "TAP CHOP: nothing assigned");
    EXPECT_EQ (engine().tapChopMode.load(), 0);
}

TEST_F (TapChopTest, SpaceEndsTheLastPieceAtThePlayPosition)
{
    show (48000, {24000});
    startAndGo();
    editor->handleTapReply (2, 1000.0f);
    engine().auditionPlayhead.store (6010.0f);
    EXPECT_TRUE (editor->handleKey (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (padPlays (2), (std::array<int, 3>{1008, 6000, 0}));
}

TEST_F (TapChopTest, AnAuditionThatNeverStartsEndsItAfter400Ms)
{
    show (48000, {24000});
    editor->startTapChop();
    engine().countInBeats.store (1);
    editor->refresh();
    engine().countInBeats.store (0);
    editor->refresh();
    machine.highResolution += 400.0;
    editor->refresh();
    EXPECT_TRUE (editor->isTapChopRunning()) << "400 ms is not yet more than 400 ms";
    machine.highResolution += 1.0;
    editor->refresh();
    EXPECT_FALSE (editor->isTapChopRunning());
    EXPECT_EQ (editor->getStatusText(), "TAP CHOP ended - no pad was hit.");
}

TEST_F (TapChopTest, ThePoolLetsGoOfTheAuditionedSampleWhenTheAuditionEnds)
{
    show (48000, {24000});
    ASSERT_FALSE (processor->assetPool.holds (asset.get()));
    editor->startTapChop();
    EXPECT_TRUE (processor->assetPool.holds (asset.get())) << "held while the engine auditions it";
    editor->stopTapChop (false);
    EXPECT_FALSE (processor->assetPool.holds (asset.get()));

    // A sample the pool held before keeps its place there.
    processor->assetPool.addAsset (asset);
    editor->startTapChop();
    editor->stopTapChop (false);
    EXPECT_TRUE (processor->assetPool.holds (asset.get()));
}

// Hidden, the editor neither takes pad hits nor follows the audition; destroyed, it can never
// give the sample back. Either way the audition ends as Esc would end it.
TEST_F (TapChopTest, HidingTheEditorEndsTheAuditionAndGivesBackTheLoan)
{
    show (48000, {24000});
    editor->setVisible (true);
    startAndGo();
    editor->handleTapReply (2, 1000.0f);
    engine().auditionPlayhead.store (6010.0f);
    editor->setVisible (false);
    EXPECT_FALSE (editor->isTapChopRunning());
    EXPECT_EQ (engine().tapChopMode.load(), 0);
    EXPECT_FALSE (processor->assetPool.holds (asset.get()));
    EXPECT_EQ (padPlays (2), (std::array<int, 3>{1008, 6000, 0})) << "the open piece ends where the audition was";
}

TEST_F (TapChopTest, DestroyingTheEditorEndsTheAuditionAndGivesBackTheLoan)
{
    show (48000, {24000});
    editor->startTapChop();
    ASSERT_TRUE (processor->assetPool.holds (asset.get()));
    editor.reset();
    EXPECT_EQ (engine().tapChopMode.load(), 0);
    EXPECT_FALSE (processor->assetPool.holds (asset.get()));
}

} // namespace

namespace
{
// A run's pieces are one step only while nothing else comes between them: a step begun
// elsewhere ends the run's step, and the pieces after it are a step of their own, never joined
// to (and renaming) the other one. A project loaded mid-run ends the run: no piece of the old
// project's sample goes onto the loaded project's pads.
TEST_F (TapChopTest, WhatComesBetweenPiecesEndsTheRunsStep)
{
    show (48000, {24000});
    tsr::EditHistory::clear (processor->getUndoManager());
    startAndGo();
    editor->handleTapReply (3, 4800.0f);
    editor->handleTapReply (5, 9600.0f); // A04 gets its piece
    processor->padEdits.setPadSample (9, tsr::test::sineAsset (4800, 96), 0, 0, -1, "Step elsewhere", true);
    editor->handleTapReply (6, 14400.0f); // A06 gets its piece
    EXPECT_EQ (undoSteps().joinIntoString ("|"), "Tap chop|Step elsewhere|Tap chop");

    tsr::EditHistory::undo (processor->getUndoManager());
    EXPECT_EQ (padPlays (5)[0], -1) << "the newest step is A06's piece alone";
    EXPECT_NE (processor->padTable.row (9).publishedSample(), nullptr) << "the other step stays";
    EXPECT_EQ (padPlays (3)[0], 4800);
    editor->stopTapChop (false);
}

TEST_F (TapChopTest, AProjectLoadedMidRunEndsIt)
{
    juce::MemoryBlock empty;
    tsr::TSRProcessor().getStateInformation (empty);
    show (48000, {24000});
    startAndGo();
    editor->handleTapReply (3, 4800.0f);
    processor->setStateInformation (empty.getData(), (int)empty.getSize());
    EXPECT_FALSE (editor->isTapChopRunning());
    editor->handleTapReply (5, 9600.0f);
    editor->stopTapChop (false);
    for (int pad : {3, 5})
        EXPECT_EQ (processor->padTable.row (pad).publishedSample(), nullptr) << pad;
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}
} // namespace
