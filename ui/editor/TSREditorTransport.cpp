// The hooks of the soft keys, the transport and tempo keys, the performance keys and the region
// fields, and the tick's duties that keep the instrument keys, the header keys, the idle lights
// and select-on-hit in step with the engine. Every toggle reads the engine's flag at the press
// and writes its negation; no key keeps a state of its own.
#include "TSREditor.h"

#include "ui/look/EditorEnvironment.h"

namespace tsr
{
namespace
{
constexpr double idleAfterMs = 30000.0;
// Row parameter behind KEEP LENGTH: pressKeepLength writes 1 for STRETCH and 0 for RESAMPLE.
constexpr int timeModeParam = 19;
constexpr int regionFieldStep = 64; // frames per wheel step on a region field; one with SHIFT

void toggle (std::atomic<bool>& flag)
{
    flag.exchange (!flag.load());
}
} // namespace

void TSREditor::connectTransport()
{
    for (int i = 0; i < softKeys.size(); ++i)
        softKeys[i]->onClick = [this, i] { softKey (i); };

    auto& engine = tsrProcessor.samplerEngine;
    recKey.onClick = [this] { pressRec(); };
    overdubKey.onClick = [this] { pressOverdub(); };
    stopKey.onClick = [this] { pressStop(); };
    playKey.onClick = [this] { pushEngineCommand (EngineCommand::sequencerPlay); };
    fromStartKey.onClick = [this] { pushEngineCommand (EngineCommand::playFromStart); };
    tapTempoKey.onClick = [this] { pressTapTempo(); };
    clickKey.onClick = [&engine] { toggle (engine.metronome); };

    // Shows the engine's current tempo, whereas typing and the wheel below write the internal one;
    // the two can differ while the host plays.
    tempoField.display = [&engine]
    { return ui::tempoText (engine.currentBpm.load(), engine.hostPlaying.load()); };
    tempoField.onTextEntered = [&engine] (const juce::String& text)
    {
        // Text that parseTempo refuses leaves the tempo untouched, and the false returned tells
        // the field so.
        const auto bpm = ui::parseTempo (text);
        if (bpm)
            engine.internalBpm.exchange (*bpm);
        return bpm.has_value();
    };
    tempoField.onNudge = [&engine] (int steps, bool fine)
    { engine.internalBpm.exchange (ui::nudgedTempo (engine.internalBpm.load(), steps, fine)); };
    tempoField.refreshText();

    noteVariation.onValueChange = [this, &engine]
    { engine.variationAmount.exchange ((float)noteVariation.getValue()); };
    maxVelocityKey.onClick = [&engine] { toggle (engine.fullLevel); };
    sixteenStepsKey.onClick = [this] { pressSixteenSteps(); };
    noteRepeatKey.onClick = [&engine] { toggle (engine.noteRepeat); };
    keepLengthKey.onClick = [this] { pressKeepLength(); };
    instrumentKey.onClick = [this, &engine] { setInstrumentMode (!engine.instrument.load()); };
    octaveDownKey.onClick = [this] { shiftInstrumentOctave (-1); };
    octaveUpKey.onClick = [this] { shiftInstrumentOctave (1); };

    // field and end are captured by value, because the hook runs long after the loop variable is
    // gone. Three wheel steps move the region edge by 192 frames, or by 3 with SHIFT. The inner
    // lambda reads regionValue when it runs, so the step starts from the edge as it is then.
    for (auto* field : {&regionStartField, &regionEndField})
        field->onNudge = [this, field, end = field == &regionEndField] (int steps, bool fine)
        {
            if (selectedSample() != nullptr)
                notches.notch (field, selectedTarget(),
                               [this, end, steps, fine]
                               { quickSet (end, regionValue (end) + steps * (fine ? 1 : regionFieldStep)); });
        };
}

//==============================================================================
void TSREditor::pressRec()
{
    auto& sequencer = tsrProcessor.sequencerModel;
    // REC and overdub exclude each other, so the other flag goes down first. Coming from overdub,
    // recordTake is still running, so armRecording takes no second snapshot and the take goes on
    // under the new mode.
    sequencer.overdubMode.store (false);
    armRecording (false, !sequencer.recordMode.load());
    // The next take replaces lanes afresh.
    for (auto& word : sequencer.lanesCleared)
        word.store (0);
    // The hint appears only when this press armed REC and the sequencer stands still.
    if (sequencer.recordMode.load() && !tsrProcessor.samplerEngine.playing.load())
        tsrProcessor.setStatus (
            "REC: hit a pad to start recording - the pattern grows as long as you play. STOP ends the take.",
            0);
}

void TSREditor::pressOverdub()
{
    auto& sequencer = tsrProcessor.sequencerModel;
    // The mirror of pressRec, except that lanesCleared is left alone: overdub does not ask for
    // lanes to be replaced afresh.
    sequencer.recordMode.store (false);
    armRecording (true, !sequencer.overdubMode.load());
}

void TSREditor::pressStop()
{
    // A second STOP, with the sequencer already stopped, silences every voice too.
    if (!tsrProcessor.samplerEngine.playing.load())
        pushEngineCommand (EngineCommand::panic);
    // Both flags down is what followRecordTake waits for: on the next tick it ends the take and
    // commits it as one edit.
    tsrProcessor.sequencerModel.recordMode.store (false);
    tsrProcessor.sequencerModel.overdubMode.store (false);
    pushEngineCommand (EngineCommand::sequencerStop);
}

void TSREditor::pressTapTempo()
{
    // The first tap of a series gives no tempo, so the engine keeps its own until the second.
    if (const auto bpm = tapTempo.tap (ui::EditorEnvironment::current().highResolutionMillis()))
        tsrProcessor.samplerEngine.internalBpm.exchange (*bpm);
}

void TSREditor::pressSixteenSteps()
{
    auto& engine = tsrProcessor.samplerEngine;
    // The pad is stored before the flag is flipped, so a thread that sees the mode on also finds
    // the pad it belongs to.
    engine.sixteenPad.store (selectedPad());
    toggle (engine.sixteenLevels);
    // Switching the sixteen levels on turns the instrument off; switching them off does not bring
    // it back.
    if (engine.sixteenLevels.load() && engine.instrument.load())
        setInstrumentMode (false);
}

bool TSREditor::keepLengthOn() const
{
    // Looks at the instrument's pad, which need not be the selected one.
    const int row = PadTable::clampRow (tsrProcessor.samplerEngine.instrumentPad.load());
    return juce::roundToInt (tsrProcessor.padTable.param (row, timeModeParam)) == 1;
}

void TSREditor::pressKeepLength()
{
    const int row = PadTable::clampRow (tsrProcessor.samplerEngine.instrumentPad.load());
    // Read before setParam changes the answer, since the status text below depends on it too. Any
    // time mode other than 1 counts as off, so a press then sets STRETCH.
    const bool wasOn = keepLengthOn();
    tsrProcessor.padTable.setParam (row, timeModeParam, wasOn ? 0.0f : 1.0f);
    const auto code = padCode (row);
    tsrProcessor.setStatus (
        wasOn ? "KEEP LENGTH off: higher keys play " + code + " faster and shorter (TIME = RESAMPLE)."
              : "KEEP LENGTH: every key plays " + code + " at its own length (TIME = STRETCH, set in PAD).",
        0);
}

//==============================================================================
void TSREditor::followIdleLights (double now)
{
    // now must come from the same clock as lastActivityTime. An open overlay holds the show back
    // however long the editor has been idle.
    const bool wanted = (bool)tsrProcessor.getUiState().getProperty ("idleLights", true) &&
                        !askOverlay.isVisible() && !aboutOverlay.isVisible() && !updateOverlay.isVisible() &&
                        now - lastActivityTime >= idleAfterMs;
    padGrid.setIdleShow (wanted); // starts the show, and repaints, only on a change
}

void TSREditor::followInstrumentKeys()
{
    auto& engine = tsrProcessor.samplerEngine;
    const int pad = PadTable::clampRow (engine.instrumentPad.load());
    // Parameter 27 serves as the root note here: a root of 60 gives octaves -5 to 4.
    const auto [lowest, highest] =
        ui::instrumentOctaveRange (juce::roundToInt (tsrProcessor.padTable.param (pad, 27)));
    const bool on = engine.instrument.load();
    int octave = engine.instrumentOct.load();
    if (on && (octave < lowest || octave > highest))
    {
        // A new root (or instrument pad) can leave the octave out of reach.
        octave = juce::jlimit (lowest, highest, octave);
        // Written back to the engine so that it plays the octave the keys show; the checks below
        // use the corrected value as well.
        engine.instrumentOct.store (octave);
    }
    if (keepLengthKey.isVisible() != on)
        keepLengthKey.setVisible (on);
    octaveDownKey.setEnabled (on && octave > lowest);
    octaveUpKey.setEnabled (on && octave < highest);

    // Packs pad, octave and mode into one number, so a single comparison finds a change in any of
    // them. With the instrument on, octaves lie within -10 .. 9, so the lower part spans less than
    // 64 and pads never collide: pad 3, octave -1, on gives 192 - 2 + 16 + 1 = 207.
    const int state = pad * 64 + octave * 2 + 16 + (on ? 1 : 0);
    if (state != lastInstrumentState)
    {
        lastInstrumentState = state;
        padGrid.repaint();
        chassis.repaint (instrumentRow);
    }
}

void TSREditor::followHeaderKeys()
{
    polyKey.setCapText (polyKey.getToggleState() ? "POLY" : "MONO");
    const bool midiOut = tsrProcessor.samplerEngine.midiOut.load();
    // Sent without notification, so following the engine does not act like a press of the key.
    if (midiOutKey.getToggleState() != midiOut)
        midiOutKey.setToggleState (midiOut, juce::dontSendNotification);
    padGrid.selectOnHit = (bool)tsrProcessor.getUiState().getProperty ("selectOnHit", true);
}

} // namespace tsr
