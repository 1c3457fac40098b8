#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The test thread is the message thread: JUCE is initialised once for the whole run.
int main (int argc, char** argv)
{
#if JUCE_LINUX
    // With no DISPLAY, JUCE connects to ":0", which in a parallel run may be the private X
    // server of another test program that shuts it down halfway through this one. Programs
    // that need a display get one from tests/ui/with-display.py; the rest run without any.
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == '\0')
        setenv ("DISPLAY", ":no-display", 1);
#endif
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::GTEST_FLAG (death_test_style) = "threadsafe";
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
