#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace ovrix::setup
{
namespace new_file
{
using namespace test;

// The installer writes every file it makes, a copy too, under a temporary name beside its
// target first, with administrator rights, in folders the user may write to (the user's
// settings folder, a program folder of the user's choosing). Between the look that the name
// is free and the write, such a user could put something at that name which carries the
// write into a file only the administrator may change, or a file of their own:
//
//     ovrix Tessara.settings.ovrix-new -> other.txt    a link
//     ovrix Tessara.settings.ovrix-new                 a file of the user's
//     ovrix Tessara.settings.ovrix-new == other.txt    the same file under a second name
//     other.txt                                        must keep its bytes
//
// The name is taken from the installer's own seam, right before the file is made. The write
// fails, and the operation with it.

/** A settings file of the standalone program with an audio device, so the reset rewrites it. */
constexpr const char* settingsWithADevice = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                                            "  <VALUE name=\"audioSetup\" val=\"ALSA\"/>\r\n"
                                            "  <VALUE name=\"windowX\" val=\"140\"/>\r\n</PROPERTIES>\r\n";

/** One way the installer makes a file: the end of the name it is made under, what runs
    before the name may be taken, and the operation, which gives its error. */
struct Writer
{
    const char* name;
    const char* madeAs;
    std::function<void (SetupRoot&)> prepare;
    std::function<juce::String (SetupRoot&)> run;
};

juce::String install (SetupRoot& setup)
{
    auto& engine = setup.engine();
    return engine.install (engine.defaultOptions(), engine.readInstalled(), {});
}

juce::File copiedFile (SetupRoot& setup) { return setup.root().getChildFile ("copy.exe"); }

const std::array<Writer, 6> writers {{
    { "the reset's temporary settings file", ".ovrix-new", [] (SetupRoot&) {},
      [] (SetupRoot& setup)
      {
          const auto settings = juce::File (setup.engine().userDataFolder()).getChildFile ("ovrix Tessara.settings");
          settings.getParentDirectory().createDirectory();
          settings.replaceWithText (settingsWithADevice);
          return setup.engine().reset (true, false);
      } },
    { "a payload file's temporary copy in an install", ".ovrix-new", [] (SetupRoot&) {}, install },
    { "a copy (files::copyFile)", "copy.exe", [] (SetupRoot&) {},
      [] (SetupRoot& setup)
      { return juce::String (files::copyFile (setup.setupProgram(), copiedFile (setup)) ? "" : "not copied"); } },
    { "a copy's temporary file (files::copyOver)", "copy.exe.ovrix-new", [] (SetupRoot&) {},
      [] (SetupRoot& setup)
      {
          return juce::String (files::copyOver (setup.setupProgram(), copiedFile (setup)) == files::Placed::newFile
                                   ? ""
                                   : "not copied");
      } },
    { "the setup's temporary copy of itself in an install", "ovrix Tessara Setup.exe.ovrix-new", [] (SetupRoot&) {},
      install },
    { "a moved file's temporary copy", ".ovrix-new", [] (SetupRoot& setup) { setup.installDefault(); },
      [] (SetupRoot& setup)
      {
          auto options = setup.engine().defaultOptions();
          options.appDir = setup.root().getChildFile ("Elsewhere").getFullPathName();
          return setup.engine().move (setup.engine().readInstalled(), options, {});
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
            writer.prepare (setup);
            const auto other = setup.tempFolder().getChildFile ("other.txt");
            ASSERT_TRUE (other.replaceWithText ("not the installer's"));

            bool tried = false, taken = false;
            juce::File name;
            const BeforeChangeHook hook ([&] (const juce::File& file)
            {
                if (tried || ! file.getFileName().endsWith (writer.madeAs))
                    return;

                tried = true;
                name = file;
                taken = takeName (how, file, other);
            });

            const auto error = writer.run (setup);

            ASSERT_TRUE (tried);
#if JUCE_WINDOWS
            // Windows may not let this process make symbolic links, and wine makes none; a file
            // or a second name at the name meets the same refusal.
            if (! taken && how == TakenName::link)
                continue;
#endif
            EXPECT_TRUE (taken);
            EXPECT_NE (error, juce::String());
            EXPECT_EQ (other.loadFileAsString(), juce::String ("not the installer's")) << error;

            // What was put at the name is no file of the installer's, and stays there as it was.
            EXPECT_EQ (name.loadFileAsString(), juce::String ("not the installer's")) << error;
        }
    }
}

// A file the write made but could not finish is deleted again, so no unfinished file stands
// at its name. A stream that ends early, or runs on, stands for a write the disk cut short.
TEST (NewFile, AnUnfinishedFileIsDeletedAgain)
{
    const juce::String text ("the settings as written");

    for (const auto& [what, expectedSize] : {std::pair ("fewer bytes than expected", text.length() + 1),
                                             std::pair ("more bytes than expected", text.length() - 1)})
    {
        SCOPED_TRACE (what);
        SetupRoot setup;
        const auto file = setup.tempFolder().getChildFile ("written.ovrix-new");
        juce::MemoryInputStream in (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);

        EXPECT_FALSE (files::writeNewFile (in, file, expectedSize));
        EXPECT_FALSE (file.exists());
    }
}

} // namespace new_file
} // namespace ovrix::setup
