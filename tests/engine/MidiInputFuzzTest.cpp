#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

using MidiInputFuzz = EngineFixture;

// The engine's MIDI input comes from outside: a controller, a host, a file. Messages built
// byte by byte from a fixed xorshift stream (every status, stray data bytes, short and long
// system-exclusive messages, every position in the block and beyond it) go through whole
// blocks under the audio-thread guard with thru on; the engine must neither crash nor
// allocate, and its note map must stay within the pads.
TEST_F (MidiInputFuzz, ArbitraryBytesNeverBreakABlock)
{
    for (int p = 0; p < 32; ++p)
        load (p, sineAsset (2400, 200.0 + p));
    mapping.midiThru.store (true);
    midiOut.ensureSize (1 << 16);
    engine.midiInput().ensureSize (1 << 16);

    std::uint32_t seed = 0x1234abcdu;
    const auto next = [&seed]
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };

    for (int b = 0; b < 300; ++b)
    {
        auto& in = engine.midiInput();
        in.clear();
        const int count = (int)(next() % 40);
        for (int m = 0; m < count; ++m)
        {
            std::array<juce::uint8, 12> bytes{};
            const int length = 1 + (int)(next() % bytes.size());
            for (int i = 0; i < length; ++i)
                bytes[(size_t)i] = (juce::uint8)next();
            if (next() % 4 == 0)
                bytes[0] = (juce::uint8) (0x80 | (next() & 0x7f)); // mostly valid statuses
            if (next() % 8 == 0)
            {
                bytes[0] = 0xf0; // system exclusive, ended
                bytes[(size_t)length - 1] = 0xf7;
            }
            in.addEvent (bytes.data(), length, (int)(next() % (2 * blockSize)) - blockSize / 4);
        }
        guardedBlock();
    }

    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
        {
            const int pad = engine.noteMapEntry (channel, note);
            EXPECT_TRUE (pad >= -1 && pad < PadTable::numPads);
        }
}

} // namespace
} // namespace tsr::test::engine
