// Runs an audio file through effect modules, so their sound can be judged with sox, numpy or
// the ear:
//
//   tsr_fx --in in.wav --out out.wav --module eq --set eq_mg=12 --set eq_mf=1000
//   tsr_fx --in in.wav --out out.wav --module chain --preset pad.txt --order 0x9876543201
//
// Modules run in the order given (--module may repeat); "chain" is a pad's whole chain of ten,
// run in the --order word's order (the slot order by default) with its enabled slots heard at
// once. Every pad parameter starts at its default; --preset reads a row from a text file of
// id=value lines (blank lines and lines starting with # are skipped) and --set changes one
// value, each clamped to the parameter's range as the instrument would, in the order given.
// The input is read as the instrument reads a sample (any format it loads, its first two
// channels). The output is a 32-bit float WAV with the input's rate and channels (a mono input
// is processed as a centred stereo pair and written as its left channel).

#include "engine/model/ChainOrder.h"
#include "engine/model/PadParamRules.h"
#include "engine/dsp/DriveModule.h"
#include "engine/dsp/EqModule.h"
#include "engine/dsp/ExciterModule.h"
#include "engine/dsp/FilterModule.h"
#include "engine/dsp/FxChain.h"
#include "engine/dsp/LofiModule.h"
#include "engine/sample/SampleFileDecoder.h"
#include "ToolArguments.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
using tsr::dsp::FxTransport;

/** Anything the tool can run a stereo block through: a single module or a whole chain. */
class Processor
{
public:
    virtual ~Processor() = default;
    virtual void prepare (double sampleRate, int maxBlock) = 0;
    virtual void process (float* left, float* right, int n, const float* padParams,
                          const FxTransport& transport) = 0;
};

class ModuleProcessor final : public Processor
{
public:
    explicit ModuleProcessor (std::unique_ptr<tsr::dsp::FxModule> m) : module (std::move (m)) {}

    void prepare (double sampleRate, int maxBlock) override { module->prepare (sampleRate, maxBlock); }

    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport& transport) override
    {
        module->process (left, right, n, padParams, &transport);
    }

private:
    std::unique_ptr<tsr::dsp::FxModule> module;
};

struct Options;

struct ProcessorKind
{
    const char* name;
    std::unique_ptr<Processor> (*make) (const Options&);
};

struct Options
{
    juce::File input, output;
    std::vector<const ProcessorKind*> kinds;
    std::array<float, tsr::numPadParams> params{};
    std::uint64_t chainOrder = tsr::ChainOrder::identityWord;
    int blockSize = 512;
    FxTransport transport;
};

template <typename Module>
std::unique_ptr<Processor> makeModule (const Options&)
{
    return std::make_unique<ModuleProcessor> (std::make_unique<Module>());
}

/** The chain of pad A01, its enabled slots heard from the first frame as a render hears them. */
class ChainProcessor final : public Processor
{
public:
    explicit ChainProcessor (const Options& o) : options (o) {}

    void prepare (double sampleRate, int maxBlock) override
    {
        chain.prepare (sampleRate, maxBlock);
        chain.snapRamps (options.params.data());
    }

    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport& transport) override
    {
        chain.process (left, right, n, padParams, options.chainOrder, &transport);
    }

private:
    const Options& options;
    tsr::dsp::FxChain chain{0};
};

std::unique_ptr<Processor> makeChain (const Options& options)
{
    return std::make_unique<ChainProcessor> (options);
}

// Names accepted by --module.
const std::array<ProcessorKind, 6> processorKinds{{
    {"filter", makeModule<tsr::dsp::FilterModule>},
    {"eq", makeModule<tsr::dsp::EqModule>},
    {"drive", makeModule<tsr::dsp::DriveModule>},
    {"exciter", makeModule<tsr::dsp::ExciterModule>},
    {"lofi", makeModule<tsr::dsp::LofiModule>},
    {"chain", makeChain},
}};

int fail (const juce::String& message)
{
    std::cerr << "tsr_fx: " << message << std::endl;
    return 2;
}

void printUsage()
{
    std::cout << "usage: tsr_fx --in FILE.wav --out FILE.wav --module NAME [--module NAME ...]\n"
                 "              [--preset FILE] [--set ID=VALUE ...] [--order HEXWORD]\n"
                 "              [--block FRAMES] [--bpm BPM] [--filter-offset OCTAVES]\n"
                 "modules:";
    for (const auto& kind : processorKinds)
        std::cout << " " << kind.name;
    std::cout << "\nparameter ids are those of the pad parameter table (eq_lg, flt_cut, ...)" << std::endl;
}

/** Sets one parameter from "id=value"; an empty text means success. */
juce::String setParam (const juce::String& assignment, Options& options)
{
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const int index = tsr::paramIndexForId (id);
    if (index < 0 || !assignment.containsChar ('='))
        return "unknown parameter " + assignment;

    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim().toStdString();
    char* end = nullptr;
    const float value = std::strtof (text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size())
        return "not a number in " + assignment;
    options.params[(size_t)index] = tsr::clampParamValue (index, value);
    return {};
}

/** Reads a row of id=value lines; an empty text means success. */
juce::String readPreset (const juce::File& file, Options& options)
{
    if (!file.existsAsFile())
        return "cannot read preset " + file.getFullPathName();
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        if (const auto error = setParam (line, options); error.isNotEmpty())
            return "preset line " + juce::String (i + 1) + ": " + error;
    }
    return {};
}

/** The --order word in hexadecimal, with or without 0x; false when it is not one. */
bool parseOrder (const juce::String& text, std::uint64_t& word)
{
    const auto digits = text.startsWithIgnoreCase ("0x") ? text.substring (2) : text;
    if (digits.isEmpty() || digits.length() > 16 || !digits.containsOnly ("0123456789abcdefABCDEF"))
        return false;
    word = (std::uint64_t)digits.getHexValue64();
    return true;
}

/** Parses the command line; an empty text means success. */
juce::String parse (const juce::StringArray& args, Options& options)
{
    for (int i = 0; i < tsr::numPadParams; ++i)
        options.params[(size_t)i] = tsr::padParamTable[(size_t)i].defaultValue;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (i + 1 >= args.size())
            return "missing value after " + arg;
        const auto value = args[++i];

        if (arg == "--in")
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (arg == "--out")
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (arg == "--block")
            options.blockSize = value.getIntValue();
        else if (arg == "--bpm")
            options.transport.bpm = value.getDoubleValue();
        else if (arg == "--filter-offset")
            options.transport.filterOffset = value.getFloatValue();
        else if (arg == "--module")
        {
            const auto* found = std::find_if (processorKinds.begin(), processorKinds.end(),
                                              [&] (const ProcessorKind& kind) { return value == kind.name; });
            if (found == processorKinds.end())
                return "unknown module " + value;
            options.kinds.push_back (found);
        }
        else if (arg == "--set")
        {
            if (const auto error = setParam (value, options); error.isNotEmpty())
                return error;
        }
        else if (arg == "--preset")
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            if (const auto error = readPreset (file, options); error.isNotEmpty())
                return error;
        }
        else if (arg == "--order")
        {
            if (!parseOrder (value, options.chainOrder))
                return "order must be a hexadecimal word, not " + value;
        }
        else
            return "unknown option " + arg;
    }

    if (options.input == juce::File() || options.output == juce::File() || options.kinds.empty())
        return "--in, --out and at least one --module are needed";
    if (options.blockSize < 1 || options.blockSize > 65536)
        return "block size must be 1 to 65536 frames";
    return {};
}
} // namespace

int main (int argc, char* argv[])
{
    // The processor runs every block with flush-to-zero and denormals-are-zero on; the tool
    // runs the modules the same way, so what it writes is what a pad would play.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);

    const auto args = tsr::tools::toolArguments (argc, argv);
    if (tsr::tools::wantsUsage (args))
    {
        printUsage();
        return args.isEmpty() ? 2 : 0;
    }

    Options options;
    if (const auto error = parse (args, options); error.isNotEmpty())
    {
        printUsage();
        return fail (error);
    }

    // The input is read as the instrument reads a sample, and refused with its sentence.
    auto decoded = tsr::decodeSampleFile (options.input);
    if (!decoded.succeeded())
        return fail (decoded.error);

    const double sampleRate = decoded.sampleRate;
    const int frames = decoded.audio.getNumSamples();
    const int channels = decoded.audio.getNumChannels();
    juce::AudioBuffer<float> audio (2, frames);
    for (int c = 0; c < 2; ++c)
        audio.copyFrom (c, 0, decoded.audio, std::min (c, channels - 1), 0, frames);
    decoded.audio = {};

    options.transport.sampleRate = sampleRate;
    std::vector<std::unique_ptr<Processor>> processors;
    for (const auto* kind : options.kinds)
    {
        processors.push_back (kind->make (options));
        processors.back()->prepare (sampleRate, options.blockSize);
    }

    for (int start = 0; start < frames; start += options.blockSize)
    {
        const int n = std::min (options.blockSize, frames - start);
        for (auto& processor : processors)
            processor->process (audio.getWritePointer (0, start), audio.getWritePointer (1, start), n,
                                options.params.data(), options.transport);
    }

    options.output.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (options.output);
    if (!stream->openedOk())
        return fail ("cannot write " + options.output.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)channels, 32, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write " + options.output.getFullPathName());
    stream.release(); // the writer owns the stream now

    // JUCE writes 32-bit WAV as IEEE float.
    if (!writer->writeFromAudioSampleBuffer (audio, 0, frames))
        return fail ("cannot write " + options.output.getFullPathName());
    return 0;
}
