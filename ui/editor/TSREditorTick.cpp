// The duties of the editor's tick that follow the engine and the model: bulk note assignment,
// bank hits and the automatic bank, the sample-bank view held by Ctrl, the record take, the
// LEDs, the clip hold and the trigger readout. Each compares with what it last saw and acts
// or repaints only on a change.
#include "TSREditor.h"

#include "ui/look/EditorEnvironment.h"

namespace tsr
{
namespace
{
// Process-wide, shared by every open editor: when the clip flag was first seen (0 = not
// seen) and the number of ticks so far.
double clipSeenTime = 0.0;
std::uint64_t tickCount = 0;

constexpr double recentHitMs = 600.0;
constexpr double activeBankRestMs = 1500.0;
constexpr double autoBankIdleMs = 3000.0;
constexpr double ctrlHoldMs = 120.0;
constexpr const char* recordTakeName = "Record";
} // namespace

void TSREditor::armRecording (bool overdub, bool on)
{
    auto& sequencer = tsrProcessor.sequencerModel;
    // The snapshot comes before the flag: the audio thread records from the next block on.
    if (on && !sequencer.recordMode.load() && !sequencer.overdubMode.load() && !recordTake.running)
        startRecordTake();
    (overdub ? sequencer.overdubMode : sequencer.recordMode).store (on);
}

void TSREditor::startRecordTake()
{
    recordTake.before = tsrProcessor.sequenceEdits.captureSequence ({}, -1);
    recordTake.running = true;
    recordTakeEdit.opened();
}

void TSREditor::endRecordTake()
{
    if (!recordTake.running)
        return;
    recordTake.running = false;
    recordTakeEdit.closed();
    tsrProcessor.sequenceEdits.commitSequenceEdit (recordTake.before, recordTakeName, true);
}

juce::String TSREditor::recordTakeStep() const
{
    return recordTake.running && tsrProcessor.sequenceEdits.changedSince (recordTake.before) ? recordTakeName
                                                                                             : juce::String();
}

void TSREditor::followBulkAssignment()
{
    const auto& mapping = tsrProcessor.midiMapping;
    const int next = mapping.bulkLearnPad.load();
    if (next == bulkAnnounced)
        return;

    const int start = mapping.bulkLearnStart.load();
    juce::String text;
    if (next < 0)
        text = mapping.bulkLearnDone.load()
                   ? "ASSIGN PADS IN BULK: done - pads " + padCode (start) + "-" +
                         padCode (start / PadTable::padsPerBank * PadTable::padsPerBank +
                                  PadTable::padsPerBank - 1) +
                         " have their notes (MIDI mode shows them)."
                   : juce::String ("ASSIGN PADS IN BULK stopped.");
    else
    {
        text = "ASSIGN PADS IN BULK: hit the pad on your controller for pad " + padCode (next);
        if (next > start)
            text << "  (pads " << padCode (start) << "-" << padCode (next - 1) << " done)";
        text << "  -  Esc stops";
    }
    // The end of a run that was never announced says nothing.
    if (next >= 0 || bulkAnnounced >= 0)
        tsrProcessor.setStatus (text, 0);
    bulkAnnounced = next;
    padGrid.repaint();
}

void TSREditor::followBankHits (double now)
{
    const auto& engine = tsrProcessor.samplerEngine;
    for (size_t bank = 0; bank < lastBankHits.size(); ++bank)
    {
        const int hits = engine.bankHits[bank].load (std::memory_order_relaxed);
        if (hits != lastBankHits[bank])
        {
            lastBankHits[bank] = hits;
            bankHitTimes[bank] = now;
        }
    }
}

void TSREditor::followAutoBank (double now)
{
    const auto& engine = tsrProcessor.samplerEngine;
    if (!(bool)tsrProcessor.getUiState().getProperty ("autoBank", true) ||
        !(engine.hostPlaying.load() || engine.playing.load()) || bankView.sampleBankView ||
        sampleEditor.isVisible() || askOverlay.isVisible() || now - activityTime < autoBankIdleMs)
        return;

    auto& pads = tsrProcessor.padTable;
    const int banks = juce::jlimit (1, PadTable::maxBanks, pads.getNumBanks());
    int recent = 0, lastRecent = -1;
    for (int bank = 0; bank < banks; ++bank)
        if (now - bankHitTimes[(size_t)bank] < recentHitMs)
        {
            ++recent;
            lastRecent = bank;
        }
    const int active = pads.getActiveBank();
    if (recent != 1 || lastRecent == active ||
        now - bankHitTimes[(size_t)juce::jlimit (0, PadTable::maxBanks - 1, active)] <= activeBankRestMs)
        return;

    const int bank = juce::jlimit (0, banks - 1, lastRecent);
    pads.setActiveBank (bank);
    selectPad (bank * PadTable::padsPerBank + selectedPad() % PadTable::padsPerBank);
    updateBankKeys();
    padGrid.repaint();
}

void TSREditor::followCtrlBankView (double now)
{
    const auto& machine = ui::EditorEnvironment::current();
    // The keys held now are a round trip to the window system; without the keyboard focus the
    // view is never wanted, so Ctrl then counts as up and nothing is asked.
    const bool focused = machine.isForeground() && machine.hasKeyboardFocus (*this);
    const bool ctrl = focused && machine.currentModifiers().isCtrlDown();
    if (!ctrl)
    {
        bankView.ctrlDownTime = 0.0;
        bankView.ctrlUsed = false;
    }
    else if (bankView.ctrlDownTime == 0.0)
        bankView.ctrlDownTime = now;

    const bool wanted = ctrl && !bankView.ctrlUsed && !askOverlay.isVisible() && !aboutOverlay.isVisible() &&
                        !updateOverlay.isVisible() && now - bankView.ctrlDownTime >= ctrlHoldMs;
    if (wanted == bankView.sampleBankView)
        return;

    bankView.sampleBankView = wanted;
    if (wanted)
    {
        noteActivity();
        bankView.sampleBankPage = tsrProcessor.sampleBanks.getCurrentBank() / 4;
    }
    updateBankKeys();
    padGrid.repaint();
    chassis.repaint (instrumentRow);
    chassis.repaint (layoutAreas[bankRow]);
    chassis.repaint (layoutAreas[padInfoBlock]);
}

void TSREditor::followEngineReplies()
{
    auto& engine = tsrProcessor.samplerEngine;
    const bool tapChop = sampleEditor.isTapChopRunning();
    if (!tapChop)
        if (const int wanted = bankView.sampleBankView ? 2 : 0; engine.tapChopMode.load() != wanted)
            engine.tapChopMode.store (wanted);

    PlayheadReply reply;
    while (engine.popReply (reply))
    {
        if (sampleEditor.isVisible() && sampleEditor.isTapChopRunning())
            sampleEditor.handleTapReply (reply.requestId, reply.frame);
        else if (!tapChop && bankView.sampleBankView)
        {
            auto& banks = tsrProcessor.sampleBanks;
            const int position = juce::jlimit (0, 15, reply.requestId % PadTable::padsPerBank);
            bool playable = false;
            {
                const juce::ScopedLock lock (banks.getLock());
                const auto& slot = banks.slot (SampleBankTable::clampSlot (position + 16 * banks.getCurrentBank()));
                playable = slot.state == LoadState::loaded && slot.asset != nullptr;
            }
            if (playable)
                pressSampleSlot (position);
        }
    }
}

void TSREditor::followRecordTake()
{
    const auto& sequencer = tsrProcessor.sequencerModel;
    const bool armed = sequencer.recordMode.load() || sequencer.overdubMode.load();
    // Armed by something other than armRecording, or still armed after a take was ended by
    // another step or dropped with its project: the take starts from what is there now.
    if (armed && !recordTake.running)
        startRecordTake();
    else if (!armed)
        endRecordTake();
}

void TSREditor::followLeds (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (!child->isVisible())
            continue;
        if (auto* key = dynamic_cast<ui::HardwareButton*> (child); key != nullptr && key->hasLed())
        {
            if (key->isLedLit() != key->wasLitWhenPainted())
                key->repaint();
        }
        else
            followLeds (*child);
    }
}

void TSREditor::followClipHold (double now)
{
    auto& clipped = tsrProcessor.samplerEngine.clipped;
    if (!clipped.load())
        return;
    // A clip time later than now was not seen on this clock (an editor that ran on another
    // one, as each test's machine is): the hold starts now.
    if (clipSeenTime == 0.0 || now < clipSeenTime)
        clipSeenTime = now;
    else if (now - clipSeenTime > clipHoldMs)
    {
        clipped.store (false);
        clipSeenTime = 0.0;
    }
}

void TSREditor::followTriggers()
{
    const int serial = tsrProcessor.samplerEngine.triggerSerial.load();
    if (serial != lastTriggerCount)
    {
        lastTriggerCount = serial;
        chassis.repaint (896, 748, 484, 36);
    }

    // Every sixth tick looks for what the pad info block and the page title show changing
    // without a tick seeing it; what still looks as it was painted is left alone.
    if (++tickCount % 6 == 0)
    {
        updateBankKeys();
        if (padInfoLook() != paintedPadInfo)
            chassis.repaint (layoutAreas[padInfoBlock]);
        if (pageTitleLook() != paintedPageTitle)
            chassis.repaint (pageTitleBand);
    }
}

} // namespace tsr
