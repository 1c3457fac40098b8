#pragma once

#include "engine/model/PadParamTable.h"
#include "ui/editor/Refreshable.h"
#include "ui/look/FocusTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr
{
class TSRProcessor;
}

namespace tsr::ui
{

/** The one road from every panel, overlay and bound widget to the editor and, through it, to
    the processor. TSREditor is its only implementation; panels receive it in their
    constructors and keep it for their whole life. Message thread only.

    The order of the operations is fixed. The first eleven are pure; the rest have the
    defaults below, so a reduced editor (or a test's fake) overrides only what it needs. */
class EditorServices
{
public:
    virtual ~EditorServices() = default;

    /** The processor the editor was made for. */
    virtual TSRProcessor& processor() = 0;
    /** The selected pad 0..415, read from the pad table on every call. */
    virtual int selectedPad() = 0;
    virtual void selectPad (int pad) = 0;
    /** The DATA wheel and the CURSOR keys act on a copy of this target from now on. */
    virtual void setFocus (const FocusTarget& target) = 0;
    virtual void showPadParamMenu (int paramIndex, juce::Component& anchor) = 0;
    virtual void showHostParamMenu (const juce::String& paramId, juce::Component& anchor) = 0;
    /** Appends r unless it is already registered. */
    virtual void addRefreshable (Refreshable* r) = 0;
    /** Removes r, keeping the order of the others; an unknown pointer is ignored. */
    virtual void removeRefreshable (Refreshable* r) = 0;
    virtual bool isMidiLearnTarget (int paramIndex) = 0;
    /** A question with one key per choice, confirming choice first and cancelling last;
        onChoice gets the chosen index after the question has closed. */
    virtual void ask (const juce::String& title, const juce::String& message,
                      const juce::StringArray& choices, std::function<void (int)> onChoice) = 0;
    virtual void showPadMenu (int pad, juce::Component& anchor) = 0;

    /** A short text over a pad's face; empty for none. */
    virtual juce::String padBadge (int pad) { return {}; }
    /** True when a running mode took the press and the pad must not play. */
    virtual bool interceptPadPress (int pad) { return false; }
    virtual void dropSliceOnPad (int slice, int pad) {}
    virtual void editPadSample (int pad) {}
    virtual void dropRegionOnPad (int fromPad, int toPad) {}
    virtual juce::String instrumentKeyLabel (int key) { return {}; }
    /** The user did something: ends the idle lights and restarts the idle clock. */
    virtual void noteActivity() {}
    /** The parameter row the FX page and the effect knobs edit. */
    virtual int fxChain() { return selectedPad(); }
    virtual juce::String fxChainName() { return {}; }
    virtual bool sampleBankMode() { return false; }
    virtual void pressSampleSlot (int position) {}
    virtual void showSampleMenu (int position, juce::Component& anchor) {}
    virtual void moveSampleSlot (int fromSlot, int position) {}
    virtual void dropSampleOnPad (int slot, int pad) {}
    virtual void markCtrlUsed() {}
    virtual void showSeqEditor (bool show) {}
    virtual bool isSeqEditorShown() { return false; }
    /** The hand on a pad-parameter control: it takes hold of a row, moves only through its
        hold (write runs while the hold stands on the row the move would write to now) and
        lets go. The editor keeps a hold (ControlHold) for each hand, the input source that
        pressed (handOf): two fingers on two knobs hold each their own. Without the editor
        every move writes. */
    virtual void takeParamHold (int row, int hand = 0) {}
    virtual bool moveParamHold (int row, const std::function<void()>& write, int hand = 0)
    {
        write();
        return true;
    }
    virtual void letGoParamHold (int hand = 0) {}

    /** The row a pad-parameter control edits: the selected pad for a voice parameter, the FX
        target's row for a parameter of an effect module. The index is clamped to 0..115. */
    int paramRow (int paramIndex)
    {
        const int index = juce::jlimit (0, numPadParams - 1, paramIndex);
        return padParamTable[(size_t)index].group < 0 ? selectedPad() : fxChain();
    }
};

} // namespace tsr::ui
