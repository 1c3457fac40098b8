#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tsr
{

/** A single-producer, single-consumer queue of plain records over a juce::AbstractFifo. The
    producer copies a whole record into a free slot before the write index moves, so the
    consumer reads it complete; neither side locks, waits or allocates. One slot always stays
    empty, so at most Size - 1 records wait at a time. The engine's two queues and who uses
    which end are described in SamplerEngine.h. */
template <typename Record, int Size>
class RecordFifo
{
public:
    RecordFifo() : fifo (Size) {}

    /** Producer side. False when full: the record is dropped. */
    bool push (const Record& record) noexcept
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 < 1)
            return false;
        records[(size_t)scope.startIndex1] = record;
        return true;
    }

    /** Consumer side. False when empty; otherwise the oldest record, whose slot is free again. */
    bool pop (Record& out) noexcept
    {
        const auto scope = fifo.read (1);
        if (scope.blockSize1 < 1)
            return false;
        out = records[(size_t)scope.startIndex1];
        return true;
    }

    int numReady() const noexcept { return fifo.getNumReady(); }

    /** Empties the queue; only while neither side uses it. */
    void reset() noexcept { fifo.reset(); }

    static constexpr int capacity = Size - 1;

private:
    juce::AbstractFifo fifo;
    std::array<Record, (size_t)Size> records{};

    JUCE_DECLARE_NON_COPYABLE (RecordFifo)
};

} // namespace tsr
