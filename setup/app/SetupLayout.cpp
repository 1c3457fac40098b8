/*
 * Places the controls by slicing strips off shrinking rectangles: first the bottom button bar,
 * then the page body, which is copied afresh for the folder rows and for the maintenance buttons.
 * Controls of different pages therefore overlap on purpose. Strips cut from these rectangles take
 * at most what is left, so in a low window the later ones shrink first. Nothing is kept between
 * calls.
 */
#include "SetupLayout.h"

namespace ovrix::setup
{

int sidebarWidth (int width) { return juce::jmin (width, 210); }

// At 780 wide this gives 780 - 210 - 80 = 490, so the column runs from 250 to 740.
int contentWidth (int width) { return juce::jmax (width - sidebarWidth (width) - 80, 0); }

SetupLayout layOutSetup (int width, int height, bool updateVisible)
{
    SetupLayout l;
    l.side = sidebarWidth (width);
    l.cw = contentWidth (width);
    const auto cw = l.cw;

    l.close = { width - 46, 10, 36, 30 };

    juce::Rectangle<int> a { contentLeft, 30, cw, juce::jmax (height - 60, 0) };
    auto bar = a.removeFromBottom (juce::jmin (a.getHeight(), 44));
    l.manual = { contentLeft, bar.getY(), 190, 44 };
    l.next = bar.removeFromRight (juce::jmin (cw, 150));
    bar.removeFromRight (juce::jmin (10, bar.getWidth()));
    l.back = bar.removeFromRight (juce::jmin (120, bar.getWidth()));
    l.cancel = bar.removeFromLeft (juce::jmin (120, bar.getWidth()));

    auto body = a;
    body.removeFromTop (juce::jmin (60, body.getHeight()));
    body.removeFromBottom (juce::jmin (14, body.getHeight()));

    l.licence = { contentLeft, body.getY(), cw, juce::jmax (body.getHeight() - 40, 0) };
    l.accept = body.removeFromBottom (juce::jmin (28, body.getHeight()));

    auto rows = body;
    const auto take = [&rows] (int h) { return rows.removeFromTop (juce::jmin (h, rows.getHeight())); };
    l.appFolder = take (54);
    take (12);
    l.vst3Folder = take (54);
    take (56);
    l.standalone = take (28);
    l.startMenu = take (28);
    l.desktop = take (28);

    auto m = body;
    // Clears the lines paintPage draws above the buttons: in a 500 high window they end at 146 and
    // the buttons start at 156.
    m.removeFromTop (juce::jmin (66, m.getHeight()));

    if (updateVisible)
    {
        l.update = m.removeFromTop (juce::jmin (54, m.getHeight()));
        m.removeFromTop (juce::jmin (8, m.getHeight()));
    }

    // With cw 490 each column gets 239, and 239 + 12 + 239 fills the row.
    const auto leftWidth = juce::jmin (cw, cw / 2 - 6);
    const auto columns = [&] (juce::Rectangle<int> row, juce::Rectangle<int>& left, juce::Rectangle<int>& right)
    {
        left = row.removeFromLeft (juce::jmax (leftWidth, 0));
        row.removeFromLeft (juce::jmin (12, row.getWidth()));
        right = row;
    };
    columns (m.removeFromTop (juce::jmin (54, m.getHeight())), l.repair, l.reset);
    m.removeFromTop (juce::jmin (12, m.getHeight()));
    columns (m.removeFromTop (juce::jmin (54, m.getHeight())), l.move, l.uninstall);

    l.resetAudio = { contentLeft, 160, cw, 28 };
    l.resetProfiles = { contentLeft, 194, cw, 28 };
    l.removeUserData = { contentLeft, 210, cw, 28 };
    return l;
}

} // namespace ovrix::setup
