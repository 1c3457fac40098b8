#include "SilentLog.h"

#include "setup/system/FileCalls.h"
#include "setup/system/HeldFolder.h"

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
    // The log's folder is one the user named, and may write to: it is held, and the log and
    // its scratch file are reached through its handle only.
    const auto folder = HeldFolder::open (log.getParentDirectory(), false);
    const auto temporary = files::temporaryIn (folder, log.getFileName());

    juce::MemoryInputStream in (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    const auto written =
        files::writeNewFile (in, folder, temporary, static_cast<juce::int64> (text.getNumBytesAsUTF8()));
    auto replaced = false;

    for (int attempt = 0; written.has_value() && !replaced && attempt < 5; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (100);

        replaced = folder.rename (temporary, log.getFileName(), true, written->identity);
    }

    // A write that failed deleted what it made: a name it could not make holds no file of
    // this run's.
    if (written.has_value())
        folder.remove (temporary, written->identity);

    return replaced;
}

} // namespace ovrix::setup
