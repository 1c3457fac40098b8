// What a reduced editor gets from EditorServices by default, and the row a pad-parameter
// control edits.
#include "EditorTestSupport.h"

#include <array>

namespace
{
using tsr::test::RecordingServices;

TEST (EditorServicesTest, DefaultsOfTheOptionalOperations)
{
    tsr::TSRProcessor processor;
    RecordingServices services (processor);
    services.selected = 37;
    juce::Component anchor;

    EXPECT_EQ (services.fxChain(), 37);
    EXPECT_TRUE (services.padBadge (3).isEmpty());
    EXPECT_TRUE (services.instrumentKeyLabel (3).isEmpty());
    EXPECT_TRUE (services.fxChainName().isEmpty());
    EXPECT_FALSE (services.interceptPadPress (3));
    EXPECT_FALSE (services.sampleBankMode());
    EXPECT_FALSE (services.isSeqEditorShown());

    services.dropSliceOnPad (1, 2);
    services.editPadSample (2);
    services.dropRegionOnPad (1, 2);
    services.noteActivity();
    services.pressSampleSlot (4);
    services.showSampleMenu (4, anchor);
    services.moveSampleSlot (1, 2);
    services.dropSampleOnPad (1, 2);
    services.markCtrlUsed();
    services.showSeqEditor (true);
    EXPECT_TRUE (services.calls.isEmpty()); // none of them reached a pure operation
}

/** Takes FX edits to a sample slot's row. */
struct SlotChainServices : RecordingServices
{
    using RecordingServices::RecordingServices;
    int fxChain() override { return 416 + 5; }
};

TEST (EditorServicesTest, ParamRowSendsVoiceParametersToThePadAndEffectsToTheChain)
{
    // Rows 0..30 are voice parameters; 31 is the filter's on/off, 115 the last reverb row.
    struct Case
    {
        int paramIndex;
        int row;
    };
    constexpr std::array<Case, 7> cases{
        {{0, 12}, {30, 12}, {31, 421}, {115, 421}, {-5, 12}, {200, 421}, {26, 12}}};
    tsr::TSRProcessor processor;
    SlotChainServices services (processor);
    services.selected = 12;
    for (const auto& c : cases)
        EXPECT_EQ (services.paramRow (c.paramIndex), c.row) << c.paramIndex;
}

TEST (EditorServicesTest, ParamRowWithoutOverridesIsTheSelectedPad)
{
    tsr::TSRProcessor processor;
    RecordingServices services (processor);
    services.selected = 200;
    EXPECT_EQ (services.paramRow (50), 200);
    EXPECT_EQ (services.paramRow (3), 200);
}

} // namespace
