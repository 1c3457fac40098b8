#pragma once

#include <juce_core/juce_core.h>

namespace tsr::test
{

/** What a started child program wrote on the streams it was started with, and whether it
    ended within the time given. */
struct ChildOutput
{
    juce::String text;
    bool ended = false;
};

/** Reads everything a started child writes until it has ended. Afterwards ask the child for
    its exit code, never whether it is running: on Linux JUCE answers that question for a
    child already waited for by taking 0 as its exit code.

    JUCE's reader on Windows stops at the first moment it finds the pipe empty and then the
    child ended, looked at in that order: a child that writes its last lines and ends between
    the two looks leaves them in the pipe. Under wine on a loaded machine that is now and then
    the whole output of a short program. Once the child has ended, all it wrote is in the
    pipe, so a read after the wait takes the rest. On Linux the first read already ends at
    the end of the pipe; the wait matters there too, as JUCE answers 0 for the exit code of a
    child that has not been waited for, and keeps that answer. */
inline ChildOutput readChildOutput (juce::ChildProcess& process, int timeoutMs = 60000)
{
    ChildOutput output;
    output.text = process.readAllProcessOutput();
    output.ended = process.waitForProcessToFinish (timeoutMs);
    output.text += process.readAllProcessOutput();
    return output;
}

/** The text of readChildOutput. */
inline juce::String readAllOutput (juce::ChildProcess& process, int timeoutMs = 60000)
{
    return readChildOutput (process, timeoutMs).text;
}

} // namespace tsr::test
