#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tsr
{

/** Writes a file under a temporary name beside its target and puts it in the target's place
    only once every byte has been written, so a write that fails half-way (a full disk, a
    drive that goes away, a target another program holds) leaves the user's old file as it
    was. An unfinished temporary file is deleted when the replacer goes away.

    Every write through stream() is checked, including the ones whose callers ignore the
    answer, and so is the size of the closed file: a short write counts as a failure. */
class FileReplacer
{
public:
    explicit FileReplacer (const juce::File& target);
    ~FileReplacer();

    /** The stream into the temporary file, or null when it could not be opened. */
    juce::OutputStream* stream() noexcept;

    /** Flushes and closes the stream; false when the file could not be opened or any
        write into it failed. */
    bool finishWriting();

    /** Puts the finished file in the target's place; false when that is refused. Either
        way the target holds a whole file: the old one or the new one. */
    bool replaceTarget();

    /** Whether the temporary file is open and the target is not a folder; when not, error
        becomes "Cannot write " and the target's path. */
    bool checkOpen (juce::String& error);

    /** Finishes writing and replaces the target. On failure error becomes writeFailure when
        contentWritten is false or writing the file failed, else "Cannot write " and the
        target's path (the replace was refused). */
    bool commit (bool contentWritten, const juce::String& writeFailure, juce::String& error);

private:
    class CheckedStream;

    juce::File target;
    juce::TemporaryFile temp;
    std::unique_ptr<CheckedStream> out;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE (FileReplacer)
};

} // namespace tsr
