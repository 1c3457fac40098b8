#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The test thread is the message thread: JUCE is initialised once for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::GTEST_FLAG (death_test_style) = "threadsafe";
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
