// The colour picker opens in a call-out box in the target's window, sends every colour it
// shows made opaque, and sends nothing once the box has closed.
#include "ui/look/ColourPicker.h"
#include "EditorTestSupport.h"
#include "OnScreen.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

namespace
{

using tsr::test::findInside;

TEST (ColourPicker, SendsOpaqueColoursAndNothingAfterItCloses)
{
    TSR_SKIP_WITHOUT_WINDOWS();
    juce::Component window;
    window.setBounds (0, 0, 600, 500);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    juce::Component target;
    window.addAndMakeVisible (target);
    target.setBounds (40, 40, 60, 24);

    std::vector<juce::Colour> sent;
    tsr::ui::showColourPicker (target, juce::Colour (0x80123456),
                               [&] (juce::Colour c) { sent.push_back (c); });

    auto* box = findInside<juce::CallOutBox> (window);
    ASSERT_NE (box, nullptr) << "the box opens in the target's window";
    auto* selector = findInside<juce::ColourSelector> (*box);
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xff123456)) << "starts at the colour made opaque";
    EXPECT_EQ (selector->getParentComponent()->getWidth(), 280);
    EXPECT_EQ (selector->getParentComponent()->getHeight(), 300);

    // What the sliders do as they move: each change is announced on the message loop.
    for (const auto colour :
         {juce::Colour (0x40ff0000), juce::Colour (0xff00ff00), juce::Colour (0x100000ff)})
    {
        selector->setCurrentColour (colour);
        ASSERT_TRUE (tsr::test::runPostedMessages());
    }
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0], juce::Colour (0xffff0000));
    EXPECT_EQ (sent[1], juce::Colour (0xff00ff00));
    EXPECT_EQ (sent[2], juce::Colour (0xff0000ff));

    box->dismiss();
    ASSERT_TRUE (tsr::test::pumpMessagesUntil (
        [&] { return findInside<juce::CallOutBox> (window) == nullptr; }, 60000));
    tsr::test::runPostedMessages();
    EXPECT_EQ (sent.size(), 3u) << "nothing after the box closed";
}

} // namespace
