#pragma once

#include "ChainOrder.h"
#include "PadRecord.h"
#include "ParamRow.h"
#include "engine/sample/SampleAsset.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tsr
{

/** The pad model shared by the engine, the processor and the editor: a parameter row per pad
    (rows 0 … 415) and per sample-pool slot (row 416 + slot), a content record per pad, the
    banks in use, the active bank, the selected pad and a tune per bank.

    Threads
    - Rows are shared without locks: parameter values, region, loop, chain order and meters
      are atomics. The message thread and the audio thread (MIDI bindings, macros) both write
      values; the engine writes the meters.
    - The row's sample pointer is published after its region and loop. The pad record's
      counted reference keeps that sample alive. When the message thread replaces or clears a
      pad's sample while an audio reader is attached, the old reference is not dropped but
      handed over (takeReplacedSamples) to whoever serves the audio thread, which keeps it
      until the audio thread can no longer reach it; that is the sampler engine's keeper, and
      the threading notes in engine/SamplerEngine.h say how. The table itself never decides
      when a sample the audio thread may hold goes. With no reader attached (a table on its
      own), nothing reads the rows in real time and replaced samples go at once.
    - The lock guards the pad records and is never taken on the audio thread. Everything that
      takes it runs on the message thread.

    Every row index is clamped into 0 … 543, every pad into 0 … 415, every parameter into
    0 … 115 and every bank into 0 … 25. */
class PadTable
{
public:
    static constexpr int numPads = 416;
    static constexpr int padsPerBank = 16;
    static constexpr int maxBanks = 26;
    static constexpr int numSlotRows = 128;
    static constexpr int numRows = numPads + numSlotRows;
    static constexpr int firstSlotRow = numPads;

    PadTable();
    ~PadTable();

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** The record of a pad; hold the lock while reading or writing it. */
    PadRecord& pad (int padIndex) noexcept;
    const PadRecord& pad (int padIndex) const noexcept;

    /** A row stays at its address for the table's life. */
    ParamRow& row (int rowIndex) noexcept;
    const ParamRow& row (int rowIndex) const noexcept;

    float param (int rowIndex, int paramIndex) const noexcept;

    /** Clamps the value to the parameter's range and step, then stores it. Any thread. */
    void setParam (int rowIndex, int paramIndex, float value) noexcept;

    bool hasSample (int rowIndex) const noexcept;

    /** The 116 defaults and the identity chain order. */
    void resetRowParams (int rowIndex) noexcept;

    /** A pad row: defaults, identity order, no region, no sample and an empty record. A slot
        row (416 and above) has no sample or record, so only its values and order are reset. */
    void clearPad (int rowIndex);

    /** Puts a sample on a pad with region and loop [start, end) fitted into it: start < 0
        reads as 0 and end <= 0 as the sample's end. A slot row names pad 415, the record that
        always holds the sample; slot rows never carry one. A null sample empties the row but
        leaves the record's state. Message thread. */
    void setPadSample (int rowIndex, SampleAsset::Ptr asset, int start, int end);

    /** New region fitted into the row's sample, at least one frame; the loop is pulled inside.
        Nothing happens on a row without a sample. */
    void setRegion (int rowIndex, int start, int end) noexcept;

    /** New loop fitted into the current region, at least one frame. */
    void setLoop (int rowIndex, int start, int end) noexcept;

    void setNumBanks (int n) noexcept;
    int getNumBanks() const noexcept { return numBanks.load(); }
    void setActiveBank (int bank) noexcept;
    int getActiveBank() const noexcept { return activeBank.load(); }
    void setSelectedPad (int padIndex) noexcept;
    int getSelectedPad() const noexcept { return selectedPad.load(); }

    /** How many times the bank shown and the selected pad have changed, from any thread: a
        hand on a control tells a selection that went elsewhere and came back from one that
        stayed. */
    std::uint32_t bankChanges() const noexcept { return activeBankChanges.load(); }
    std::uint32_t selectionChanges() const noexcept { return selectedPadChanges.load(); }

    /** Semitones clamped into -24 … 24 and rounded, cents clamped into -100 … 100; a value
        that is not a number reads as the low end. */
    void setBankTune (int bank, float semitones, float cents) noexcept;
    float bankTune (int bank) const noexcept; // semitones + cents / 100
    float bankSemitones (int bank) const noexcept;
    float bankCents (int bank) const noexcept;
    void clearBankTunes() noexcept;
    /** "+2 st", "-1 st -20 ct", "0 st +5 ct". */
    juce::String bankTuneText (int bank) const;

    /** The first pad from first on, within the banks in use, with no sample that is neither
        loading nor missing its file (a failed pad counts as free); -1 when there is none. */
    int nextFreePad (int first) const;

    ChainOrder chainOrder (int rowIndex) const noexcept;
    /** Stores the order only when it is a permutation of 0 … 9. */
    void setChainOrder (int rowIndex, const ChainOrder& order) noexcept;
    /** Takes the module at one position out and puts it in at another; those between shift. */
    void moveChainSlot (int rowIndex, int from, int to) noexcept;

    /** Whether an audio thread reads the rows' samples (the engine attaches itself). While
        attached, replaced samples wait for takeReplacedSamples; detaching drops any that
        wait. Message thread. */
    void setAudioReaderAttached (bool attached);

    /** Moves the references of replaced or cleared pad samples into `into`. Message thread. */
    void takeReplacedSamples (std::vector<SampleAsset::Ptr>& into);

    /** Replaced samples waiting to be taken. */
    int numReplacedSamples() const;

    static int clampRow (int rowIndex) noexcept;
    static int clampPad (int padIndex) noexcept;
    static int clampBank (int bank) noexcept;

private:
    void publishSample (int rowIndex, SampleAsset* asset, int start, int end) noexcept;

    juce::CriticalSection lock;
    std::unique_ptr<ParamRow[]> rows;
    std::vector<PadRecord> pads;
    std::atomic<int> numBanks{2};
    std::atomic<int> activeBank{0};
    std::atomic<int> selectedPad{0};
    std::atomic<std::uint32_t> activeBankChanges{0};
    std::atomic<std::uint32_t> selectedPadChanges{0};
    std::array<std::atomic<float>, maxBanks> semitonesOfBank{};
    std::array<std::atomic<float>, maxBanks> centsOfBank{};
    std::array<std::atomic<float>, maxBanks> tuneOfBank{};
    void handOver (SampleAsset::Ptr previous);

    std::vector<SampleAsset::Ptr> replaced; // guarded by lock
    bool audioReaderAttached = false;        // guarded by lock

    JUCE_DECLARE_NON_COPYABLE (PadTable)
};

/** The bank's letter from A, then the position from 1 in two digits: 1, 4 gives "B05". */
juce::String bankPositionCode (int bank, int position);

/** "A01" … "Z16". */
juce::String padCode (int padIndex);

} // namespace tsr
