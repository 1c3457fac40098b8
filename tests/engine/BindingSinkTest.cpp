#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

using BindingSink = EngineFixture;

// A note binding steps a parameter on every press: a choice wraps, a toggle flips, and any
// other parameter jumps between its ends (to the maximum from at or below the default).
TEST_F (BindingSink, NotePressesStepParameters)
{
    struct StepCase
    {
        const char* id;
        std::array<float, 3> afterPress;
    };
    constexpr std::array<StepCase, 4> cases{{{"loopmode", {1.0f, 2.0f, 0.0f}},
                                             {"volume", {12.0f, -60.0f, 12.0f}},
                                             {"reverse", {1.0f, 0.0f, 1.0f}},
                                             {"voicemode", {1.0f, 2.0f, 0.0f}}}};
    for (const auto& c : cases)
    {
        const int param = paramIndexForId (c.id);
        for (const float expected : c.afterPress)
        {
            runOnAudioThread ([&] { engine.setPadParam (3, param, -1.0f, false, 0.0f); });
            EXPECT_EQ (pads.param (3, param), expected) << c.id;
        }
    }
}

// Absolute values land on the parameter's travel; a relative encoder moves from the current
// position by delta and stops at the ends. Pad -1 is the selected pad.
TEST_F (BindingSink, AbsoluteAndRelativeMoves)
{
    const int pan = paramIndexForId ("pan");
    pads.setSelectedPad (9);

    engine.setPadParam (-1, pan, 1.0f, false, 0.0f);
    EXPECT_FLOAT_EQ (pads.param (9, pan), 1.0f);
    engine.setPadParam (-1, pan, 0.5f, false, 0.0f);
    EXPECT_FLOAT_EQ (pads.param (9, pan), 0.0f);

    engine.setPadParam (9, pan, 0.0f, true, 0.00625f * 8); // eight ticks of 1/160 of the travel
    EXPECT_NEAR (pads.param (9, pan), 0.1f, 1e-5);
    for (int i = 0; i < 200; ++i)
        engine.setPadParam (9, pan, 0.0f, true, 0.00625f);
    EXPECT_FLOAT_EQ (pads.param (9, pan), 1.0f);
    for (int i = 0; i < 400; ++i)
        engine.setPadParam (9, pan, 0.0f, true, -0.00625f);
    EXPECT_FLOAT_EQ (pads.param (9, pan), -1.0f);

    // Out-of-range parameters do nothing; pads above 415 mean pad 415.
    engine.setPadParam (0, 116, 1.0f, false, 0.0f);
    engine.setPadParam (0, -1, 1.0f, false, 0.0f);
    engine.setPadParam (999, pan, 1.0f, false, 0.0f);
    EXPECT_FLOAT_EQ (pads.param (415, pan), 1.0f);
}

TEST_F (BindingSink, HostParametersGoToTheProcessorsCallback)
{
    engine.setHostParam (3, 0.5f, false, 0.0f); // no callback yet: nothing happens

    std::vector<std::tuple<int, float, bool, float>> calls;
    engine.hostParamCallback = [&] (int index, float value, bool relative, float delta)
    { calls.emplace_back (index, value, relative, delta); };
    engine.setHostParam (0, 0.25f, false, 0.0f);
    engine.setHostParam (13, -1.0f, true, -0.0125f);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0], std::make_tuple (0, 0.25f, false, 0.0f));
    EXPECT_EQ (calls[1], std::make_tuple (13, -1.0f, true, -0.0125f));
}

// Each action from a given state; releases do nothing.
TEST_F (BindingSink, Actions)
{
    struct ActionCase
    {
        const char* what;
        int numBanks, activeBank, selectedPad;
        int action, arg;
        bool pressed;
        int expectedBank, expectedSelected;
    };
    constexpr std::array<ActionCase, 10> cases{{
        {"Bank Next wraps to A", 4, 3, 0, 1, 0, true, 0, 0},
        {"Bank Next", 4, 1, 0, 1, 0, true, 2, 0},
        {"Bank Previous wraps to the last bank", 4, 0, 0, 2, 0, true, 3, 0},
        {"Bank select C", 4, 0, 0, 3, 2, true, 2, 0},
        {"Bank select 30 with 4 banks does nothing", 4, 1, 0, 3, 30, true, 1, 0},
        {"Bank select -1 does nothing", 4, 1, 0, 3, -1, true, 1, 0},
        {"Select Next Pad on B16 while A is active selects A01", 4, 0, 31, 10, 0, true, 0, 0},
        {"Select Previous Pad on A01 selects A16", 4, 0, 0, 11, 0, true, 0, 15},
        {"Select Next Pad in bank C", 4, 2, 33, 10, 0, true, 2, 34},
        {"a release does nothing", 4, 1, 5, 1, 0, false, 1, 5},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        pads.setNumBanks (c.numBanks);
        pads.setActiveBank (c.activeBank);
        pads.setSelectedPad (c.selectedPad);
        runOnAudioThread ([&] { engine.triggerAction (c.action, c.arg, c.pressed); });
        EXPECT_EQ (pads.getActiveBank(), c.expectedBank);
        EXPECT_EQ (pads.getSelectedPad(), c.expectedSelected);
    }
}

TEST_F (BindingSink, SequencerAndPerformanceToggles)
{
    using A = MidiMapping::Action;
    const auto press = [&] (A action) { engine.triggerAction ((int)action, 0, true); };

    press (A::sequencerRec);
    EXPECT_TRUE (sequencer.recordMode.load());
    press (A::sequencerOverdub);
    EXPECT_FALSE (sequencer.recordMode.load());
    EXPECT_TRUE (sequencer.overdubMode.load());
    press (A::sequencerRec);
    EXPECT_TRUE (sequencer.recordMode.load());
    EXPECT_FALSE (sequencer.overdubMode.load());

    // Play/Stop while recording stops and disarms.
    press (A::sequencerPlayStop);
    EXPECT_TRUE (sequencer.playing.load());
    press (A::sequencerPlayStop);
    EXPECT_FALSE (sequencer.playing.load());
    EXPECT_FALSE (sequencer.recordMode.load());
    EXPECT_FALSE (sequencer.overdubMode.load());

    press (A::noteRepeat);
    EXPECT_TRUE (engine.noteRepeat.load());
    press (A::maxVelocity);
    EXPECT_TRUE (engine.fullLevel.load());
    pads.setSelectedPad (37);
    press (A::sixteenSteps);
    EXPECT_TRUE (engine.sixteenLevels.load());
    EXPECT_EQ (engine.sixteenPad.load(), 37);
    press (A::sixteenSteps);
    EXPECT_FALSE (engine.sixteenLevels.load());
}

// REC's control empties the set of lanes already replaced in this pass.
TEST_F (BindingSink, RecEmptiesTheReplacedLanes)
{
    sequencer.lanesCleared[2].store (0xffu);
    engine.triggerAction ((int)MidiMapping::Action::sequencerRec, 0, true);
    EXPECT_EQ (sequencer.lanesCleared[2].load(), 0u);
}

// Bindings act from inside a block: a controller moves pad B01's volume, a note toggles NOTE
// REPEAT and is swallowed (it plays no pad, though pad A01 holds that note and a sample).
TEST_F (BindingSink, MidiBindingsActInsideABlock)
{
    using M = MidiMapping;
    load (0, sineAsset (4800));
    ASSERT_GE (mapping.addBinding ({M::Source::controlChange,
                                    -1,
                                    20,
                                    M::Mode::absolute,
                                    {M::TargetKind::padParam, paramIndexForId ("volume"), 16}}),
               0);
    ASSERT_GE (mapping.addBinding ({M::Source::note,
                                    -1,
                                    36,
                                    M::Mode::absolute,
                                    {M::TargetKind::action, (int)M::Action::noteRepeat, 0}}),
               0);

    midi (juce::MidiMessage::controllerEvent (1, 20, 127), 4);
    midi (juce::MidiMessage::noteOn (1, 36, (juce::uint8)100), 9);
    guardedBlock();
    EXPECT_FLOAT_EQ (pads.param (16, paramIndexForId ("volume")), 12.0f);
    EXPECT_TRUE (engine.noteRepeat.load());
    EXPECT_EQ (newestVoice(), -1);
    EXPECT_EQ (engine.midiActivity.load(), 1);

    midi (juce::MidiMessage::noteOff (1, 36), 0);
    guardedBlock();
    EXPECT_TRUE (engine.noteRepeat.load()) << "a release does nothing";
}

} // namespace
} // namespace tsr::test::engine
