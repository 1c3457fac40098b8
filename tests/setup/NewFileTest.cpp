#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace ovrix::setup
{
namespace new_file
{
using namespace test;

// The installer writes every file it makes under a temporary name beside its target first,
// with administrator rights, in folders the user may write to (the user's settings folder, a
// program folder of the user's choosing). Between the look that the name is free and the
// write, such a user could put something at that name which carries the write into a file
// only the administrator may change:
//
//     ovrix Tessara.settings.ovrix-new -> other.txt    a link
//     ovrix Tessara.settings.ovrix-new == other.txt    the same file under a second name
//     other.txt                                        must keep its bytes
//
// The name is taken from the installer's own seam, right before the file is made. The write
// fails, and the operation with it.

/** A settings file of the standalone program with an audio device, so the reset rewrites it. */
constexpr const char* settingsWithADevice = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                                            "  <VALUE name=\"audioSetup\" val=\"ALSA\"/>\r\n"
                                            "  <VALUE name=\"windowX\" val=\"140\"/>\r\n</PROPERTIES>\r\n";

struct Writer
{
    const char* name;
    std::function<juce::String (SetupRoot&)> run;
};

const std::array<Writer, 2> writers {{
    { "the reset's temporary settings file",
      [] (SetupRoot& setup)
      {
          const auto settings = juce::File (setup.engine().userDataFolder()).getChildFile ("ovrix Tessara.settings");
          settings.getParentDirectory().createDirectory();
          settings.replaceWithText (settingsWithADevice);
          return setup.engine().reset (true, false);
      } },
    { "a payload file's temporary copy in an install",
      [] (SetupRoot& setup)
      {
          auto& engine = setup.engine();
          return engine.install (engine.defaultOptions(), engine.readInstalled(), {});
      } },
}};

TEST (NewFile, ANameTakenBeforeTheWriteCarriesItNowhere)
{
    for (const auto& writer : writers)
    {
        for (const auto& [how, what] : takenNames)
        {
            SCOPED_TRACE (juce::String (writer.name) + ", " + what);
            SetupRoot setup;
            const auto other = setup.tempFolder().getChildFile ("other.txt");
            ASSERT_TRUE (other.replaceWithText ("not the installer's"));

            bool tried = false, taken = false;
            const BeforeChangeHook hook ([&] (const juce::File& file)
            {
                if (tried || ! file.getFileName().endsWith (".ovrix-new"))
                    return;

                tried = true;
                taken = takeName (how, file, other);
            });

            const auto error = writer.run (setup);

            ASSERT_TRUE (tried);
#if JUCE_WINDOWS
            // Windows may not let this process make symbolic links; a second name it always can.
            if (! taken && how == TakenName::link)
                continue;
#endif
            EXPECT_TRUE (taken);
            EXPECT_NE (error, juce::String());
            EXPECT_EQ (other.loadFileAsString(), juce::String ("not the installer's")) << error;
        }
    }
}

} // namespace new_file
} // namespace ovrix::setup
