// The editor asks its questions on the question overlay over the whole chassis: the answer
// comes back through the message loop after the overlay has closed, and never once the host
// has closed the editor in between.
#include "EditorTestSupport.h"
#include "support/MessagePump.h"

#include <vector>

namespace
{
using EditorAskTest = tsr::test::EditorFixture;

TEST_F (EditorAskTest, QuestionShowsOverTheWholeChassisAndAnswers)
{
    auto& editor = open();
    auto& overlay = editor.getAskOverlay();
    EXPECT_FALSE (overlay.isVisible());

    std::vector<int> answers;
    editor.ask ("NEW PROJECT", "Keep the sample banks?", {"KEEP", "CLEAR", "CANCEL"},
                [&] (int choice) { answers.push_back (choice); });
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), editor.getChassis().getLocalBounds());
    EXPECT_EQ (editor.getChassis().getChildComponent (editor.getChassis().getNumChildComponents() - 1),
               &overlay)
        << "the question lies above everything else on the chassis";
    ASSERT_EQ (overlay.getNumKeys(), 3);

    // Nothing answers a question nobody answered.
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_TRUE (answers.empty());

    overlay.getKey (1).onClick();
    EXPECT_TRUE (answers.empty()) << "answered inside the click";
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_EQ (answers, std::vector<int> ({1}));
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (EditorAskTest, AnswerIsDroppedWhenTheEditorClosesBeforeItArrives)
{
    auto& editor = open();
    bool answered = false;
    // A caller's answer works on the editor, as every caller's does.
    editor.ask ("CLEAR", "Take the sample off A01?", {"CLEAR", "CANCEL"},
                [&answered, target = &editor] (int)
                {
                    answered = true;
                    target->selectPad (3);
                });
    editor.getAskOverlay().getKey (0).onClick();
    this->editor.reset(); // the host closes the editor between the click and the delivery
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_FALSE (answered);
}

TEST_F (EditorAskTest, EscapeCancelsThroughTheEditor)
{
    auto& editor = open();
    std::vector<int> answers;
    editor.ask ("REPLACE", "Pad A01 already holds a sound.", {"REPLACE", "CANCEL"},
                [&] (int choice) { answers.push_back (choice); });
    editor.getAskOverlay().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_EQ (answers, std::vector<int> ({1}));
}

} // namespace
