// TAP CHOP: the range plays after a count-in and every pad hit cuts a piece there. The play
// position of a hit is the one the engine answered for it, never the time the answer arrived,
// so the cut does not move with the timer's jitter or the machine's load.
#include "SampleEditor.h"

#include "SampleTimeText.h"
#include "processor/TSRProcessor.h"
#include "ui/look/EditorEnvironment.h"

namespace tsr::ui
{
namespace
{
constexpr int minimumPieceFrames = 64;
constexpr double zeroCrossingSeconds = 0.0015;
constexpr double auditionWaitMs = 400.0;
constexpr int countInBeats = 4;

int zeroCrossingNear (const SampleAsset& asset, float frame)
{
    const int h = asset.findZeroCrossing ((int)frame, (int)(asset.sampleRate * zeroCrossingSeconds));
    return std::min (std::max (0, h), std::max (0, asset.length - 1));
}
} // namespace

void SampleEditor::startTapChop()
{
    if (tapChopRunning)
    {
        stopTapChop (false);
        return;
    }
    if (shownAsset == nullptr)
        return;
    cancelAssign();

    auto& processor = services.processor();
    const SliceSet set = sliceSet();
    tapChop = {};
    tapChop.endPoint = sliceSetEnd();
    tapChop.stamp = EditorEnvironment::current().highResolutionMillis();
    tapChopRunning = true;
    tapChopEdit.opened();
    processor.samplerEngine.tapChopMode.store (1);

    // The engine keeps its own reference while it plays; the pool's is the editor's loan,
    // given back when the audition ends unless the pool held the sample already.
    if (!processor.assetPool.holds (shownAsset.get()))
    {
        processor.assetPool.addAsset (shownAsset);
        tapChop.poolLoan = shownAsset;
    }

    EngineCommand command;
    command.kind = EngineCommand::countInAudition;
    command.pad = 0;
    command.velocity = 1.0f;
    command.asset = shownAsset.get();
    command.start = set.start;
    command.end = tapChop.endPoint;
    command.bpm = set.effectiveBpm (*shownAsset);
    command.count = countInBeats;
    processor.samplerEngine.pushCommand (command);

    setStatusText ("TAP CHOP: 4 . . . - it starts after four clicks. Then hit a pad where a piece should start; "
                   "the next hit ends it.");
    updateControls();
    processor.setStatus ("TAP CHOP: count-in", 0);
}

void SampleEditor::followTapChop()
{
    const auto& engine = services.processor().samplerEngine;
    const double now = EditorEnvironment::current().highResolutionMillis();
    const int count = engine.countInBeats.load();
    if (count != tapChop.lastCount && !tapChop.started && (count > 0 || tapChop.lastCount > 0))
    {
        tapChop.lastCount = count;
        if (count == 0)
            tapChop.stamp = now;
        else
        {
            juce::String text ("TAP CHOP:");
            for (int i = countInBeats; i >= 1; --i)
                text << "  " << (i < count ? juce::String (".") : juce::String (i));
            setStatusText (text + "   - get ready, the range starts on the next beat.");
        }
    }

    const float p = engine.auditionPlayhead.load();
    if (p >= 0.0f && !tapChop.started)
    {
        tapChop.started = true;
        setStatusText ("TAP CHOP: GO - hit a pad where a piece should start, the next hit ends it. Space ends "
                       "the last one right there.");
    }
    if (p < 0.0f && (tapChop.started || (tapChop.lastCount == 0 && now - tapChop.stamp > auditionWaitMs)))
        stopTapChop (true);
}

void SampleEditor::handleTapReply (int pad, float playhead)
{
    if (!tapChopRunning)
        return;
    if (playhead < 0.0f)
    {
        if (tapChop.started)
            stopTapChop (true);
        return;
    }
    tapChop.started = true;
    if (shownAsset == nullptr)
        return;

    const int h = zeroCrossingNear (*shownAsset, playhead);
    if (tapChop.openPad >= 0)
    {
        if (h - tapChop.pieceStart > minimumPieceFrames)
        {
            putTapPiece (h);
        }
        else
            --tapChop.pieceCount;
    }
    tapChop.openPad = pad;
    tapChop.pieceStart = h;
    ++tapChop.pieceCount;
    setStatusText ("TAP CHOP: piece " + juce::String (tapChop.pieceCount) + " starts on " + padCode (pad) + " at " +
                   formatSeconds (h / shownAsset->sampleRate) +
                   " - hit the next pad to end it, or Space to end it there and stop.");
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void SampleEditor::putTapPiece (int end)
{
    // The run's pieces are one step, joined as they come; once something else has ended that
    // step (another step, an undo), the next piece begins a step of its own.
    services.processor().padEdits.setPadSample (tapChop.openPad, shownAsset, tapChop.pieceStart, end,
                                                tapChop.pieceCount - 1, "Tap chop", !tapChop.stepOpen);
    tapChop.stepOpen = true;
    tapChop.piecesByPad[tapChop.openPad] = tapChop.pieceCount;
}

void SampleEditor::dropTapChop()
{
    // The piece in hand belongs to the project that goes: the run ends without it.
    tapChop.openPad = -1;
    stopTapChop (true);
}

void SampleEditor::stopTapChop (bool useEndPoint)
{
    if (!tapChopRunning)
        return;
    auto& processor = services.processor();
    auto& engine = processor.samplerEngine;

    int c = tapChop.endPoint;
    if (const float p = engine.auditionPlayhead.load(); !useEndPoint && shownAsset != nullptr && p >= 0.0f)
        c = zeroCrossingNear (*shownAsset, p);
    if (tapChop.openPad >= 0 && shownAsset != nullptr && c - tapChop.pieceStart > minimumPieceFrames)
        putTapPiece (c);
    tapChopEdit.closed();

    EngineCommand stop;
    stop.kind = EngineCommand::auditionStop;
    engine.pushCommand (stop);
    engine.tapChopMode.store (0);
    if (tapChop.poolLoan != nullptr)
        processor.assetPool.releaseAsset (tapChop.poolLoan.get());
    tapChop.poolLoan = nullptr;
    tapChopRunning = false;
    tapChop.started = false;
    tapChop.openPad = -1;

    const int d = (int)tapChop.piecesByPad.size();
    setStatusText (d < 1 ? juce::String ("TAP CHOP ended - no pad was hit.")
                         : "TAP CHOP: " + juce::String (d) +
                               " piece(s) on pads. Ctrl+Z undoes them all, hold a pad to trim it.");
    updateControls();
    processor.setStatus (d < 1 ? juce::String ("TAP CHOP: nothing assigned")
                               : "TAP CHOP: " + juce::String (d) + " pads assigned",
                         0);
    if (auto* parent = getParentComponent())
        parent->repaint();
}

} // namespace tsr::ui
