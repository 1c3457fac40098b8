/*
 * Puts a question between a chosen file and its write when the file already exists.
 */
#include "ReplaceQuestion.h"

#include "platform/PlatformPaths.h"

namespace tsr::ui
{

void writeAskingBeforeReplacing (EditorServices& services, const juce::File& file, const juce::String& what,
                                 std::function<void (const juce::File&)> write)
{
    if (!file.exists())
    {
        write (file);
        return;
    }
    const auto name = platform::fileNameOf (file.getFullPathName());
    // The callback holds its own copies of file and write, so the answer may come after this
    // function has returned.
    services.ask ("REPLACE " + name + "?", name + " already exists. REPLACE writes " + what + " over it.",
                  {"REPLACE", "CANCEL"},
                  [file, write = std::move (write)] (int choice)
                  {
                      if (choice == 0)
                          write (file);
                  });
}

} // namespace tsr::ui
