// State blocks from outside (a shared project, a preset) built to break the reader: deep
// nesting, numbers that are no finite numbers, huge counts and lengths, text cut short. Each
// is refused with its reason or read into a tree, and a processor given it keeps running
// with finite values everywhere.

#include "EditFixture.h"

#include "engine/model/PadParamRules.h"
#include "engine/model/PadParamTable.h"
#include "processor/StateBlock.h"
#include "support/BrokenXml.h"

#include <array>
#include <cmath>
#include <string>
#include <thread>

namespace tsr::test
{
namespace
{

using Refusal = StateBlockReading::Refusal;

// The framework's layout around any bytes: magic, the given length field, the bytes, a zero.
juce::MemoryBlock blockOf (const std::string& text, juce::uint32 lengthField)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const std::array<char, 4> length{(char)(lengthField & 0xFF), (char)((lengthField >> 8) & 0xFF),
                                     (char)((lengthField >> 16) & 0xFF), (char)(lengthField >> 24)};
    block.append (length.data(), 4);
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

juce::MemoryBlock blockOf (const std::string& text)
{
    return blockOf (text, (juce::uint32)text.size());
}

std::string nested (int levels)
{
    std::string text;
    text.reserve ((size_t)levels * 7);
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}

// A project that uses every part the reader knows, with the numbers given.
std::string project (const std::string& number)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TSRTessara formatVersion=\"3\">"
           "<Global numBanks=\"" +
           number + "\" internalBpm=\"" + number + "\" keyTune=\"" + number + "," + number +
           "\">"
           "<BankTune bank=\"1\" st=\"" +
           number + "\" ct=\"" + number +
           "\"/></Global>"
           "<Pads><Pad g=\"" +
           number + "\"/><Pad g=\"3\" slice=\"" + number + "\" rs=\"" + number + "\" fx=\"" + number +
           "\">"
           "<P id=\"pan\" v=\"" +
           number + "\"/><P id=\"vol\" v=\"" + number +
           "\"/></Pad></Pads>"
           "<Sequencer bars=\"" +
           number + "\" division=\"" + number + "\" pattern=\"" + number + "\" gate=\"" + number +
           "\">"
           "<Lane pad=\"2\" notes=\"" +
           number + ":" + number + ":" + number +
           "\"/>"
           "<Lane pad=\"4\" steps=\"" +
           number + ":" + number +
           "\"/>"
           "<Pattern index=\"" +
           number + "\" bars=\"" + number +
           "\"/></Sequencer>"
           "<MidiMap><Note pad=\"" +
           number + "\" note=\"" + number +
           "\"/></MidiMap>"
           "<APVTS><Params><PARAM id=\"master_volume\" value=\"" +
           number + "\"/><PARAM id=\"seq_human_time\" value=\"" + number +
           "\"/><PARAM id=\"macro_1\" value=\"" + number +
           "\"/></Params></APVTS>"
           "<Macros><M i=\"" +
           number + "\" pad=\"" + number + "\" param=\"pan\"/><M i=\"1\" pad=\"" + number +
           "\" param=\"pan\"/></Macros>"
           "<SampleBanks current=\"" +
           number + "\" bank=\"" + number + "\"><Sample slot=\"" + number +
           "\" file=\"/nowhere/a.wav\"><P id=\"rev_mix\" v=\"" + number +
           "\"/></Sample></SampleBanks>"
           "<UI panel=\"" +
           number + "\" scale=\"" + number + "\"/></TSRTessara>";
}

// The numbers that break readers: no numbers at all, beyond every range, and plain garbage.
constexpr std::array<const char*, 16> oddNumbers{"nan",
                                                 "-nan",
                                                 "inf",
                                                 "-inf",
                                                 "1e999",
                                                 "-1e999",
                                                 "Infinity",
                                                 "1e308",
                                                 "99999999999999999999",
                                                 "-99999999999999999999",
                                                 "2147483648",
                                                 "-2147483649",
                                                 "4294967296",
                                                 "0x7fffffff",
                                                 "",
                                                 "12abc"};

class StateBlockFuzz : public EditFixture
{
protected:
    // Every value a processor hands to its engine and its host is a finite number.
    void expectFiniteEverywhere (const std::string& what)
    {
        for (auto* p : processor->getParameters())
            ASSERT_TRUE (std::isfinite (p->getValue())) << what << ": " << p->getName (64);
        for (int row : {0, 2, 3, 4, PadTable::firstSlotRow})
            for (int i = 0; i < numPadParams; ++i)
                ASSERT_TRUE (std::isfinite (processor->padTable.param (row, i)))
                    << what << ": row " << row << " " << i;
        ASSERT_TRUE (std::isfinite (processor->samplerEngine.internalBpm.load())) << what;

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        ASSERT_TRUE (std::isfinite (processor->samplerEngine.masterGain.load())) << what;
        ASSERT_TRUE (std::isfinite (processor->sequencerModel.humaniseTime.load())) << what;
        ASSERT_TRUE (std::isfinite (processor->sequencerModel.swing.load())) << what;
    }
};

// 50,000 elements, one inside the next, 350 KB: refused unread, on any thread, the
// instrument untouched. Parsed, it would overflow the stack of the thread reading it.
TEST_F (StateBlockFuzz, DeepNestingIsRefusedBeforeItIsParsed)
{
    processor->padTable.setParam (0, 0, 5.0f);
    for (const int levels : {65, 1000, 50000})
    {
        SCOPED_TRACE (levels);
        const auto block = blockOf (nested (levels));
        const auto reading = readStateBlock (block.getData(), (int)block.getSize());
        EXPECT_EQ (reading.refusal, Refusal::nestedTooDeep);
        EXPECT_FALSE (reading.tree.isValid());

        processor->setStateInformation (block.getData(), (int)block.getSize());
        std::thread host ([&] { processor->setStateInformation (block.getData(), (int)block.getSize()); });
        host.join();
        ASSERT_TRUE (runPostedMessages());
        EXPECT_EQ (processor->padTable.param (0, 0), 5.0f);
    }

    // As deep as the project's own elements go and a little more is read.
    const auto shallow = blockOf (nested (64));
    EXPECT_EQ (readStateBlock (shallow.getData(), (int)shallow.getSize()).refusal, Refusal::none);
}

// Length fields that lie, blocks of every short size, another magic: refused or read from the
// bytes present, never beyond them.
TEST_F (StateBlockFuzz, LengthFieldsAndShortBlocks)
{
    const std::string text = project ("1");
    struct Case
    {
        juce::uint32 length;
        Refusal expected;
    };
    constexpr std::array<Case, 6> cases{{{0, Refusal::notAStateBlock},
                                         {0x80000000u, Refusal::notAStateBlock},
                                         {0xFFFFFFFFu, Refusal::notAStateBlock},
                                         {0x7FFFFFFFu, Refusal::none},
                                         {4096u * 1024u, Refusal::none},
                                         {5, Refusal::notXml}}};
    for (const auto& c : cases)
    {
        const auto block = blockOf (text, c.length);
        const auto reading = readStateBlock (block.getData(), (int)block.getSize());
        EXPECT_EQ (reading.refusal, c.expected) << c.length;
        EXPECT_EQ (reading.tree.isValid(), c.expected == Refusal::none) << c.length;
        processor->setStateInformation (block.getData(), (int)block.getSize());
    }

    const auto good = blockOf (text);
    for (int size = 0; size <= 8; ++size)
        EXPECT_EQ (readStateBlock (good.getData(), size).refusal, Refusal::notAStateBlock) << size;
    EXPECT_EQ (readStateBlock (nullptr, 100).refusal, Refusal::notAStateBlock);
    auto otherMagic = good;
    static_cast<char*> (otherMagic.getData())[3] = '?';
    EXPECT_EQ (readStateBlock (otherMagic.getData(), (int)otherMagic.getSize()).refusal,
               Refusal::notAStateBlock);
    expectFiniteEverywhere ("lengths");
}

// Every attribute the reader knows holding each odd number: the restore runs, and every value
// the instrument keeps afterwards is finite, the host parameters at their defaults.
TEST_F (StateBlockFuzz, NumbersThatAreNoNumbersOrTooLarge)
{
    for (const char* number : oddNumbers)
    {
        const auto block = blockOf (project (number));
        const auto reading = readStateBlock (block.getData(), (int)block.getSize());
        ASSERT_EQ (reading.refusal, Refusal::none) << number;
        processor->setStateInformation (block.getData(), (int)block.getSize());
        expectFiniteEverywhere (number);
    }
    std::thread host (
        [&]
        {
            for (const char* number : oddNumbers)
            {
                const auto block = blockOf (project (number));
                processor->setStateInformation (block.getData(), (int)block.getSize());
            }
        });
    host.join();
    ASSERT_TRUE (runPostedMessages());
    expectFiniteEverywhere ("from a host thread");
}

// Huge counts: thousands of pads, notes beyond a lane's slots, a long label, many
// attributes; the reader takes what fits.
TEST_F (StateBlockFuzz, HugeCounts)
{
    std::string pads, notes, attributes;
    for (int i = 0; i < 20000; ++i)
        pads += "<Pad g=\"" + std::to_string (i % 500) + "\" label=\"" + std::to_string (i) +
                "\"><P id=\"pan\" v=\"0.5\"/></Pad>";
    for (int i = 0; i < 3000; ++i)
        notes += std::to_string (i * 10) + ":5:100,";
    for (int i = 0; i < 5000; ++i)
        attributes += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    const std::string longLabel (1 << 20, 'x');
    const std::string text = "<TSRTessara formatVersion=\"3\"" + attributes + "><Pads>" + pads +
                             "<Pad g=\"7\" label=\"" + longLabel +
                             "\"/></Pads><Sequencer><Lane pad=\"1\" notes=\"" + notes +
                             "\"/></Sequencer><UI" + attributes + "/></TSRTessara>";
    const auto block = blockOf (text);
    processor->setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (processor->padTable.param (3, paramIndexForId ("pan")), 0.5f);
    EXPECT_EQ (processor->sequencerModel.getPattern (0).laneEvents (1).size(), (size_t)patternLaneSlots);
    expectFiniteEverywhere ("huge counts");
}

// A saved project cut off at every byte, and broken byte by byte: refused, or read;
// the processor given each cut keeps running.
TEST_F (StateBlockFuzz, TruncatedAndBrokenText)
{
    processor->padTable.setParam (5, paramIndexForId ("pan"), 0.25f);
    processor->setMacroTarget (2, 5, paramIndexForId ("pan"));
    processor->getUiState().setProperty ("theme", "lcd", nullptr);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const std::string text (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);

    int refused = 0, read = 0;
    for (size_t cut = 0; cut <= text.size(); ++cut)
    {
        const auto block = blockOf (text.substr (0, cut), (juce::uint32)text.size());
        const auto reading = readStateBlock (block.getData(), (int)block.getSize());
        // A cut inside markup is refused before the parser sees it, like a text nested too deep.
        EXPECT_TRUE (reading.refusal == Refusal::none || reading.refusal == Refusal::notXml ||
                     reading.refusal == Refusal::nestedTooDeep || reading.refusal == Refusal::notAStateBlock)
            << cut;
        (reading.tree.isValid() ? read : refused) += 1;
        if (cut % 97 == 0 || reading.tree.isValid())
            processor->setStateInformation (block.getData(), (int)block.getSize());
    }
    EXPECT_GT (refused, 0);
    expectFiniteEverywhere ("truncated");

    forEachBrokenText (text.substr (0, std::min<size_t> (text.size(), 600)), "<>\"/=9-",
                       [] (const std::string& broken)
                       {
                           const auto block = blockOf (broken);
                           const auto reading = readStateBlock (block.getData(), (int)block.getSize());
                           EXPECT_EQ (reading.tree.isValid(), reading.refusal == Refusal::none);
                       });
}

} // namespace
} // namespace tsr::test
