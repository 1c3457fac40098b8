// The bank row's presses: bank keys on the pad banks and, with Ctrl or in the sample-bank
// view, on the sample banks; the page keys; "+"; a drag hovering over a bank key; the LEDs.
#include "EditorTestSupport.h"

#include <algorithm>
#include <array>

namespace
{
using BankKeyPress = tsr::test::EditorFixture;

TEST_F (BankKeyPress, PadBankKeysSelectTheSamePositionInTheirBank)
{
    struct Case
    {
        int banks, page, key, selected;
        int expectedBank, expectedPad; // -1: nothing changes
    };
    constexpr std::array<Case, 6> cases{{
        {5, 0, 2, 22, 2, 38},    // B07 selected, bank C pressed: C07
        {5, 1, 0, 3, 4, 67},     // page 1 shows E..H: E04
        {5, 1, 1, 3, -1, -1},    // F does not exist
        {5, 1, 3, 3, -1, -1},    // nor H
        {26, 6, 1, 15, 25, 415}, // Z16
        {26, 6, 2, 15, -1, -1},  // no bank after Z
    }};
    auto& e = open();
    for (const auto& c : cases)
    {
        processor->padTable.setNumBanks (c.banks);
        e.selectPad (c.selected);
        e.getBankView().padBankPage = c.page;
        e.pressBankKey (c.key);
        const auto what = juce::String (c.banks) + " banks, page " + juce::String (c.page) + ", key " +
                          juce::String (c.key);
        EXPECT_EQ (processor->padTable.getActiveBank(),
                   c.expectedBank >= 0 ? c.expectedBank : c.selected / 16)
            << what;
        EXPECT_EQ (e.selectedPad(), c.expectedPad >= 0 ? c.expectedPad : c.selected) << what;
    }
}

TEST_F (BankKeyPress, CtrlOrTheSampleBankViewChoosesSampleBanks)
{
    struct Case
    {
        bool ctrl, view;
        int samplePage, padPage, key;
        int expected;
    };
    constexpr std::array<Case, 5> cases{{
        {true, false, 0, 3, 1, 1}, // B, whatever pad page shows
        {true, false, 1, 0, 1, 5}, // F
        {false, true, 1, 2, 3, 7}, // H in the view
        {false, true, 0, 0, 0, 0},
        {true, true, 1, 0, 2, 6},
    }};
    auto& e = open();
    processor->padTable.setNumBanks (26);
    for (const auto& c : cases)
    {
        processor->sampleBanks.setCurrentBank (3);
        const int changes = processor->sampleBanks.getChangeCount();
        machine.modifiers = c.ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys();
        e.getBankView().sampleBankView = c.view;
        e.getBankView().sampleBankPage = c.samplePage;
        e.getBankView().padBankPage = c.padPage;
        e.pressBankKey (c.key);
        EXPECT_EQ (processor->sampleBanks.getCurrentBank(), c.expected) << "key " << c.key;
        EXPECT_NE (processor->sampleBanks.getChangeCount(), changes);
        EXPECT_EQ (processor->getStatus().text,
                   "Sample bank " + juce::String::charToString ((juce::juce_wchar) ('A' + c.expected)) +
                       ": Ctrl+click a pad to choose a sample.");
        EXPECT_EQ (processor->padTable.getActiveBank(), 0) << "the pad bank stays";
    }
}

TEST_F (BankKeyPress, PageKeysStopAtTheEnds)
{
    struct Case
    {
        int banks, page;
        bool next;
        int expected;
    };
    constexpr std::array<Case, 5> cases{
        {{5, 0, true, 1}, {5, 1, true, 1}, {5, 0, false, 0}, {26, 5, true, 6}, {26, 6, true, 6}}};
    auto& e = open();
    for (const auto& c : cases)
    {
        processor->padTable.setNumBanks (c.banks);
        e.getBankView().padBankPage = c.page;
        machine.system += 10000;
        e.pressBankPage (c.next);
        EXPECT_EQ (e.getBankView().padBankPage, c.expected) << c.banks << " banks from page " << c.page;
        EXPECT_EQ (e.getBankView().lastPageKeyTime, machine.system);
        EXPECT_EQ (e.getBankKey (0).getButtonText(),
                   juce::String::charToString ((juce::juce_wchar) ('A' + 4 * c.expected)))
            << "relabelled";
    }
    // With 5 banks, page 1 shows E..H and only E is there.
    processor->padTable.setNumBanks (5);
    e.getBankView().padBankPage = 1;
    e.updateBankKeys();
    EXPECT_TRUE (e.getBankKey (0).isEnabled());
    EXPECT_FALSE (e.getBankKey (1).isEnabled());
}

TEST_F (BankKeyPress, SampleBankPagesWithCtrl)
{
    auto& e = open();
    machine.modifiers = juce::ModifierKeys::ctrlModifier;
    e.pressBankPage (true);
    EXPECT_EQ (e.getBankView().sampleBankPage, 1);
    e.pressBankPage (true);
    EXPECT_EQ (e.getBankView().sampleBankPage, 1);
    e.pressBankPage (false);
    EXPECT_EQ (e.getBankView().sampleBankPage, 0);
    EXPECT_EQ (e.getBankView().padBankPage, 0);
}

TEST_F (BankKeyPress, PlusAddsABankAndSelectsItsFirstPad)
{
    struct Case
    {
        int banks;
        bool added;
    };
    constexpr std::array<Case, 3> cases{{{1, true}, {8, true}, {26, false}}};
    auto& e = open();
    for (const auto& c : cases)
    {
        processor->padTable.setNumBanks (c.banks);
        e.selectPad (5);
        e.pressAddBank();
        EXPECT_EQ (processor->padTable.getNumBanks(), c.added ? c.banks + 1 : c.banks);
        EXPECT_EQ (e.selectedPad(), c.added ? 16 * c.banks : 5) << c.banks;
        EXPECT_EQ (processor->padTable.getActiveBank(), c.added ? c.banks : 0);
        if (c.added)
            EXPECT_EQ (e.getBankView().padBankPage, c.banks / 4);
        else
            EXPECT_EQ (processor->getStatus().text, juce::String ("Maximum number of banks reached."));
    }
}

TEST_F (BankKeyPress, ADragOverABankKeyReachesItsBank)
{
    struct Case
    {
        int banks, page, key;
        int expected;
    };
    constexpr std::array<Case, 3> cases{{{5, 0, 3, 3}, {5, 1, 0, 4}, {5, 1, 2, 4}}};
    auto& e = open();
    e.setVisible (true);
    auto& counter = tsr::test::RepaintCounter::attach (e);
    for (const auto& c : cases)
    {
        processor->padTable.setNumBanks (c.banks);
        e.getBankView().padBankPage = c.page;
        const int repaints = counter.count();
        e.dragEnterBankKey (c.key);
        EXPECT_EQ (processor->padTable.getActiveBank(), c.expected) << "key " << c.key;
        EXPECT_GT (counter.count(), repaints) << "repaints even when no bank is there";
    }
    e.getBankView().sampleBankView = true;
    e.getBankView().sampleBankPage = 1;
    e.dragEnterBankKey (2);
    EXPECT_EQ (processor->sampleBanks.getCurrentBank(), 6);

    // Only slices and samples reach another bank; a pad drag does not.
    auto& key = dynamic_cast<tsr::BankKey&> (e.getBankKey (0));
    juce::Component source;
    for (const auto& [text, wanted] : {std::pair{"tsr-slice:3", true}, std::pair{"tsr-sample:7", true},
                                       std::pair{"tsr-pad:2", false}, std::pair{"files", false}})
        EXPECT_EQ (key.isInterestedInDragSource ({juce::var (text), &source, {}}), wanted) << text;
}

// In the sample-bank view the pads' title names the current sample bank ("SAMPLES  -  BANK C
// (CTRL)"); it is part of the chassis's face, so each way of choosing another bank must ask for
// the title's band to be painted again, else the old letter stays.
TEST_F (BankKeyPress, TheSampleBankViewTitleRepaintsWhenTheBankChanges)
{
    enum Way
    {
        bankKey,
        dragOverKey,
        ctrlBracket,
        elsewhere // another part of the program chose it; the tick notices
    };
    struct Case
    {
        Way way;
        int expected;
    };
    constexpr std::array<Case, 4> cases{{{bankKey, 2}, {dragOverKey, 1}, {ctrlBracket, 1}, {elsewhere, 6}}};
    auto& e = open();
    e.setVisible (true);
    e.getBankView().sampleBankView = true;
    e.updateBankKeys();
    auto& counter = tsr::test::RepaintCounter::attach (e.getChassis());
    const juce::Point<int> title{1138, 244}; // the middle of the pads' title, over the pad grid
    for (const auto& c : cases)
    {
        processor->sampleBanks.setCurrentBank (0);
        e.updateBankKeys();
        e.getBankView().sampleBankPage = 0;
        counter.areas.clear();
        switch (c.way)
        {
            case bankKey:
                e.pressBankKey (2);
                break;
            case dragOverKey:
                e.dragEnterBankKey (1);
                break;
            case ctrlBracket:
                machine.modifiers = juce::ModifierKeys::ctrlModifier;
                EXPECT_TRUE (e.keyPressed (juce::KeyPress (']', juce::ModifierKeys::ctrlModifier, ']')));
                machine.modifiers = {};
                break;
            case elsewhere:
                processor->sampleBanks.setCurrentBank (6);
                machine.tick (6);
                break;
        }
        EXPECT_EQ (processor->sampleBanks.getCurrentBank(), c.expected) << "way " << (int)c.way;
        EXPECT_TRUE (std::any_of (counter.areas.begin(), counter.areas.end(),
                                  [&] (const auto& area) { return area.contains (title); }))
            << "way " << (int)c.way;
    }
}

TEST_F (BankKeyPress, LedsShowTheActiveBankAndFlashOnHits)
{
    auto& e = open();
    processor->padTable.setNumBanks (8);
    processor->padTable.setActiveBank (1);
    EXPECT_FALSE (e.bankKeyLit (0));
    EXPECT_TRUE (e.bankKeyLit (1));
    // A hit on bank A (the engine counts it) flashes A's key on and, on B, B's key off.
    processor->samplerEngine.bankHits[0].fetch_add (1);
    processor->samplerEngine.bankHits[1].fetch_add (1);
    machine.tick();
    EXPECT_TRUE (e.bankKeyLit (0));
    EXPECT_FALSE (e.bankKeyLit (1));
    machine.advance (111);
    EXPECT_FALSE (e.bankKeyLit (0));
    EXPECT_TRUE (e.bankKeyLit (1));

    e.getBankView().sampleBankView = true;
    e.getBankView().sampleBankPage = 1;
    processor->sampleBanks.setCurrentBank (5);
    EXPECT_TRUE (e.bankKeyLit (1));
    EXPECT_FALSE (e.bankKeyLit (0));
}

} // namespace
