/*
 * Turns the command line of tsr_render into a filled RenderOptions. parse walks the arguments as
 * pairs of option and value, sends pads through splitPad and numbers through parseWhole or
 * parseNumber, and returns a sentence at the first problem. What concerns the arguments as a
 * whole, such as having exactly one source of notes, is checked after the loop, so the options may
 * come in any order. Fields set before a failure keep their new values, so the struct is fit for
 * use only when parse returned an empty text.
 */
#include "RenderOptions.h"

#include <cmath>
#include <iostream>

namespace tsr::render
{

namespace
{
// getChildFile keeps an absolute path as it is and resolves a relative one against the working
// directory, so both forms work for every file option.
juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** A whole number within [low, high] (no sign, no fraction); false otherwise. */
bool parseWhole (const juce::String& text, int low, int high, int& value)
{
    // Nine digits at most keep the number at 999999999 or less, which fits an int, so getIntValue
    // can't overflow. Leading zeros pass: "0512" reads as 512.
    if (text.isEmpty() || text.length() > 9 || !text.containsOnly ("0123456789"))
        return false;
    // The value is stored before the range is checked, so after false the target may hold a number
    // outside the range. parse returns at once in that case.
    value = text.getIntValue();
    return value >= low && value <= high;
}

/** A plain decimal number within [low, high]; false otherwise. */
bool parseNumber (const juce::String& text, double low, double high, double& value)
{
    // With signs and letters excluded, "-5" and "1e3" fail here. Comparing the first and the last
    // dot catches a second one: "1.2.3" has them at 1 and 3. Without a dot both are -1, so a whole
    // number passes.
    if (text.isEmpty() || !text.containsOnly ("0123456789.") || text.indexOfChar ('.') != text.lastIndexOfChar ('.'))
        return false;
    value = text.getDoubleValue();
    return std::isfinite (value) && value >= low && value <= high;
}

/** "PAD=REST" or "PAD:REST": the pad and the rest; -1 when the pad is not one. */
int splitPad (const juce::String& text, juce::juce_wchar separator, juce::String& rest)
{
    // This has to come first: without a separator upToFirstOccurrenceOf returns the whole text,
    // and a bare "A01" would pass as a pad with nothing after it.
    if (!text.containsChar (separator))
        return -1;
    // The split is at the first separator, so later ones stay in the rest: "A01=kit=2.wav" gives
    // pad 0 and "kit=2.wav".
    rest = text.fromFirstOccurrenceOf (juce::String::charToString (separator), false, false);
    return parsePad (text.upToFirstOccurrenceOf (juce::String::charToString (separator), false, false));
}
} // namespace

// The ranges and defaults in this text are typed by hand. A change to a limit in parse or to a
// default in RenderOptions has to be repeated here.
void RenderOptions::printUsage()
{
    std::cout
        << "usage: tsr_render --out FILE.wav --load PAD=FILE [--load PAD=FILE ...]\n"
           "                  (--midi FILE.mid | --pattern FILE | --steps \"PAD STEPS\" ...)\n"
           "                  [--set PAD:ID=VALUE ...] [--slot-set PAD:ID=VALUE ...]\n"
           "                  [--rate HZ] [--block FRAMES] [--bits 32|24] [--tail SECONDS]\n"
           "                  [--bpm BPM] [--swing PERCENT] [--loops N]\n"
           "\n"
           "Plays samples on pads through the instrument's engine and writes a stereo WAV.\n"
           "  --load PAD=FILE     a sample onto a pad (A01 ... Z16, or 0 ... 415), through the\n"
           "                      sample pool: each file takes a pool slot of its own\n"
           "  --midi FILE         a Standard MIDI File; note 36 plays A01, 37 A02 and so on\n"
           "                      (the default pad notes), on any channel\n"
           "  --pattern FILE      a step pattern, one lane per line: \"A01 x---x---x---x---\"\n"
           "                      (sixteenth steps: x velocity 127, o 64, - or . a rest;\n"
           "                      \"swing 62\" sets the swing; # starts a comment)\n"
           "  --steps \"PAD STEPS\" one lane of a pattern given on the command line\n"
           "  --set PAD:ID=VALUE  a pad parameter (flt_on=1, tune=-12, rev_mix=0.4, ...)\n"
           "  --slot-set PAD:ID=VALUE  a parameter of the pool slot holding the pad's sample;\n"
           "                      its effect chain runs before the pad's own\n"
           "  --rate HZ           sample rate, 8000 to 192000 (48000)\n"
           "  --block FRAMES      frames per engine block, 1 to 4096 (512)\n"
           "  --bits 32|24        32-bit float or 24-bit integer samples (32)\n"
           "  --tail SECONDS      rendered after the last MIDI event or the pattern, 0 to 60 (2)\n"
           "  --bpm BPM           tempo, 20 to 999 (the MIDI file's first tempo, else 120)\n"
           "  --swing PERCENT     the pattern's swing, 50 (straight) to 75\n"
           "  --loops N           passes of the pattern, 1 to 999 (1)\n"
           "The same input always gives the same file, whatever the block size."
        << std::endl;
}

// A repeated option replaces its earlier value, except --load, --set, --slot-set, --pattern and
// --steps, which add to what is there.
juce::String RenderOptions::parse (const juce::StringArray& args)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (!arg.startsWith ("--"))
            return "unexpected argument " + arg;
        // Every option takes a value, so this test can stand before the name is looked at. An
        // unknown option in last place is therefore reported as lacking its value.
        if (i + 1 >= args.size())
            return "missing value after " + arg;
        // Stepping i here consumes the value, so it may begin with dashes itself: "--bpm -5"
        // reaches the range message for --bpm instead of being read as another argument.
        const auto value = args[++i];
        juce::String rest;
        double number = 0.0;

        if (arg == "--out")
            output = fileArgument (value);
        else if (arg == "--load")
        {
            const int pad = splitPad (value, '=', rest);
            if (pad < 0 || rest.isEmpty())
                return "--load needs PAD=FILE with a pad A01 to Z16 or 0 to 415, not " + value;
            loads.push_back ({pad, fileArgument (rest)});
        }
        else if (arg == "--set" || arg == "--slot-set")
        {
            // Only the pad is checked here. The text after the colon travels on unread, in the
            // form OfflineRenderer::setParam takes.
            const int pad = splitPad (value, ':', rest);
            if (pad < 0)
                return arg + " needs PAD:ID=VALUE with a pad A01 to Z16 or 0 to 415, not " + value;
            values.push_back ({pad, rest, arg == "--slot-set"});
        }
        else if (arg == "--midi")
            midiFile = fileArgument (value);
        else if (arg == "--pattern")
        {
            const auto file = fileArgument (value);
            if (!file.existsAsFile())
                return file.getFullPathName() + " does not exist or is not a file.";
            // The size is tested before the file is loaded into memory as one string; exactly
            // 1048576 bytes still pass.
            if (file.getSize() > 1024 * 1024)
                return file.getFileName() + " is too large for a pattern.";
            if (const auto error = pattern.addText (file.loadFileAsString(), file.getFileName()); error.isNotEmpty())
                return error;
        }
        else if (arg == "--steps")
        {
            // The trim matters because addLane takes the pad from the text before the first space,
            // which would be empty if the argument began with one.
            if (const auto error = pattern.addLane (value.trim()); error.isNotEmpty())
                return "--steps: " + error;
        }
        else if (arg == "--rate")
        {
            if (!parseNumber (value, 8000.0, 192000.0, sampleRate))
                return "--rate must be 8000 to 192000 Hz, not " + value;
        }
        else if (arg == "--block")
        {
            if (!parseWhole (value, 1, 4096, blockSize))
                return "--block must be 1 to 4096 frames, not " + value;
        }
        else if (arg == "--bits")
        {
            // Comparing the text rather than a number also turns away "032" and "24.0", so bits
            // can only become 32 or 24.
            if (value != "32" && value != "24")
                return "--bits must be 32 or 24, not " + value;
            bits = value.getIntValue();
        }
        else if (arg == "--tail")
        {
            if (!parseNumber (value, 0.0, 60.0, tailSeconds))
                return "--tail must be 0 to 60 seconds, not " + value;
        }
        else if (arg == "--bpm")
        {
            if (!parseNumber (value, 20.0, 999.0, bpm))
                return "--bpm must be 20 to 999, not " + value;
        }
        else if (arg == "--swing")
        {
            // parseNumber fills a double while swing is a float, hence the detour through number.
            // It also leaves swing negative, meaning not given, when the value is refused.
            if (!parseNumber (value, 50.0, 75.0, number))
                return "--swing must be 50 to 75 percent, not " + value;
            swing = (float)number;
        }
        else if (arg == "--loops")
        {
            if (!parseWhole (value, 1, 999, loops))
                return "--loops must be 1 to 999, not " + value;
        }
        else
            return "unknown option " + arg;
    }

    if (output == juce::File())
        return "--out is needed";
    if (loads.empty())
        return "at least one --load PAD=FILE is needed";
    const bool hasMidi = midiFile != juce::File();
    // Equal sides mean both sources or neither. With --midi alone this compares true with false
    // and passes; with both it is true and true, with neither false and false. A pattern made of
    // rests alone counts as empty, because just the hits are stored.
    if (hasMidi == !pattern.isEmpty())
        return "give either --midi or a pattern (--pattern, --steps), one of the two";
    return {};
}

} // namespace tsr::render
