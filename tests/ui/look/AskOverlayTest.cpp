// The question overlay: one key per choice, Return for the first and Escape for the last, every
// other key swallowed, the answer delivered on a later turn of the message loop after the
// overlay has closed, and the card and key row laid out by their rules.
#include "ui/look/AskOverlay.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using tsr::ui::AskOverlay;
using tsr::ui::HardwareButton;

// Puts questions to the overlay and checks which choice index comes back, and when. Clicking a
// key, pressing Return or Escape, or calling dismiss() closes the overlay and posts the answer;
// the callback runs only once runPostedMessages() lets the message loop turn, so a test has to
// pump before it reads an answer. The fixture records each answer together with whether the
// overlay was already hidden at that moment. The layout tests need no answer: they check the
// static layoutFor() and compare it with the keys as placed.
class AskOverlayTest : public ::testing::Test
{
protected:
    AskOverlayTest() { overlay.setBounds (0, 0, 1400, 900); }

    void ask (const juce::StringArray& choices)
    {
        overlay.show ("REPLACE?", "Pad A01 already holds a sound.", choices,
                      [this] (int choice)
                      {
                          answers.push_back (choice);
                          hiddenWhenAnswered.push_back (!overlay.isVisible());
                      });
    }

    AskOverlay overlay;
    std::vector<int> answers;
    std::vector<bool> hiddenWhenAnswered;
};

TEST_F (AskOverlayTest, HiddenUntilAskedWithOneKeyPerChoice)
{
    EXPECT_FALSE (overlay.isVisible());
    ask ({"REPLACE", "KEEP BOTH", "CANCEL"});
    EXPECT_TRUE (overlay.isVisible());
    ASSERT_EQ (overlay.getNumKeys(), 3);
    EXPECT_EQ (overlay.getTitle(), "REPLACE?");
    // Only the first choice, the one Return picks, is orange; the others are cream.
    const std::array<int, 3> styles{{HardwareButton::orange, HardwareButton::cream, HardwareButton::cream}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (overlay.getKey (i).getStyle(), styles[(size_t)i]) << i;
        EXPECT_EQ (overlay.getKey (i).getLegendPlace(), HardwareButton::onCap) << i;
        EXPECT_TRUE (overlay.getKey (i).isVisible()) << i;
    }
    EXPECT_EQ (overlay.getKey (1).getButtonText(), "KEEP BOTH");
}

TEST_F (AskOverlayTest, KeysOfTheKeyboard)
{
    struct Case
    {
        int keyCode;
        juce::ModifierKeys mods;
        int answer; // -2: swallowed, no answer
    };
    // Return and Escape count only without modifiers. With two choices Escape gives index 1, the
    // last one.
    const std::array<Case, 8> cases{{
        {juce::KeyPress::returnKey, {}, 0},
        {juce::KeyPress::escapeKey, {}, 1},
        {juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, -2},
        {juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, -2},
        {juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, -2},
        {'a', {}, -2},
        {juce::KeyPress::spaceKey, {}, -2},
        {juce::KeyPress::deleteKey, {}, -2},
    }};
    for (const auto& c : cases)
    {
        answers.clear();
        // After a swallowed key the previous question is still open, so this call also replaces a
        // question that was never answered.
        ask ({"REPLACE", "CANCEL"});
        EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (c.keyCode, c.mods, 0))) << "every key is swallowed";
        ASSERT_TRUE (tsr::test::runPostedMessages());
        if (c.answer == -2)
        {
            EXPECT_TRUE (answers.empty()) << c.keyCode;
            EXPECT_TRUE (overlay.isVisible()) << c.keyCode;
        }
        else
        {
            ASSERT_EQ (answers.size(), 1u) << c.keyCode;
            EXPECT_EQ (answers[0], c.answer) << c.keyCode;
        }
    }
}

TEST_F (AskOverlayTest, EscapeAnswersTheLastOfFourChoices)
{
    // With four choices the last index is 3, which shows that Escape follows the number of choices
    // and is not tied to a fixed index.
    ask ({"A", "B", "C", "CANCEL"});
    overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_EQ (answers, std::vector<int> ({3}));
}

TEST_F (AskOverlayTest, AnswerArrivesAfterTheOverlayClosedNeverInsideTheClick)
{
    ask ({"REPLACE", "CANCEL"});
    // The handler runs synchronously here, so an answer found before the messages are pumped could
    // only have come from inside the click.
    overlay.getKey (1).onClick(); // what the key's click does
    EXPECT_TRUE (answers.empty()) << "answered inside the click";
    EXPECT_FALSE (overlay.isVisible());
    // The handler belongs to the key that was clicked. Deleting the keys while closing would
    // destroy that key while its own callback is still running.
    EXPECT_EQ (overlay.getNumKeys(), 2) << "the clicked key must outlive its click";
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_EQ (answers, std::vector<int> ({1}));
    EXPECT_EQ (hiddenWhenAnswered, std::vector<bool> ({true}));
}

// The first dismissal decides. A second one and a Return arriving before the message loop turns
// must neither replace the answer 0 nor post another.
TEST_F (AskOverlayTest, AnswersOnceOnly)
{
    ask ({"OK", "CANCEL"});
    overlay.dismiss (0);
    overlay.dismiss (1);
    overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_EQ (answers, std::vector<int> ({0}));
}

// A new question replaces the open one without telling it: the first callback is not called at
// all, not even with its last choice.
TEST_F (AskOverlayTest, SecondQuestionDropsTheFirstAnswer)
{
    std::vector<juce::String> heard;
    overlay.show ("FIRST", "", {"YES", "NO"}, [&] (int i) { heard.push_back ("first " + juce::String (i)); });
    overlay.show ("SECOND", "", {"OK", "CANCEL"},
                  [&] (int i) { heard.push_back ("second " + juce::String (i)); });
    EXPECT_EQ (overlay.getTitle(), "SECOND");
    EXPECT_EQ (overlay.getKey (0).getButtonText(), "OK");
    overlay.dismiss (0);
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_EQ (heard, std::vector<juce::String> ({"second 0"}));
}

TEST_F (AskOverlayTest, AnswerIsDroppedWhenTheOverlayIsGone)
{
    // Declared outside the block because the callback holds a reference to it and the posted
    // message is only handled after the overlay has been destroyed.
    bool answered = false;
    {
        AskOverlay shortLived;
        shortLived.show ("GONE", "", {"OK", "CANCEL"}, [&] (int) { answered = true; });
        // The answer is posted here but the overlay dies at the end of the block, so the message
        // has to find out later that its overlay no longer exists.
        shortLived.dismiss (0);
    }
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_FALSE (answered);
}

TEST (AskOverlayLayout, CardAndKeyRowFollowTheirRules)
{
    struct Case
    {
        float width;
        int keys;
        float cardWidth, keyWidth, rowLeftInCard;
    };
    // Card min(W - 40, 580); A = card - 44; key min(170, (A - 8 (n - 1)) / n); the row centred
    // in the card's inner width (22 px margins).
    constexpr std::array<Case, 6> cases{{
        {700, 4, 580, 128, 22},
        {600, 4, 560, 123, 22},
        {700, 1, 580, 170, 22 + (536 - 170) / 2.0f},
        {700, 2, 580, 170, 22 + (536 - 348) / 2.0f},
        {600, 3, 560, (516 - 16) / 3.0f, 22},
        {1400, 3, 580, 170, 22 + (536 - 526) / 2.0f},
    }};
    for (const auto& c : cases)
    {
        const auto layout = AskOverlay::layoutFor (c.width, 900, c.keys);
        EXPECT_FLOAT_EQ (layout.card.getWidth(), c.cardWidth) << c.width << " " << c.keys;
        EXPECT_FLOAT_EQ (layout.card.getHeight(), 220) << c.width;
        EXPECT_FLOAT_EQ (layout.card.getCentreX(), c.width / 2) << c.width;
        EXPECT_FLOAT_EQ (layout.card.getCentreY(), 450) << c.width;
        ASSERT_EQ ((int)layout.keys.size(), c.keys);
        for (int i = 0; i < c.keys; ++i)
        {
            const auto& key = layout.keys[(size_t)i];
            EXPECT_NEAR (key.getWidth(), c.keyWidth, 1.0e-3f) << c.width << " key " << i;
            EXPECT_FLOAT_EQ (key.getHeight(), 40);
            // A key of 40 starting 158 down the 220-high card leaves 22 below it, the same as the
            // side margins.
            EXPECT_FLOAT_EQ (key.getY(), layout.card.getY() + 158);
            // Each key starts one key width plus the gap of 8 after the one before. The tolerance
            // covers widths that are thirds of a pixel.
            EXPECT_NEAR (key.getX() - layout.card.getX(), c.rowLeftInCard + i * (c.keyWidth + 8), 1.0e-3f)
                << c.width << " key " << i;
        }
    }
    // Four keys in 700 px: the row is the whole 536 px inner width.
    const auto four = AskOverlay::layoutFor (700, 900, 4);
    EXPECT_FLOAT_EQ (four.keys.back().getRight() - four.keys.front().getX(), 536);
}

TEST (AskOverlayLayout, KeysTakeTheirPlacesWhenShown)
{
    AskOverlay overlay;
    overlay.setBounds (0, 0, 700, 500);
    overlay.show ("T", "M", {"A", "B", "C", "D"}, nullptr);
    // The overlay's own size goes into the static rule, and the result is rounded because
    // component bounds are whole pixels.
    const auto layout = AskOverlay::layoutFor (700, 500, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (overlay.getKey (i).getBounds(), layout.keys[(size_t)i].toNearestInt()) << i;
}

} // namespace
