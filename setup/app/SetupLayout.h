#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the installer window's controls sit, as a pure function of its size, so the places
// can be checked as a table. The window is 780 by 500 and cannot be resized; the rules clamp
// so that any size gives a picture.

namespace ovrix::setup
{

/** The content column's left edge. */
inline constexpr int contentLeft = 250;

/** The sidebar's width at a window width. */
int sidebarWidth (int width);

/** The content column's width at a window width: what the sidebar and the margins leave. */
int contentWidth (int width);

struct SetupLayout
{
    int side = 0;  // the sidebar's width
    int cw = 0;    // the content column's width, from contentLeft

    juce::Rectangle<int> close, next, back, cancel, manual;
    juce::Rectangle<int> licence, accept;
    juce::Rectangle<int> appFolder, vst3Folder, standalone, startMenu, desktop;
    juce::Rectangle<int> update, repair, reset, move, uninstall;
    juce::Rectangle<int> resetAudio, resetProfiles, removeUserData;
};

/** The layout at a size; `updateVisible` when the maintenance page shows UPDATE. */
SetupLayout layOutSetup (int width, int height, bool updateVisible);

} // namespace ovrix::setup
