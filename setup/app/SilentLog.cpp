#include "SilentLog.h"

#include "platform/FileReplace.h"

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
    const auto temporary = log.getSiblingFile (log.getFileName() + ".ovrix-new");
    temporary.deleteFile();
    auto written = false;

    {
        juce::FileOutputStream out (temporary, 16384);

        if (! out.openedOk())
            return false;

        written = out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    auto replaced = false;

    for (int attempt = 0; written && ! replaced && attempt < 5; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (100);

        replaced = tsr::platform::replaceFile (log, temporary);
    }

    temporary.deleteFile();
    return replaced;
}

} // namespace ovrix::setup
