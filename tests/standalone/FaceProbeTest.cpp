// The face probe answers whoever can write into its folder, which may be another account: it
// carries out only small plain requests of its own few words, repeats nothing of what it read,
// and writes only new private files of its own in that folder, never through a link planted
// there.
//
//     temp/
//       probe/       the probe's folder: "ask", "answer", the pictures
//       outside/     what planted links point at; it must stay byte for byte as it was

#include "standalone/FaceProbe.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace tsr::test
{
namespace
{
// Drives a FaceProbe by hand, with no message loop: each case puts a request in "ask", calls
// answerRequest and judges the result from outside. The evidence is the text in "answer", the
// editor clock and the files found in the temp folder. Nearly every test sends "hold" first, so
// that a later change of the clock can only come from an advance that was carried out. Cases run
// in a fresh ProbeFolder each, so what one leaves behind cannot hide or cause a failure in the
// next. The planted-file cases are built on POSIX systems only.
class QuietProcessor final : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "quiet"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// A small editor of one flat colour, so that a picture of it can be checked by a single pixel. It
// sets its own size, because a component without one would give nothing to draw.
class PlainEditor final : public juce::AudioProcessorEditor
{
public:
    explicit PlainEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (24, 16); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::orange); }
};

// The order of the members matters: the two paths come from temp, the editor refers to the
// processor, and the probe's callback reaches the editor through this. Destruction runs the other
// way, so the probe goes first and the folder last. The captured this also means that the object
// must stay where it was built.
struct ProbeFolder
{
    ProbeFolder()
    {
        probeFolder.createDirectory();
        outside.getChildFile ("victim.txt").replaceWithText ("the user's own file");
        outside.getChildFile ("request.txt").replaceWithText ("advance 1000");
        outside.getChildFile ("folder").createDirectory();
    }

    /** Writes the request as the test does: a new file renamed into place. */
    void ask (const juce::MemoryBlock& request) const
    {
        // The request gets its final name only once it is complete. A failed ASSERT leaves just
        // this method, so the calling test carries on and meets the failure again when it checks
        // the answer.
        const auto written = probeFolder.getChildFile ("ask.tmp");
        ASSERT_TRUE (written.replaceWithData (request.getData(), request.getSize()));
        ASSERT_TRUE (written.moveFileTo (probeFolder.getChildFile ("ask")));
    }

    void ask (const juce::String& request) const
    {
        // The byte count leaves out the terminating zero, so the file holds the request's
        // characters and nothing else. A zero byte would make it a different request, one that
        // RequestsThatAreNoPlainTextAreRefused expects to be refused.
        ask (juce::MemoryBlock (request.toRawUTF8(), request.getNumBytesAsUTF8()));
    }

    /** The answer to what waits in "ask", taken away as the test takes it. */
    juce::String answer()
    {
        // If the probe writes no answer, the loaded text is empty, which matches no expected
        // answer. Deleting the file keeps an old answer from being taken for the next one and
        // leaves the folder empty for the tests that count its files.
        probe.answerRequest();
        const auto file = probeFolder.getChildFile ("answer");
        const auto said = file.loadFileAsString();
        file.deleteFile();
        return said;
    }

    // Reads the clock through the current editor environment, the one that "hold" and "advance"
    // are expected to act on. While it is held, two readings can be compared for exact equality.
    double now() const { return ui::EditorEnvironment::current().highResolutionMillis(); }

    TempFolder temp;
    const juce::File probeFolder = temp.file ("probe");
    const juce::File outside = temp.file ("outside");
    QuietProcessor processor;
    PlainEditor editor{processor};
    FaceProbe probe{probeFolder, [this] { return &editor; }};
};

// The secret must be a part of the request and must be spelt as it is there, since the search for
// it minds case. It also limits the wording of the error: a bare "advance", for example, may not
// be refused with a text that contains "advance".
struct HostileRequest
{
    const char* what;
    // A juce::String, because some requests are put together at run time, such as the one with 400
    // nines.
    juce::String request;
    const char* secret; // a part of the request the answer must not repeat
};

// Builds requests that a juce::String could not carry unchanged, such as one with a zero byte in
// the middle. The block takes its own copy, so the vector may go when the function returns.
juce::MemoryBlock bytesOf (std::initializer_list<unsigned char> bytes)
{
    const std::vector<unsigned char> all (bytes);
    return juce::MemoryBlock (all.data(), all.size());
}

TEST (FaceProbe, HostileRequestsAreRefusedAndNotRepeated)
{
    // Several cases sit just past a limit. A day is 86400000 milliseconds, so 86400001 is one too
    // many; 400 nines exceed the largest double, about 1.8e308; and the last request is
    // maxRequestBytes of "x" plus 12 more bytes for "picture " and ".png".
    std::vector<HostileRequest> cases{
        {"a picture up the tree", "picture ../outside/up.png", "outside"},
        {"a picture at a full path",
         "picture " + juce::File::getSeparatorString() + "tmp" + juce::File::getSeparatorString() +
             "full.png",
         "full"},
        {"a picture in a folder below", "picture sub/below.png", "below"},
        {"a picture with a backslash", "picture sub\\below.png", "below"},
        {"a picture on a drive", "picture C:drive.png", "drive"},
        {"the console device", "picture CON", "CON"},
        {"the null device with an extension", "picture nul.png", "nul"},
        {"a serial port", "picture COM1.png", "COM1"},
        {"a hidden picture", "picture .hidden.png", "hidden"},
        {"over the request", "picture ask", "ask"},
        {"over the answer", "picture answer", "answer"},
        {"over a file the probe writes first", "picture answer.new", "answer"},
        {"a picture with a wildcard", "picture st*r.png", "st*r"},
        {"no picture name", "picture", "picture"},
        {"a negative advance", "advance -5000", "5000"},
        {"an advance that is not a number", "advance nan", "nan"},
        {"an infinite advance", "advance inf", "inf"},
        {"an advance in exponent form", "advance 1e3", "1e3"},
        {"an advance past a day", "advance 86400001", "86400001"},
        {"an advance beyond doubles", "advance " + juce::String::repeatedString ("9", 400), "999"},
        {"an advance in hexadecimal", "advance 0x10", "0x10"},
        {"an advance with two points", "advance 1.2.3", "1.2.3"},
        {"an advance with nothing after it", "advance", "advance"},
        {"an unknown request", "<script>steal()</script>", "steal"},
        {"a request longer than any of the test's",
         "picture " + juce::String::repeatedString ("x", (int)FaceProbe::maxRequestBytes) + ".png", "xxxx"},
    };
    // Where the file system ignores case, its other spellings name the same files.
    if (!juce::File::areFileNamesCaseSensitive())
        cases.insert (cases.end(), {
                                       {"over the request in capitals", "picture ASK", "ASK"},
                                       {"over the answer in mixed case", "picture Answer", "Answer"},
                                       {"over a first name in capitals", "picture x.NEW", "NEW"},
                                       {"over a first name in mixed case", "picture face.png.New", "New"},
                                   });

    for (const auto& c : cases)
    {
        ProbeFolder folder;
        const auto outsideBefore = treeOf (folder.temp.folder().getChildFile ("outside"));
        // The clock has to stand still before the hostile request, or the comparison with heldAt
        // below would fail from the passing of time alone.
        folder.ask ("hold");
        ASSERT_EQ (folder.answer(), "held");
        const auto heldAt = folder.now();

        folder.ask (c.request);
        const auto said = folder.answer();

        EXPECT_TRUE (said.startsWith ("error: ")) << c.what << ": " << said;
        EXPECT_FALSE (said.contains (c.secret)) << c.what << ": " << said;
        // This also catches a clock set to NaN, which compares unequal to everything, itself
        // included.
        EXPECT_EQ (folder.now(), heldAt) << c.what << ": the clocks stay";
        // The count is zero only if the probe took "ask" away as well, since answer() removes just
        // the answer. Folders and hidden files are counted, so a new "sub" or ".hidden.png" would
        // show.
        EXPECT_EQ (folder.probeFolder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0)
            << c.what << ": nothing written in the probe's folder";
        EXPECT_EQ (treeOf (folder.outside), outsideBefore) << c.what;
        // The two entries are "probe" and "outside".
        EXPECT_EQ (folder.temp.folder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 2)
            << c.what << ": nothing written beside the probe's folder";
    }
}

TEST (FaceProbe, RequestsThatAreNoPlainTextAreRefused)
{
    // Each case holds an acceptable word, or the start of a request, next to the offending bytes.
    // A reader that stopped at the zero byte would see a good "hold", and 0xc3 opens a two-byte
    // UTF-8 sequence whose second byte is absent.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases{
        {"a byte above ASCII", bytesOf ({'a', 'd', 'v', 'a', 'n', 'c', 'e', ' ', '1', 0xff})},
        {"a cut UTF-8 sequence", bytesOf ({'h', 'o', 'l', 'd', 0xc3})},
        {"a zero byte", bytesOf ({'h', 'o', 'l', 'd', 0, 'x'})},
        {"an escape sequence", bytesOf ({0x1b, '[', '2', 'J', 'h', 'o', 'l', 'd'})},
    };

    for (const auto& [what, request] : cases)
    {
        ProbeFolder folder;
        folder.ask (request);
        // One fixed text serves all four cases, so none of the bytes read can come back in it.
        EXPECT_EQ (folder.answer(), "error: the request is no plain text") << what;
    }
}

TEST (FaceProbe, PlainRequestsAreCarriedOut)
{
    ProbeFolder folder;
    folder.ask ("hold");
    ASSERT_EQ (folder.answer(), "held");
    const auto heldAt = folder.now();

    folder.ask ("advance 31000");
    EXPECT_EQ (folder.answer(), "advanced");
    // A fraction and a line end after the number are both accepted. Advances add up: 31000 and
    // then 0.5 put the clock 31000.5 past heldAt.
    folder.ask ("advance 0.5\n");
    EXPECT_EQ (folder.answer(), "advanced");
    EXPECT_EQ (folder.now(), heldAt + 31000.5);

    folder.ask ("picture face.png");
    EXPECT_FALSE (folder.answer().startsWith ("error")) << "a plain name";
    // The answer's wording is left open, so the picture itself is loaded back to show that the
    // request was carried out.
    const auto picture = folder.probeFolder.getChildFile ("face.png");
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    EXPECT_TRUE (image.isValid());
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colours::orange);
}

#if !JUCE_WINDOWS
// Uses lstat, which describes a link itself and not what it points at. The permission bits come
// back in octal, such as "600"; a file that cannot be examined gives "none", which equals no mode.
juce::String modeOf (const juce::File& file)
{
    struct stat info = {};
    return lstat (file.getFullPathName().toRawUTF8(), &info) == 0
               ? juce::String::formatted ("%o", info.st_mode & 0777)
               : juce::String ("none");
}

// The first five values plant the request itself, so their table rows carry no request text. The
// other four plant something where the probe is about to write, and need a real request to make it
// write there.
enum class Planted
{
    askLink,       // "ask" a link to a request outside
    askFifo,       // "ask" a FIFO, which a plain read would wait on for ever
    askDevice,     // "ask" a character device (the null device's numbers)
    askFolder,     // "ask" a folder
    askTooLarge,   // "ask" a plain file larger than any request
    answerLink,    // "answer" a link to the user's file
    answerNewLink, // "answer.new", where the answer is written first, a link to it
    pictureLink,   // the picture's name a link to it
    pictureNewLink // the picture's first name a link to it
};

struct PlantedCase
{
    const char* what;
    Planted planted;
    // Null when the planted "ask" is already the request.
    const char* request;
    const char* answer; // nullptr: any answer that is no error
};

const PlantedCase plantedCases[] = {
    {"ask as a link", Planted::askLink, nullptr, "error: the request is no small plain file"},
    {"ask as a FIFO", Planted::askFifo, nullptr, "error: the request is no small plain file"},
    {"ask as a device", Planted::askDevice, nullptr, "error: the request is no small plain file"},
    {"ask as a folder", Planted::askFolder, nullptr, "error: the request is no small plain file"},
    {"ask too large", Planted::askTooLarge, nullptr, "error: the request is no small plain file"},
    {"answer as a link", Planted::answerLink, "show", "shown"},
    {"answer.new as a link", Planted::answerNewLink, "show", "shown"},
    {"the picture as a link", Planted::pictureLink, "picture face.png", nullptr},
    {"the picture's first name as a link", Planted::pictureNewLink, "picture face.png", nullptr},
};

// Links, FIFOs and devices planted in the probe's folder: none is read or written through, and
// what the probe writes is its user's alone.
TEST (FaceProbe, PlantedLinksAreNeverFollowed)
{
    for (const auto& c : plantedCases)
    {
        ProbeFolder folder;
        // The hold comes before the planting, while "ask" and "answer" are still free. The call to
        // answer() also clears the name "answer", where a link may go next.
        folder.ask ("hold");
        ASSERT_EQ (folder.answer(), "held");
        const auto victim = folder.outside.getChildFile ("victim.txt");
        const auto in = [&folder] (const char* name) { return folder.probeFolder.getChildFile (name); };

        switch (c.planted)
        {
            case Planted::askLink:
                // createSymbolicLink is called on the target and takes the place of the new link
                // as its argument; true lets it replace an existing one.
                ASSERT_TRUE (
                    folder.outside.getChildFile ("request.txt").createSymbolicLink (in ("ask"), true));
                break;
            case Planted::askFifo:
                // Opening a FIFO for reading normally blocks until a writer comes, and none does
                // here, so a probe that simply opened it would hang the test instead of failing
                // it.
                ASSERT_EQ (mkfifo (in ("ask").getFullPathName().toRawUTF8(), 0600), 0);
                break;
            case Planted::askDevice:
                // Making a device node usually needs special rights. Without them the case is
                // noted and passed over, and continue goes on to the next entry of the table,
                // since a switch does not catch it.
                if (mknod (in ("ask").getFullPathName().toRawUTF8(), S_IFCHR | 0600, makedev (1, 3)) != 0)
                {
                    std::cout << "[ NOTE ] no device node may be made here: " << c.what << " not tried\n";
                    continue;
                }
                break;
            case Planted::askFolder:
                ASSERT_TRUE (in ("ask").createDirectory());
                break;
            case Planted::askTooLarge:
                // The file is 1048580 bytes long: "hold" and 1048576 spaces. It opens with an
                // accepted word, so the size is what must get it refused.
                ASSERT_TRUE (
                    in ("ask").replaceWithText ("hold" + juce::String::repeatedString (" ", 1 << 20)));
                break;
            case Planted::answerLink:
                ASSERT_TRUE (victim.createSymbolicLink (in ("answer"), true));
                break;
            case Planted::answerNewLink:
                ASSERT_TRUE (victim.createSymbolicLink (in ("answer.new"), true));
                break;
            case Planted::pictureLink:
                ASSERT_TRUE (victim.createSymbolicLink (in ("face.png"), true));
                break;
            case Planted::pictureNewLink:
                ASSERT_TRUE (victim.createSymbolicLink (in ("face.png.new"), true));
                break;
        }

        // Taken after the planting, so that only what the probe does lies between the two
        // snapshots.
        const auto outsideBefore = treeOf (folder.outside);
        const auto before = folder.now();

        if (c.request != nullptr)
            folder.ask (c.request);

        // Called directly and not through answer(), which would read through a link left at
        // "answer" and delete the file before its kind and mode could be checked.
        folder.probe.answerRequest();
        const auto answer = in ("answer");
        EXPECT_EQ (treeOf (folder.outside), outsideBefore) << c.what << ": nothing outside written";

        // existsAsFile follows links, so a link to the victim would pass it; the second test tells
        // the probe's own file from such a link.
        if (!answer.existsAsFile() || answer.isSymbolicLink())
        {
            ADD_FAILURE() << c.what << ": no answer of the probe's own";
            continue;
        }

        EXPECT_EQ (modeOf (answer), "600") << c.what << ": the answer is its user's alone (0600)";
        const auto said = answer.loadFileAsString();

        if (c.answer != nullptr)
            EXPECT_EQ (said, juce::String (c.answer)) << c.what;
        else
            EXPECT_FALSE (said.startsWith ("error")) << c.what << ": " << said;

        // The outside request asks for an advance of 1000, so following the link to it would move
        // the held clock by that much.
        EXPECT_EQ (folder.now(), before) << c.what << ": no request read through the link";
        // exists() looks through a link and is false for one whose target is gone, so the link
        // itself is asked about too.
        EXPECT_FALSE (in ("ask").exists() || in ("ask").isSymbolicLink()) << c.what << ": taken away";
        EXPECT_FALSE (in ("answer.new").exists() || in ("answer.new").isSymbolicLink()) << c.what;

        if (c.request != nullptr && juce::String (c.request).startsWith ("picture"))
        {
            // The link must have given way to a real file of the same name; writing through it
            // would have left it in place and changed the victim.
            EXPECT_FALSE (in ("face.png").isSymbolicLink()) << c.what;
            EXPECT_TRUE (juce::ImageFileFormat::loadFrom (in ("face.png")).isValid()) << c.what;
            EXPECT_EQ (modeOf (in ("face.png")), "600") << c.what;
            EXPECT_FALSE (in ("face.png.new").exists() || in ("face.png.new").isSymbolicLink()) << c.what;
        }
    }
}
#endif

} // namespace
} // namespace tsr::test
