#pragma once

#include <juce_core/juce_core.h>

namespace ovrix::setup
{

/** The silent mode's log: "OK" or "ERROR " and the error text, then the action log's lines,
    every line ended by CR LF (line feeds inside the texts too); an empty action log leaves
    one empty line after the status line. */
juce::String silentLogText (const juce::String& error, const juce::StringArray& actionLog);

/** Writes the text as UTF-8 without a byte-order mark into a new file beside the log, which
    then replaces the log (a few attempts, for a reader that holds it open a moment). When
    that file cannot be made, nothing is written and the log stays as it was. */
bool writeSilentLog (const juce::File& log, const juce::String& text);

} // namespace ovrix::setup
