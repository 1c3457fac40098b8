// The whole road on the real processor: two taps 500 ms apart on TAP TEMPO and a press of PLAY
// make the engine's own sequencer run at 120 BPM, its playhead advancing two beats a second.
#include "PadTestSupport.h"

namespace
{
using TapTempoEndToEndTest = tsr::test::EditorFixture;

TEST_F (TapTempoEndToEndTest, TappedTempoDrivesTheSequencerPlayhead)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    processor->prepareToPlay (rate, block);
    auto& e = open();
    auto& engine = processor->samplerEngine;
    engine.internalBpm.store (90.0);

    e.getTapTempoKey().onClick();
    machine.advance (500.0);
    e.getTapTempoKey().onClick();
    e.getPlayKey().onClick();
    tsr::test::runBlock (*processor, block); // the engine takes PLAY
    ASSERT_TRUE (engine.playing.load());
    EXPECT_DOUBLE_EQ (engine.currentBpm.load(), 120.0);

    const double from = engine.positionBeats.load();
    for (int i = 0; i < 100; ++i) // one second
        tsr::test::runBlock (*processor, block);
    EXPECT_NEAR (engine.positionBeats.load() - from, 2.0, 1.0e-9);
    machine.tick();
    EXPECT_TRUE (e.getPlayKey().isLedLit());
    EXPECT_EQ (e.getTempoField().getText(), "120.00");

    e.getStopKey().onClick();
    tsr::test::runBlock (*processor, block);
    EXPECT_FALSE (engine.playing.load());
    this->editor.reset();
    processor->releaseResources();
}
} // namespace
