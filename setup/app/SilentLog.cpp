#include "SilentLog.h"

#include "platform/FileReplace.h"
#include "setup/system/FileCalls.h"

namespace ovrix::setup
{

juce::String silentLogText (const juce::String& error, const juce::StringArray& actionLog)
{
    juce::StringArray lines;
    lines.add (error.isEmpty() ? juce::String ("OK") : "ERROR " + error);

    if (actionLog.isEmpty())
        lines.add ({});
    else
        lines.addArray (actionLog);

    juce::String text;

    for (const auto& line : lines)
        text << line.replace ("\r\n", "\n").replace ("\n", "\r\n") << "\r\n";

    return text;
}

bool writeSilentLog (const juce::File& log, const juce::String& text)
{
    const auto temporary = files::temporaryBeside (log);

    juce::MemoryInputStream in (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    const auto written = files::writeNewFile (in, temporary, static_cast<juce::int64> (text.getNumBytesAsUTF8()));
    auto replaced = false;

    for (int attempt = 0; written && ! replaced && attempt < 5; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (100);

        replaced = tsr::platform::replaceFile (log, temporary);
    }

    // A write that failed deleted what it made: a name it could not make holds no file of
    // this run's.
    if (written)
        temporary.deleteFile();

    return replaced;
}

} // namespace ovrix::setup
