// Renders parts of the instrument's face into PNG files, so they can be looked at and compared
// without a window:
//
//   tsr_snapshot --out DIR [--subject NAME]... [--scale S]... [--theme color|lcd]... [--list]
//   tsr_snapshot --facts FILE
//
// Every chosen subject is drawn at every chosen scale in every chosen screen theme into
// DIR/<subject>-<theme>-<scale>x.png (scale written without trailing zeros, e.g. 1.5x). By
// default: every subject, scales 1 and 2, both themes. --list prints the subjects' names and
// the sizes they are drawn at (a picture cut to a part of its subject is smaller). --facts
// writes, instead of pictures, the page keys, soft keys, computer-keyboard block and readable
// audio formats the user manual prints, as JSON (snapshot/ManualFacts.h). Exit code 0 when
// every file was written.

#include "snapshot/DisplayGallery.h"
#include "snapshot/EditorSubject.h"
#include "snapshot/SliceStripSubject.h"
#include "snapshot/PageGallery.h"
#include "snapshot/MidiProjectGallery.h"
#include "snapshot/KeyGallery.h"
#include "snapshot/LookGallery.h"
#include "snapshot/ManualFacts.h"
#include "snapshot/MenuSubjects.h"
#include "snapshot/OverlaySubjects.h"
#include "snapshot/PadGridSubject.h"
#include "snapshot/SeqSubjects.h"
#include "snapshot/SnapshotSubject.h"
#include "snapshot/TransportSubjects.h"
#include "snapshot/WidgetGallery.h"
#include "ui/look/LookSettings.h"
#include "ui/look/PngFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Three decimals are written and then trimmed from the end: 1.5 goes from "1.500" to "1.5", and 2
// from "2.000" through "2." to "2". The loop ends once the dot is gone, so zeros of the whole part
// survive. Scales that differ only beyond the third decimal get the same text, and so the same
// file name.
juce::String scaleText (float scale)
{
    auto text = juce::String (scale, 3);
    while (text.containsChar ('.') && (text.endsWithChar ('0') || text.endsWithChar ('.')))
        text = text.dropLastCharacters (1);
    return text;
}

// Returns 2, the code for a wrong command line, so that main can end with return usage(). Code 1
// is kept for files or folders that could not be written.
int usage()
{
    std::fprintf (stderr, "usage: tsr_snapshot --out DIR [--subject NAME]... [--scale S]... "
                          "[--theme color|lcd]... [--list]\n"
                          "       tsr_snapshot --facts FILE\n");
    return 2;
}

} // namespace

int main (int argc, char* argv[])
{
    // Starts JUCE's message manager, which components need. Declared first, it is destroyed last,
    // after everything below that may depend on it.
    juce::ScopedJuceInitialiser_GUI juce;

    // The option is recognised only when it stands alone with its file. In any other combination
    // the loop further down doesn't know it and prints the usage. Leaving here also avoids
    // building the list of subjects.
    if (argc == 3 && juce::String (argv[1]) == "--facts")
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));
        if (!file.replaceWithText (tsr::snapshot::manualFacts() + "\n"))
        {
            std::fprintf (stderr, "Cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        return 0;
    }

    // The order in which subjects are appended is the order in which --list prints them and the
    // pictures are drawn. A new subject has to be added here before --subject accepts its name.
    std::vector<tsr::snapshot::SnapshotSubject> subjects = tsr::snapshot::lookGallery();
    for (auto& subject : tsr::snapshot::widgetGallery())
        subjects.push_back (std::move (subject));
    for (auto& keys : tsr::snapshot::keyGallery())
        subjects.push_back (std::move (keys));
    subjects.push_back (tsr::snapshot::displaySubject());
    subjects.push_back (tsr::snapshot::displayLoadingSubject());
    subjects.push_back (tsr::snapshot::editorSubject());
    subjects.push_back (tsr::snapshot::windowsWindowSubject());
    subjects.push_back (tsr::snapshot::questionSubject());
    subjects.push_back (tsr::snapshot::midiDefaultsQuestionSubject());
    for (auto& subject : tsr::snapshot::overlaySubjects())
        subjects.push_back (std::move (subject));
    for (auto& pads : tsr::snapshot::padGridGallery())
        subjects.push_back (std::move (pads));
    for (auto& page : tsr::snapshot::pageGallery())
        subjects.push_back (std::move (page));
    for (auto& page : tsr::snapshot::midiProjectGallery())
        subjects.push_back (std::move (page));
    for (auto& sampleEditor : tsr::snapshot::sampleEditorSubjects())
        subjects.push_back (std::move (sampleEditor));
    for (auto& menu : tsr::snapshot::menuSubjects())
        subjects.push_back (std::move (menu));
    for (auto& strip : tsr::snapshot::sliceStripSubjects())
        subjects.push_back (std::move (strip));
    for (auto& seq : tsr::snapshot::seqSubjects())
        subjects.push_back (std::move (seq));
    for (auto& transport : tsr::snapshot::transportSubjects())
        subjects.push_back (std::move (transport));

    juce::String out;
    juce::StringArray chosen;
    std::vector<float> scales;
    std::vector<bool> themes;
    bool list = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg = juce::String::fromUTF8 (argv[i]);
        // An option that lacks its value fails its own branch because of this flag and falls
        // through to the last one, which prints the usage.
        const bool hasValue = i + 1 < argc;
        if (arg == "--list")
            list = true;
        else if (arg == "--out" && hasValue)
            out = juce::String::fromUTF8 (argv[++i]);
        else if (arg == "--subject" && hasValue)
            chosen.add (juce::String::fromUTF8 (argv[++i]));
        else if (arg == "--scale" && hasValue)
        {
            // Text that doesn't start with a number reads as 0 and is caught by the lower limit.
            const auto scale = juce::String (argv[++i]).getFloatValue();
            if (scale < 0.25f || scale > 8.0f)
            {
                std::fprintf (stderr, "A scale lies between 0.25 and 8.\n");
                return 2;
            }
            scales.push_back (scale);
        }
        else if (arg == "--theme" && hasValue)
        {
            const juce::String theme (argv[++i]);
            if (theme != "color" && theme != "lcd")
                return usage();
            // A theme is kept as a flag, true for lcd, in the form that screenThemeIsLcd takes.
            themes.push_back (theme == "lcd");
        }
        else
            return usage();
    }

    // Placed after the parsing, so a wrong argument is still reported, and before the test of
    // --out, so listing needs no folder. The sizes are those at scale 1.
    if (list)
    {
        for (const auto& subject : subjects)
            std::printf ("%s %d x %d\n", subject.name.toRawUTF8(), subject.width, subject.height);
        return 0;
    }
    if (out.isEmpty())
        return usage();
    // All names are checked before the folder is made or anything is drawn, so a mistyped one
    // can't leave half a set of pictures behind.
    for (const auto& name : chosen)
    {
        const bool known =
            std::any_of (subjects.begin(), subjects.end(), [&] (const auto& s) { return s.name == name; });
        if (!known)
        {
            std::fprintf (stderr, "No subject named %s; --list names them.\n", name.toRawUTF8());
            return 2;
        }
    }
    // Defaults are filled in only after the parsing, so a given value replaces them instead of
    // joining them: "--scale 3" alone draws at 3, not at 1, 2 and 3.
    if (scales.empty())
        scales = {1.0f, 2.0f};
    if (themes.empty())
        themes = {false, true};

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (out);
    // createDirectory also succeeds when the folder exists already, and it makes missing parent
    // folders.
    if (!folder.createDirectory())
    {
        std::fprintf (stderr, "Cannot make the folder %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    int failures = 0;
    for (const auto& subject : subjects)
    {
        // No chosen names means every subject. The loop runs over the subjects and not over the
        // names, so a name given twice is drawn once. With the default themes and scales each
        // subject gives 2 * 2 = 4 files.
        if (!chosen.isEmpty() && !chosen.contains (subject.name))
            continue;
        for (const bool lcd : themes)
            for (const float scale : scales)
            {
                // The theme is a global and not an argument of drawSubject, so it has to be set
                // before each picture.
                tsr::ui::screenThemeIsLcd = lcd;
                const auto image = tsr::snapshot::drawSubject (subject, scale);

                const auto file = folder.getChildFile (subject.name + "-" + (lcd ? "lcd" : "color") + "-" +
                                                       scaleText (scale) + "x.png");
                // FileOutputStream opens an existing file at its end. Without the deletion a new
                // picture would be appended to the old one, and readers would go on showing the
                // old.
                file.deleteFile();
                bool written = false;
                // A picture counts as written only when the file opened, the PNG writer reported
                // success and the stream met no error on the way.
                if (juce::FileOutputStream stream (file); stream.openedOk())
                    written = tsr::ui::writePngQuickly (image, stream) && stream.getStatus().wasOk();
                if (!written)
                {
                    // One failure doesn't stop the run: the remaining pictures are still tried,
                    // and the count turns the exit code into 1.
                    std::fprintf (stderr, "Cannot write %s\n", file.getFullPathName().toRawUTF8());
                    ++failures;
                    continue;
                }
                // Paths of written files go to standard output and errors to standard error, so
                // the output can be passed on as a plain list of files.
                std::printf ("%s\n", file.getFullPathName().toRawUTF8());
            }
    }
    // Puts the global back to color, since the last picture may have left it on lcd.
    tsr::ui::screenThemeIsLcd = false;
    return failures == 0 ? 0 : 1;
}
