// The parameter menus read as item lists and answered by id, without a menu on the screen:
// a choice on a sample slot's chain, an on/off parameter, the two kinds of binding, TUNE's
// ranges and bank tune, the macros, the learn that ends other learns, and the host knob menu.
#include "EditorTestSupport.h"
#include "engine/midi/HostParamIds.h"
#include "engine/model/PadParamRules.h"
#include "ui/editor/ParamMenus.h"

#include <map>

namespace
{
// The parts of a menu item that the tests compare, copied out so that nothing refers to the menu
// afterwards.
struct Item
{
    juce::String text;
    bool enabled, ticked;
};

/** Every item with an id of the menu and its submenus; -1 for the section header. */
std::map<int, Item> itemsOf (const juce::PopupMenu& menu)
{
    std::map<int, Item> items;
    // The true argument takes the iterator into submenus. Items with id 0, such as separators, are
    // left out, and if an id came twice the later item would replace the earlier.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            items[-1] = {item.text, true, false};
        else if (item.itemID != 0)
            items[item.itemID] = {item.text, item.isEnabled, item.isTicked};
    }
    return items;
}

struct ParamMenu : ::testing::Test
{
    int id (const char* name) const { return tsr::paramIndexForId (name); }
    // The order of these members matters: the fake machine is built before it is installed and the
    // processor before the services that refer to it, and they are destroyed in reverse.
    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    tsr::TSRProcessor processor;
    tsr::test::RecordingServices services{processor};
    // A map walks its keys in ascending order, so the expected lists are sorted by id and say
    // nothing of the order on the menu.
    std::vector<int> ids (const std::map<int, Item>& items)
    {
        std::vector<int> out;
        for (const auto& [k, v] : items)
            out.push_back (k);
        return out;
    }
};

TEST_F (ParamMenu, ChoiceOnASampleSlotChainHasChoicesAndResetOnly)
{
    // Sample slots have rows of their own in the pad table, starting at firstSlotRow, so this is
    // the third slot's chain.
    const int slot = tsr::PadTable::firstSlotRow + 2;
    const auto items = itemsOf (tsr::ui::buildPadParamMenu (processor, id ("flt_type"), slot));
    // The learn ids 1 to 3 and the macro ids from 100 are absent here, unlike on a pad. Choices
    // count from 1000 in the order of their values.
    EXPECT_EQ (ids (items), (std::vector<int>{-1, 5, 1000, 1001, 1002, 1003, 1004}));
    EXPECT_EQ (items.at (-1).text, "Filter Type  -  LP24");
    EXPECT_TRUE (items.at (1000).ticked);
    EXPECT_EQ (items.at (5).text, "Reset to default (LP24)");
    // The choice is the id less 1000, so 1003 writes 3.
    tsr::ui::handlePadParamMenuResult (services, id ("flt_type"), slot, 1003);
    EXPECT_EQ (processor.padTable.param (slot, id ("flt_type")), 3.0f);
    // The slot's menu never offers id 1, yet the handler is given it directly to show that it
    // refuses by itself.
    tsr::ui::handlePadParamMenuResult (services, id ("flt_type"), slot, 1); // no learn on a slot
    EXPECT_FALSE (processor.midiMapping.isLearning());
}

TEST_F (ParamMenu, OnOffParameterHasNoChoiceListButEverythingElse)
{
    const auto items = itemsOf (tsr::ui::buildPadParamMenu (processor, id ("reverse"), 0));
    // Id 4 is missing because no binding exists yet, and nothing from 1000 up appears because an
    // on/off parameter has no choices. Ids 100 to 107 are the eight macros.
    EXPECT_EQ (ids (items), (std::vector<int>{-1, 1, 2, 3, 5, 100, 101, 102, 103, 104, 105, 106, 107}));
    EXPECT_EQ (items.at (2).text, "MIDI Learn (only pad A01)");
    EXPECT_TRUE (items.at (100).text.startsWith ("Macro 1   ("));
}

TEST_F (ParamMenu, RemoveNamesTheFollowingBindingFirstAndRemovesBoth)
{
    using M = tsr::MidiMapping;
    const int cut = id ("flt_cut");
    const int row = 20;
    // Channels are stored from 0, so 1 reads as ch2. The last number ties the binding to row 20
    // alone.
    processor.midiMapping.addBinding ({M::Source::controlChange, 1, 21, M::Mode::absolute, {M::TargetKind::padParam, cut, row}});
    auto items = itemsOf (tsr::ui::buildPadParamMenu (processor, cut, row));
    ASSERT_TRUE (items.count (4));
    EXPECT_EQ (items.at (4).text, "Remove MIDI binding (CC 21 ch2)");

    // Here -1 as the channel means any channel, and -1 as the row means the binding is not tied to
    // one pad. Both bindings now reach row 20, so the menu must pick one to name.
    processor.midiMapping.addBinding ({M::Source::controlChange, -1, 74, M::Mode::absolute, {M::TargetKind::padParam, cut, -1}});
    items = itemsOf (tsr::ui::buildPadParamMenu (processor, cut, row));
    EXPECT_EQ (items.at (4).text, "Remove MIDI binding (CC 74 (any ch))");
    // One answer clears both, so neither the pad's own binding nor the following one still moves
    // the parameter.
    tsr::ui::handlePadParamMenuResult (services, cut, row, 4);
    EXPECT_TRUE (processor.midiMapping.bindings().empty());
}

TEST_F (ParamMenu, TuneRangesAndBankTune)
{
    // With no stored range the menu must fall back to the full 36 semitones, so any earlier value
    // is removed first.
    processor.getUiState().removeProperty ("tuneRange", nullptr);
    auto items = itemsOf (tsr::ui::buildPadParamMenu (processor, id ("tune"), 0));
    EXPECT_EQ (items.at (2036).text, "+/-36 st  (full)");
    EXPECT_TRUE (items.at (2036).ticked);
    EXPECT_FALSE (items.at (2012).ticked);
    EXPECT_FALSE (items.at (2901).enabled); // bank A has no tune
    // Bank tune ids are 3100 plus the amount: 3100 is ticked at zero, and 3112 stands for +12.
    EXPECT_TRUE (items.at (3100).ticked);
    EXPECT_EQ (items.at (3112).text, "+12 st");

    processor.padTable.setBankTune (0, 0.0f, 0.0f);
    // 3103 less 3100 gives 3 semitones, written to the bank and not to the pad's own TUNE.
    tsr::ui::handlePadParamMenuResult (services, id ("tune"), 0, 3103);
    EXPECT_EQ (processor.padTable.bankSemitones (0), 3.0f);
    EXPECT_EQ (processor.getStatus().text, "Bank A tuning +3 st (pads keep their own TUNE / FINE)");
    items = itemsOf (tsr::ui::buildPadParamMenu (processor, id ("tune"), 0));
    EXPECT_TRUE (items.at (2901).enabled);

    tsr::ui::handlePadParamMenuResult (services, id ("tune"), 0, 2012);
    // The range is 2012 less 2000, kept in the UI state; it is no pad parameter.
    EXPECT_EQ ((int)processor.getUiState()["tuneRange"], 12);
    tsr::ui::handlePadParamMenuResult (services, id ("fine"), 0, 2900);
    // The whole log is compared, so the earlier answers in this test made no recorded call.
    EXPECT_EQ (services.calls, juce::StringArray ({"setFocus Bank A fine"}));
    const auto fineItems = itemsOf (tsr::ui::buildPadParamMenu (processor, id ("fine"), 0));
    EXPECT_EQ (fineItems.at (2100).text, "+/-100 ct  (full)");
    EXPECT_EQ (fineItems.at (3150).text, "+50 ct");
}

TEST_F (ParamMenu, MacroReportsWhatItNowDrives)
{
    // Banks hold 16 pads, so row 20 is the fifth pad of the second bank.
    const int b05 = 16 + 4;
    // Macro ids count from 100 and macro names from 1, so 101 is Macro 2.
    tsr::ui::handlePadParamMenuResult (services, id ("fine"), b05, 101);
    EXPECT_EQ (processor.getStatus().text, "Macro 2 now drives B05 Fine Tune. Automate it in the host.");
}

TEST_F (ParamMenu, ArmingALearnEndsPadNoteAndBulkLearns)
{
    auto& mapping = processor.midiMapping;
    // A bulk learn is left waiting on purpose; were it to survive, two learns would be armed
    // together.
    mapping.startBulkPadNoteLearn (3);
    // Id 2 learns for this pad only, so the target below carries row 7, shown as A08. The target
    // is held packed in an atomic and must be unpacked to compare.
    tsr::ui::handlePadParamMenuResult (services, id ("volume"), 7, 2);
    EXPECT_EQ (mapping.padLearnPad.load(), -1);
    EXPECT_EQ (mapping.bulkLearnPad.load(), -1);
    EXPECT_TRUE (mapping.bindingLearnArmed.load());
    const auto armed = tsr::MidiMapping::unpackBinding (mapping.learnTarget.load());
    EXPECT_EQ (armed.target, (tsr::MidiMapping::Target{tsr::MidiMapping::TargetKind::padParam, id ("volume"), 7}));
    EXPECT_EQ (armed.mode, tsr::MidiMapping::Mode::absolute);
    EXPECT_EQ (processor.getStatus().text, "MIDI LEARN: move a controller for Pad Volume on A08");
}

TEST_F (ParamMenu, HostMenuResetsSwingAndUnknownIdsShowNothing)
{
    EXPECT_EQ (tsr::ui::buildHostParamMenu (processor, {}).getNumItems(), 0);
    const auto items = itemsOf (tsr::ui::buildHostParamMenu (processor, "seq_swing"));
    EXPECT_EQ (ids (items), (std::vector<int>{1, 3}));
    auto* swing = processor.getParamState().getParameter ("seq_swing");
    // The value is first moved off its default, or a reset that did nothing would pass as well.
    swing->setValueNotifyingHost (0.9f);
    tsr::ui::handleHostParamMenuResult (processor, "seq_swing", 3);
    EXPECT_EQ (swing->getValue(), swing->getDefaultValue());
}

} // namespace
