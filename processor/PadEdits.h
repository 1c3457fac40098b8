#pragma once

#include "PadContent.h"

#include "engine/model/PadParamTable.h"

#include <array>
#include <cstdint>

namespace tsr
{

class TSRProcessor;

/** The processor's edits of what a pad plays: putting a sample on a pad, clearing, copying
    and pasting pads, colours, banks, a sample's tune and tempo factor, and the commands that
    play pads and audition samples. Content changes are undo steps (PadContentAction); the
    parameter, order and colour copies that come with a paste are not.

    Message thread only. The pad table's lock is held while a record is read or written,
    never while the engine or the undo history is called. Pads are clamped into 0 … 415. */
class PadEdits
{
public:
    explicit PadEdits (TSRProcessor& processor) : processor (processor) {}

    /** Sample, files, label, slice and state from the record; region and loop from the row,
        or, for a pad without a sample, the region and loop its record remembers. */
    PadContent capturePadContent (int pad) const;

    /** Writes the content into the model (undo and redo call it) and announces the change.
        Any load in flight for the pad goes stale; content that was loading loads its file
        anew. */
    void applyPadContent (int pad, const PadContent& content);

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
        PadContent content;
        std::array<float, numPadParams> values{};
        std::uint64_t order = 0;
        juce::uint32 colour = 0;
    };

    const Clipboard& clipboard() const noexcept { return padClipboard; }

private:
    /** Values through the pad table's value rule, and the effect order; not undoable. */
    void copyRow (const std::array<float, numPadParams>& values, std::uint64_t order, int toPad);
    void performContent (int pad, PadContent after, const juce::String& name);

    TSRProcessor& processor;
    Clipboard padClipboard;
};

} // namespace tsr
