/*
 * Turns control requests into changes of pad parameters, sequencer state and engine flags.
 * setPadParam works out a new value from the stored one, setHostParam hands its request to a
 * callback if one is set, and triggerAction carries out one command per press. Toggles and steps
 * start from the state held at that moment, so their result depends on earlier changes.
 */
#include "SamplerEngine.h"

#include "engine/model/PadParamRules.h"

#include <algorithm>

namespace tsr
{

void SamplerEngine::setPadParam (int pad, int param, float value, bool relative, float delta)
{
    if (param < 0 || param >= numPadParams)
        return;

    // A negative pad means the selected one, and a pad past the end becomes the last pad.
    const int row =
        pad < 0 ? PadTable::clampPad (pads.getSelectedPad()) : std::min (pad, PadTable::numPads - 1);
    const float current = pads.param (row, param);
    const auto& info = padParamTable[(size_t)param];

    float next;
    // A negative value asks for a step instead of a setting. A choice from 0 to 3 goes from 2 to 3
    // and from 3 back to 0, with 0.01 allowed for rounding; other continuous values swap between
    // their ends. In relative mode a non-negative value is otherwise ignored and only delta
    // counts.
    if (value >= 0.0f)
    {
        const float normalised = relative ? paramValueToNormalised (param, current) + delta : value;
        next = paramNormalisedToValue (param, normalised);
    }
    else if (info.unit == ParamUnit::onOff)
        next = current >= 0.5f ? 0.0f : 1.0f;
    else if (info.unit == ParamUnit::choice)
        next = current + 1.0f > info.max + 0.01f ? info.min : current + 1.0f;
    else
        next = current <= info.defaultValue ? info.max : info.min;

    pads.setParam (row, param, next);
}

void SamplerEngine::setHostParam (int index, float value, bool relative, float delta)
{
    if (hostParamCallback)
        hostParamCallback (index, value, relative, delta);
}

void SamplerEngine::triggerAction (int action, int arg, bool pressed)
{
    if (!pressed)
        return;

    // At least one bank is assumed, which keeps the modulo below from dividing by zero.
    const int numBanks = std::clamp (pads.getNumBanks(), 1, PadTable::maxBanks);
    const int bank = std::clamp (pads.getActiveBank(), 0, numBanks - 1);
    const int selected = PadTable::clampPad (pads.getSelectedPad());
    const auto toggle = [] (std::atomic<bool>& flag) { flag.store (!flag.load()); };

    switch ((MidiMapping::Action)action)
    {
        case MidiMapping::Action::bankNext:
            pads.setActiveBank ((bank + 1) % numBanks);
            break;
        case MidiMapping::Action::bankPrevious:
            // Adding numBanks - 1 steps back without going negative: bank 0 of 4 becomes 3.
            pads.setActiveBank ((bank + numBanks - 1) % numBanks);
            break;
        case MidiMapping::Action::bankSelect:
            if (arg >= 0 && arg < numBanks)
                pads.setActiveBank (arg);
            break;
        case MidiMapping::Action::sequencerPlayStop:
            if (sequencer.playing.load())
            {
                sequencer.playing.store (false);
                sequencer.recordMode.store (false);
                sequencer.overdubMode.store (false);
            }
            else
                sequencer.playing.store (true);
            break;
        case MidiMapping::Action::sequencerRec:
            sequencer.overdubMode.store (false);
            toggle (sequencer.recordMode);
            for (auto& word : sequencer.lanesCleared)
                word.store (0);
            break;
        case MidiMapping::Action::sequencerOverdub:
            sequencer.recordMode.store (false);
            toggle (sequencer.overdubMode);
            break;
        case MidiMapping::Action::noteRepeat:
            toggle (noteRepeat);
            break;
        case MidiMapping::Action::maxVelocity:
            toggle (fullLevel);
            break;
        case MidiMapping::Action::sixteenSteps:
            // Stored before the flag flips, so a reader that sees the mode on finds the new pad.
            sixteenPad.store (selected);
            toggle (sixteenLevels);
            break;
        case MidiMapping::Action::selectNextPad:
            // Only the position within the bank is kept, so the result always lies in the active
            // bank. With 16 pads a bank, pad 35 and bank 0 give pad 4.
            pads.setSelectedPad (bank * PadTable::padsPerBank +
                                 (selected % PadTable::padsPerBank + 1) % PadTable::padsPerBank);
            break;
        case MidiMapping::Action::selectPreviousPad:
            // Adding 15 is one step back only while a bank has 16 pads.
            pads.setSelectedPad (bank * PadTable::padsPerBank +
                                 (selected % PadTable::padsPerBank + 15) % PadTable::padsPerBank);
            break;
        default:
            break;
    }
}

} // namespace tsr
