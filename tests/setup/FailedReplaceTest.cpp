#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace ovrix::setup
{
namespace failed_replace
{
using namespace test;

// The installer writes a file's new content beside it and then replaces it. A Windows replace
// that fails may already have taken the file away, or left it under another name, with the new
// content still beside it; it does so whenever another program, a virus scanner or an
// indexer, reads the new file without sharing its deletion at that moment:
//
//     ovrix Tessara.settings             the file replaced: gone?
//     ovrix Tessara.settings.ovrix-new   the new content, held by the scanner
//
// However the replace fails, a file stands at the name afterwards, with the old content or the
// new one, and the operation's message says which. Only a name that something else took
// meanwhile cannot take a file, and then the message says where the new content is kept.

/** A failure of the replace: how it leaves the files (true: the replace fails; false: the real
    replace runs), and what stands at the name when the operation is over. */
struct Failure
{
    const char* name;
    std::function<bool (const juce::File& target, std::unique_ptr<HeldForReading>& held)> leave;
    files::Placed expected;
};

bool takeTheNameByAFolder (const juce::File& target, std::unique_ptr<HeldForReading>&)
{
    return target.deleteFile() && target.getChildFile ("taken").create().wasOk();
}

#if JUCE_WINDOWS
// The replace takes the new file's name away, which the scanner does not share, and is refused
// before it touches the target.
constexpr files::Placed scannerOutcome = files::Placed::oldFile;
#else
// A file held open is renamed all the same.
constexpr files::Placed scannerOutcome = files::Placed::newFile;
#endif

const std::array<Failure, 6> failures {{
    { "the target kept (ERROR_UNABLE_TO_REMOVE_REPLACED)",
      [] (const juce::File&, std::unique_ptr<HeldForReading>&) { return true; }, files::Placed::oldFile },
    { "the target deleted, the new file under its own name (ERROR_UNABLE_TO_MOVE_REPLACEMENT)",
      [] (const juce::File& target, std::unique_ptr<HeldForReading>&) { return target.deleteFile(); },
      files::Placed::newFile },
    { "the target under another name (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)",
      [] (const juce::File& target, std::unique_ptr<HeldForReading>&)
      { return target.moveFileTo (target.getSiblingFile (target.getFileName() + ".replaced")); },
      files::Placed::newFile },
    { "the platform's own replace while a scanner reads the new file",
      [] (const juce::File& target, std::unique_ptr<HeldForReading>& held)
      {
          held = std::make_unique<HeldForReading> (scratchOf (target));
          return ! held->isHeld();
      },
      scannerOutcome },
    // The finished file cannot take the empty name by a rename while another program holds
    // it, so it is copied there, read from the very file written; once the scanner lets it go
    // the run removes it.
    { "the target deleted while a scanner reads the new file",
      [] (const juce::File& target, std::unique_ptr<HeldForReading>& held)
      {
          held = std::make_unique<HeldForReading> (scratchOf (target));
          return held->isHeld() && target.deleteFile();
      },
      files::Placed::newFile },
    { "the target deleted and its name taken by a folder", takeTheNameByAFolder, files::Placed::setAside },
}};

/** A settings file of the standalone program with an audio device, and the same without it,
    as the reset writes it back. */
constexpr const char* settingsWithADevice = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                                            "  <VALUE name=\"audioSetup\" val=\"ALSA\"/>\r\n"
                                            "  <VALUE name=\"windowX\" val=\"140\"/>\r\n</PROPERTIES>\r\n";
constexpr const char* settingsWithoutIt = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                                          "  <VALUE name=\"windowX\" val=\"140\"/>\r\n</PROPERTIES>\r\n";

/** One operation that replaces a file: the file with its old content, the new content, the
    operation, and its messages for the old file kept, for the new one kept beside it, and for
    the new one gone too. */
struct Replacement
{
    juce::File target;
    juce::String oldContent, newContent;
    std::function<juce::String()> run;
    juce::String keptMessage, setAsideMessage, lostMessage;

    // A file of the installation, whose scratch names the next install clears of what an
    // earlier run left there.
    bool ofTheInstallation = false;
};

constexpr const char* goneAndKeptAs = ": the file that was there is gone, and the new one is kept as ";
constexpr const char* goneAndNotKept = ": the file that was there is gone, and the new one could not be kept.";

/** Where the first file set aside beside the target is kept: a name no later write takes as
    its scratch name (".ovrix-new"), so none deletes it. */
juce::String keptAs (const juce::File& target) { return target.getFullPathName() + ".ovrix-kept"; }

/** A file of the installation that a repair writes anew, and the repair's messages: the
    opening words before the file's path, and those after the sentence. */
Replacement inARepair (SetupRoot& setup, const juce::String& relative, const juce::String& newContent,
                       const juce::String& opening, const juce::String& closing)
{
    setup.installDefault();
    auto& engine = setup.engine();
    const auto file = setup.app (relative);
    file.replaceWithText ("as installed");
    const auto failed = opening + file.getFullPathName();
    return Replacement { file,
                         "as installed",
                         newContent,
                         [&engine] { return engine.install (engine.defaultOptions(), engine.readInstalled(), {}); },
                         failed + "." + closing,
                         failed + goneAndKeptAs + keptAs (file) + "." + closing,
                         failed + goneAndNotKept + closing,
                         true };
}

struct Replacer
{
    const char* name;
    std::function<Replacement (SetupRoot&)> prepare;
};

const std::array<Replacer, 4> replacers {{
    { "the reset's settings file",
      [] (SetupRoot& setup)
      {
          auto& engine = setup.engine();
          const auto settings = juce::File (engine.userDataFolder()).getChildFile ("ovrix Tessara.settings");
          settings.getParentDirectory().createDirectory();
          settings.replaceWithText (settingsWithADevice);
          const auto path = settings.getFullPathName();
          return Replacement {
              settings, settingsWithADevice, settingsWithoutIt, [&engine] { return engine.reset (true, false); },
              "Could not take the audio settings out of " + path +
                  ": it could not be read or written, or is larger than 256 MB, and stays as it was. Choose the "
                  "audio device in the standalone app under Options > Audio/MIDI Settings instead.",
              "Could not take the audio settings out of " + path + goneAndKeptAs + keptAs (settings) +
                  ". It holds your session without the audio settings: rename it to \"ovrix Tessara.settings\" to "
                  "keep it.",
              "Could not take the audio settings out of " + path + goneAndNotKept };
      } },
    { "a program file in a repair",
      [] (SetupRoot& setup)
      {
          return inARepair (setup, "EULA.txt", "End-user licence agreement", "Could not replace ",
                            " Close every program that uses it and try again.");
      } },
    { "the setup's copy of itself in a repair",
      [] (SetupRoot& setup)
      {
          return inARepair (setup, "ovrix Tessara Setup.exe", setup.setupProgram().loadFileAsString(),
                            "Could not copy the setup to ", "");
      } },
    { "a moved file over one at its destination",
      [] (SetupRoot& setup)
      {
          const auto state = setup.installDefault();
          auto& engine = setup.engine();
          auto options = engine.defaultOptions();
          options.appDir = setup.root().getChildFile ("Elsewhere").getFullPathName();
          const auto destination = juce::File (options.appDir).getChildFile ("EULA.txt");
          destination.getParentDirectory().createDirectory();
          destination.replaceWithText ("already there");
          const auto copied = setup.app ("EULA.txt").getFullPathName() + " to " + destination.getFullPathName();
          return Replacement {
              destination, "already there", "End-user licence agreement",
              [&engine, state, options] { return engine.move (state, options, {}); },
              "Could not copy " + copied + ". Nothing was removed.",
              "Could not copy " + copied + goneAndKeptAs + keptAs (destination) + ". Nothing else was removed.",
              "Could not copy " + copied + goneAndNotKept + " Nothing else was removed." };
      } },
}};

TEST (FailedReplace, AFileStandsAtTheNameAndTheMessageSaysWhich)
{
    for (const auto& replacer : replacers)
    {
        for (const auto& failure : failures)
        {
            SCOPED_TRACE (juce::String (replacer.name) + ", " + failure.name);
            SetupRoot setup;
            const auto replacement = replacer.prepare (setup);
            const auto& target = replacement.target;

            std::unique_ptr<HeldForReading> held;
            bool failed = false;
            const ReplaceFailure seam ([&] (const juce::File& file)
            {
                if (failed || file != target)
                    return false;

                failed = true;
                return failure.leave (file, held);
            });

            // The scanner lets the file go when the installer next turns to it.
            const BeforeChangeHook release ([&] (const juce::File& file)
            {
                if (file == scratchOf (target))
                    held.reset();
            });

            const auto message = replacement.run();
            held.reset();

            ASSERT_TRUE (failed);

            // The message tells what stands at the name.
            auto found = files::Placed::setAside;

            if (target.existsAsFile() && target.loadFileAsString() == replacement.newContent)
            {
                found = files::Placed::newFile;
                EXPECT_EQ (message, juce::String());
            }
            else if (target.existsAsFile())
            {
                found = files::Placed::oldFile;
                EXPECT_EQ (target.loadFileAsString(), replacement.oldContent);
                EXPECT_EQ (message, replacement.keptMessage);
            }
            else
            {
                EXPECT_EQ (juce::File (keptAs (target)).loadFileAsString(), replacement.newContent);
                EXPECT_EQ (message, replacement.setAsideMessage);
            }

            // No scratch file is left: the new content is at the name, or kept under a name of
            // its own.
            EXPECT_FALSE (scratchOf (target).exists());

            // Only a name taken meanwhile stays without a file.
            EXPECT_EQ (found, failure.expected);
        }
    }
}

// A file set aside is the user's to keep: the next write beside the same target, whether it
// succeeds or is set aside again, leaves it as it is. A file an earlier setup kept under the
// name that is now the scratch name stays too, but beside a file of the installation, where
// the next install takes it for a scratch file left behind.
TEST (FailedReplace, AKeptFileIsNeverTakenBack)
{
    for (const auto& replacer : replacers)
    {
        for (const auto again : {false, true})
        {
            SCOPED_TRACE (juce::String (replacer.name) +
                          (again ? ", set aside again" : ", written in place"));
            SetupRoot setup;
            const auto replacement = replacer.prepare (setup);
            const auto& target = replacement.target;
            const juce::File kept (keptAs (target));
            auto setsAside = true;
            std::unique_ptr<HeldForReading> held;
            const ReplaceFailure seam (
                [&] (const juce::File& file)
                { return setsAside && file == target && takeTheNameByAFolder (file, held); });

            ASSERT_EQ (replacement.run(), replacement.setAsideMessage);
            ASSERT_EQ (kept.loadFileAsString(), replacement.newContent);

            // The folder goes, and the file is there again as it was, as when the program saves
            // its settings anew.
            ASSERT_TRUE (target.deleteRecursively());
            ASSERT_TRUE (target.replaceWithText (replacement.oldContent));
            const auto keptEarlier = scratchOf (target);
            ASSERT_TRUE (keptEarlier.replaceWithText ("kept by an earlier setup"));
            setsAside = again;
            const auto message = replacement.run();

            EXPECT_EQ (kept.loadFileAsString(), replacement.newContent) << message;
            // What an earlier run left at the scratch name of a file of the installation goes
            // with the next install; anywhere else it stays.
            if (replacement.ofTheInstallation)
                EXPECT_FALSE (keptEarlier.exists()) << message;
            else
                EXPECT_EQ (keptEarlier.loadFileAsString(), juce::String ("kept by an earlier setup")) << message;

            if (again)
            {
                const auto keptAgain = target.getSiblingFile (target.getFileName() + ".2.ovrix-kept");
                EXPECT_EQ (message, replacement.setAsideMessage.replace (kept.getFullPathName(),
                                                                         keptAgain.getFullPathName()));
                EXPECT_EQ (keptAgain.loadFileAsString(), replacement.newContent);
            }
            else
            {
                EXPECT_EQ (message, juce::String());
                EXPECT_EQ (target.loadFileAsString(), replacement.newContent);
            }
        }
    }
}

// Where the new file went too, nothing is said to be kept.
TEST (FailedReplace, NoFileIsSaidToBeKeptWhereNoneIs)
{
    for (const auto& replacer : replacers)
    {
        SCOPED_TRACE (replacer.name);
        SetupRoot setup;
        const auto replacement = replacer.prepare (setup);
        const auto& target = replacement.target;
        const auto temporary = scratchOf (target);
        std::unique_ptr<HeldForReading> held;
        const ReplaceFailure seam (
            [&] (const juce::File& file)
            { return file == target && takeTheNameByAFolder (file, held) && temporary.deleteFile(); });

        EXPECT_EQ (replacement.run(), replacement.lostMessage);
        EXPECT_FALSE (juce::File (keptAs (target)).exists());
    }
}

// A scratch file that another program holds past the run's end stays beside the file it was
// copied to; the next install removes it once it is free, and so does the uninstall, with any
// other scratch file an earlier run left there. The next install leaves a kept file.
TEST (FailedReplace, AScratchFileHeldPastTheRunGoesWithTheNextInstallOrTheUninstall)
{
    for (const auto& [operation, name] : {std::pair{Maintenance::repair, "the next install"},
                                          std::pair{Maintenance::uninstall, "the uninstall"}})
    {
        SCOPED_TRACE (name);
        SetupRoot setup;
        setup.installDefault();
        auto& engine = setup.engine();
        const auto target = setup.app ("EULA.txt");
        const auto scratch = scratchOf (target);
        ASSERT_TRUE (target.replaceWithText ("as installed"));

        std::unique_ptr<HeldForReading> held;
        {
            const ReplaceFailure seam (
                [&] (const juce::File& file)
                {
                    if (held != nullptr || file != target)
                        return false;

                    held = std::make_unique<HeldForReading> (scratch);
                    return held->isHeld() && target.deleteFile();
                });

            EXPECT_EQ (engine.install (engine.defaultOptions(), engine.readInstalled(), {}), juce::String());
        }

        ASSERT_NE (held, nullptr);
        EXPECT_EQ (target.loadFileAsString(), juce::String ("End-user licence agreement"));
#if JUCE_WINDOWS
        // Elsewhere an open file stops no rename, and nothing is left.
        EXPECT_TRUE (scratch.existsAsFile());
#endif
        held.reset();
        const auto leftEarlier = target.getSiblingFile ("EULA.txt.3.ovrix-new");
        const auto kept = target.getSiblingFile ("EULA.txt.ovrix-kept");
        ASSERT_TRUE (leftEarlier.replaceWithText ("left by an earlier run"));
        ASSERT_TRUE (kept.replaceWithText ("kept by an earlier run"));

        EXPECT_EQ (runMaintenance (engine, operation, engine.readInstalled(), engine.defaultOptions()),
                   juce::String());
        EXPECT_FALSE (scratch.exists());
        EXPECT_FALSE (leftEarlier.exists());

        if (operation == Maintenance::repair)
            EXPECT_EQ (kept.loadFileAsString(), juce::String ("kept by an earlier run"));
    }
}

} // namespace failed_replace
} // namespace ovrix::setup
