// The letters and enabled states of the bank keys and the bank page keys.
#include "EditorTestSupport.h"

#include <array>

namespace
{
using tsr::test::EditorFixture;

using BankKeysTest = EditorFixture;

struct Expected
{
    const char* letters; // the four keys' letters
    const char* enabled; // '1' enabled, '0' disabled, per key
    bool previous, next, add;
    // Not compared by expectKeys: whether it stands for padBankPage or sampleBankPage depends on
    // the test.
    int page;
};

// Joins the four keys into one string for letters and one for states, so a mismatch shows the
// whole row; what tells which case failed, as EXPECT lets the loop run on.
void expectKeys (tsr::TSREditor& e, const Expected& x, const juce::String& what)
{
    juce::String letters, enabled;
    for (int i = 0; i < 4; ++i)
    {
        letters << e.getBankKey (i).getButtonText();
        enabled << (e.getBankKey (i).isEnabled() ? "1" : "0");
    }
    EXPECT_EQ (letters, juce::String (x.letters)) << what;
    EXPECT_EQ (enabled, juce::String (x.enabled)) << what;
    EXPECT_EQ (e.getBankPreviousKey().isEnabled(), x.previous) << what;
    EXPECT_EQ (e.getBankNextKey().isEnabled(), x.next) << what;
    EXPECT_EQ (e.getBankAddKey().isEnabled(), x.add) << what;
}

TEST_F (BankKeysTest, PadBanksByCountActiveBankAndPageKeyHoldOff)
{
    struct Case
    {
        int banks, active, page;
        int msSincePageKey;
        Expected expected;
    };
    // With 26 banks, active bank 25 is on page 25 / 4 = 6, whose keys stand for positions 24 to
    // 27: Y and Z exist, the other two wrap round to A and B and are disabled.
    constexpr std::array<Case, 8> cases{{
        {5, 0, 0, 10000, {"ABCD", "1111", false, true, true, 0}},
        {5, 0, 1, 10000, {"ABCD", "1111", false, true, true, 0}}, // follows the active bank back
        {5, 0, 1, 1000, {"EFGH", "1000", true, false, true, 1}},  // not within 3 s of a page key
        {5, 4, 0, 10000, {"EFGH", "1000", true, false, true, 1}},
        {5, 4, 0, 2999, {"ABCD", "1111", false, true, true, 0}},
        {26, 25, 0, 10000, {"YZAB", "1100", true, false, false, 6}},
        {2, 1, -3, 10000, {"ABCD", "1100", false, false, true, 0}},
        {8, 2, 9, 500, {"EFGH", "1111", true, false, true, 1}}, // page clamped to the last
    }};
    auto& e = open();
    for (const auto& c : cases)
    {
        processor->padTable.setNumBanks (c.banks);
        processor->padTable.setActiveBank (c.active);
        auto& view = e.getBankView();
        view.padBankPage = c.page;
        // The fake clock stands still, so the key's age is exact: 2999 ms still holds the page,
        // 10000 ms lets it follow the active bank.
        view.lastPageKeyTime = machine.system - (juce::uint32)c.msSincePageKey;
        e.updateBankKeys();
        const auto what = juce::String (c.banks) + " banks, active " + juce::String (c.active) + ", page " +
                          juce::String (c.page);
        expectKeys (e, c.expected, what);
        // updateBankKeys() writes the page it settled on back into the view: 9 with eight banks
        // becomes 1.
        EXPECT_EQ (view.padBankPage, c.expected.page) << what;
    }
}

TEST_F (BankKeysTest, SampleBankViewShowsTheEightSampleBanks)
{
    struct Case
    {
        int page;
        Expected expected;
    };
    constexpr std::array<Case, 3> cases{{
        {0, {"ABCD", "1111", false, true, false, 0}},
        {1, {"EFGH", "1111", true, false, false, 1}},
        {7, {"EFGH", "1111", true, false, false, 1}},
    }};
    auto& e = open();
    // Pad banks would run on to page 6, so the disabled next key on page 1 shows the sample banks'
    // own limit.
    processor->padTable.setNumBanks (26);
    e.getBankView().sampleBankView = true;
    for (const auto& c : cases)
    {
        e.getBankView().sampleBankPage = c.page;
        e.updateBankKeys();
        expectKeys (e, c.expected, "sample page " + juce::String (c.page));
        EXPECT_EQ (e.getBankView().sampleBankPage, c.expected.page);
    }
}

TEST_F (BankKeysTest, OpeningLabelsTheKeysForTheActiveBank)
{
    processor->padTable.setNumBanks (9);
    processor->padTable.setActiveBank (8);
    auto& e = open();
    expectKeys (e, {"IJKL", "1000", true, false, true, 2}, "opened on bank I");
}

} // namespace
