#pragma once

#include "PadContent.h"

namespace tsr
{

class TSRProcessor;

/** The processor's edits of what a pad plays: putting a sample on a pad, clearing, copying
    and pasting pads, colours, banks, a sample's tune and tempo factor, and the commands that
    play pads and audition samples. Content changes are undo steps (PadContentAction), with
    the parameters, effect order and colour a copy or a paste brings along.

    Message thread only. The pad table's lock is held while a record is read or written,
    never while the engine or the undo history is called. Pads are clamped into 0 … 415. */
class PadEdits
{
public:
    explicit PadEdits (TSRProcessor& processor) : processor (processor) {}

    /** Sample, files, label, slice, state and colour from the record; parameters, effect
        order, region and loop from the row, or, for a pad without a sample, the region and
        loop its record remembers. */
    PadContent capturePadContent (int pad) const;

    /** Writes the given fields of the content into the model (undo and redo call it) and
        announces the change. When the sample is among them, any load in flight for the pad
        goes stale and content that was loading loads its file anew. */
    void applyPadContent (int pad, const PadContent& content, const PadFields& fields);

    /** The pad as it is with this sample put on it: region [start, end) (end not above start:
        the whole sample), loop = region, no label; without a sample an empty pad. */
    PadContent sampleContent (int pad, SampleAsset::Ptr asset, int start, int end, int slice) const;

    /** Records the change of the pad to after as one undo step of that name, opening a
        transaction of that name first when open is set. */
    void putPadContent (int pad, PadContent after, const juce::String& name, bool open);

    /** Records a change the pad has had already (a gesture that moved it live), from before
        to after, as one undo step as putPadContent does. */
    void recordPadChange (int pad, PadContent before, PadContent after, const juce::String& name, bool open);

    /** Puts the sample on the pad with region [start, end) (end not above start: the whole
        sample) as one undo step, opening a transaction of that name when open is set. */
    void setPadSample (int pad, SampleAsset::Ptr asset, int start, int end, int slice, const juce::String& name,
                       bool open);

    void clearPad (int pad);
    void copySoundToPad (int sourcePad, int targetPad);
    void copyPad (int pad);
    void pastePad (int pad);
    void setPadColour (int pad, juce::uint32 argb);
    bool addBank();

    /** The stored tune and tempo factor of the sample's key onto the sample. */
    void applySampleSettings (SampleAsset& asset);
    void setSampleBpmFactor (SampleAsset* asset, float factor);

    // One engine command each; false when the command queue is full.
    bool padNoteOn (int pad, float velocity, int source);
    bool padNoteOff (int pad, int source);
    bool auditionSample (SampleAsset::Ptr asset, int start, int end);

    struct Clipboard
    {
        bool valid = false;
        PadContent content; // with the pad's parameters, effect order and colour
    };

    const Clipboard& clipboard() const noexcept { return padClipboard; }

private:
    void writeSample (int pad, const PadContent& content);

    TSRProcessor& processor;
    Clipboard padClipboard;
};

} // namespace tsr
