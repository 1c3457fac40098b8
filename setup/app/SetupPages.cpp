// What the installer window draws on each page, and where its controls sit.

#include "SetupComponent.h"
#include "SetupLayout.h"
#include "SetupLook.h"
#include "setup/Versions.h"

#include <cmath>

namespace ovrix::setup
{
namespace
{
constexpr auto contentX = static_cast<float> (contentLeft);

// The welcome page names the system the program was built for.
#if JUCE_WINDOWS
constexpr const char* systemName = "WINDOWS 64-BIT";
#else
constexpr const char* systemName = "LINUX 64-BIT";
#endif

// Draws one line, centred vertically in its box, so a box's height moves the text as much as its
// top does. With `ellipsis` a text too long for the box, such as a deep folder path, is shortened
// with dots.
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, const juce::Font& font,
               juce::Colour colour, bool ellipsis = true)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centredLeft, ellipsis);
}
} // namespace

// Repaints everything from the current page and the members it shows; the child controls draw
// themselves on top. The welcome page has a heading of its own, so it does not go through
// paintPage.
void SetupComponent::paint (juce::Graphics& g)
{
    g.fillAll (colours::backdrop);
    paintSidebar (g);
    g.setColour (colours::text);

    if (page == Page::welcome)
        paintWelcome (g);
    else
        paintPage (g);
}

void SetupComponent::paintSidebar (juce::Graphics& g)
{
    const auto height = static_cast<float> (getHeight());
    const auto side = static_cast<float> (sidebarWidth (getWidth()));

    g.setColour (colours::ink);
    g.fillRect (juce::Rectangle<float> { 0.0f, 0.0f, side, height });
    drawPixelMark (g, { 26.0f, 26.0f, 48.0f, 48.0f });

    drawLine (g, "ovrix.", { 86.0f, 26.0f, 120.0f, 24.0f }, wordmarkFont (21.0f), colours::paper, false);

    const juce::String productName ("Tessara");
    // The name is drawn in two pieces to colour its last three letters: "Tess", then "ara"
    // starting at the measured width of the first piece. Both pieces need the same font, or the
    // gap between them would be wrong.
    const auto head = productName.dropLastCharacters (3);
    const auto productFont = wordmarkItalicFont (19.0f);
    const auto headWidth = productFont.getStringWidthFloat (head);
    drawLine (g, head, { 86.0f, 50.0f, 120.0f, 24.0f }, productFont, colours::paper, false);
    drawLine (g, productName.getLastCharacters (3), { 86.0f + headWidth, 50.0f, 80.0f, 24.0f }, productFont,
              colours::amber, false);

    // The page and whether an installation was found decide which list of steps is shown and which
    // of them is current.
    const auto steps = sidebarSteps (page, installation.installed);
    const auto names = stepNames (steps.maintenance);

    for (int i = 0; i < names.size(); ++i)
    {
        const auto y = 140.0f + 32.0f * static_cast<float> (i);
        // Steps before the current one are muted and those after it dim. With step 2 current, 0
        // and 1 are muted, 2 has the accent colour and the wide marker, and the rest are dim.
        const auto colour = i == steps.current ? colours::accent : i < steps.current ? colours::muted : colours::dim;
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> { 26.0f, y + 6.0f, i == steps.current ? 14.0f : 6.0f, 6.0f });
        drawLine (g, stepLabel (i, names[i]), { 50.0f, y, 150.0f, 18.0f }, monoFont (12.0f), colour);
    }

    const auto footerWidth = juce::jmax (side - 26.0f, 0.0f);
    // Both footer boxes reach down to the window's bottom edge and their text is centred in them,
    // so the lines sit 27 and 17 pixels above it. The limit to the window's height keeps the boxes
    // from starting above the top.
    const auto first = juce::jmin (height, 54.0f), second = juce::jmin (height, 34.0f);
    drawLine (g, "AN INSTRUMENT BY ovrix.", { 26.0f, height - first, footerWidth, first }, monoFont (10.0f),
              colours::dim);
    drawLine (g, juce::String ("SETUP ") + product::version, { 26.0f, height - second, footerWidth, second },
              monoFont (10.0f), colours::dim);

    // At a sidebar width of 210 the strip holds three columns of dots, centred at 196, 201 and
    // 206. The cast picks the withAlpha that counts from 0 to 255: 0x4c is 76, about 30 percent.
    drawDotGrid (g, { side - 14.0f, 0.0f, 14.0f, height }, 5.0f, 1.1f,
                 colours::paper.withAlpha (static_cast<juce::uint8> (0x4c)));
}

// Draws the two names as glyphs on one shared baseline instead of as boxed text, because the first
// is needed as a path for its shadow and the second is coloured letter by letter.
void SetupComponent::paintWelcome (juce::Graphics& g)
{
    const auto cw = static_cast<float> (contentWidth (getWidth()));
    drawPixelMark (g, { contentX, 48.0f, 64.0f, 64.0f });

    constexpr float baseline = 95.84f;
    juce::GlyphArrangement maker;
    maker.addLineOfText (wordmarkFont (44.0f), "ovrix.", 337.04f, baseline);
    juce::Path outline;
    maker.createPath (outline);

    // A halftone shadow: dots on a 2.2 pixel grid from the window's corner, seen only through
    // the outline moved down and to the right.
    {
        constexpr float pitch = 2.2f;
        auto moved = outline;
        moved.applyTransform (juce::AffineTransform::translation (2.2f, 2.464f));
        // Widened by one pitch, so that dots whose centre lies just outside the outline but which
        // reach into it are drawn too.
        const auto area = moved.getBounds().expanded (pitch);
        // Rounds down to a multiple of the pitch, which keeps the dots on the window's grid
        // wherever the outline lies: an edge at 100 starts the dots at 45 * 2.2 = 99.
        const auto left = std::floor (area.getX() / pitch) * pitch, top = std::floor (area.getY() / pitch) * pitch;
        // Restores the clip region at the end of this block; otherwise the letters filled next
        // would be cut to the shadow's shape.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (moved);
        drawDotGrid (g, { left, top, area.getRight() - left, area.getBottom() - top }, pitch, 0.704f, colours::grey);
    }

    // Filled after the shadow, so the letters cover it and only its lower right rim stays visible.
    g.setColour (colours::paper);
    g.fillPath (outline);

    // The second name starts 11.44 pixels after the real right edge of the first, so it follows a
    // change of font. Without any glyphs the first name's starting point stands in for that edge.
    const auto makerRight = maker.getNumGlyphs() > 0 ? maker.getBoundingBox (0, -1, true).getRight() : 337.04f;
    juce::GlyphArrangement productGlyphs;
    productGlyphs.addLineOfText (wordmarkItalicFont (44.88f), "Tessara", makerRight + 11.44f, baseline);
    const auto count = productGlyphs.getNumGlyphs();

    for (int i = 0; i < count; ++i)
    {
        const auto& glyph = productGlyphs.getGlyph (i);

        if (glyph.isWhitespace())
            continue;

        // Counts from the end: with seven glyphs, 4 to 6 are amber, the same three letters as in
        // the sidebar. This relies on the font giving one glyph per letter.
        g.setColour (i >= count - 3 ? colours::amber : colours::paper);
        glyph.draw (g);
    }

    drawLine (g, juce::String ("VERSION ") + product::version + "   /   VST3 + STANDALONE   /   " + systemName,
              { contentX, 126.0f, cw, 18.0f }, monoFont (12.0f), colours::muted);
    drawSetupParagraph (g,
                        "This setup installs the ovrix Tessara VST3 plug-in, the standalone app, the user manual and "
                        "the licences. You choose the folders on the next pages.\n\nClose your DAW before you "
                        "continue.",
                        { contentX, 170.0f, cw, 120.0f }, 15.0f, colours::muted);
}

// Draws the heading shared by the pages after the welcome page, then the page's own text.
// drawSetupParagraph does not cut text at its box's height, so a longer text here can run under
// the controls that layOutSetup places below it.
void SetupComponent::paintPage (juce::Graphics& g)
{
    const auto cw = static_cast<float> (contentWidth (getWidth()));
    drawLine (g, pageTitle (page).toUpperCase(), { contentX, 30.0f, cw, 42.0f }, brandFont (1, 36.0f), colours::text);
    g.setColour (colours::accent);
    g.fillRect (juce::Rectangle<float> { contentX, 76.0f, 46.0f, 3.0f });

    // Read from the placed row, so the texts below it follow the layout; resized must have run
    // before this is right.
    const auto folderBottom = static_cast<float> (vst3FolderRow.getBottom());

    switch (page)
    {
        case Page::options:
            // Fits the gap layOutSetup leaves under the folder rows: in a 500 high window the row
            // ends at 210, this text has 214 to 254 and the first check box starts at 266.
            drawSetupParagraph (g,
                                "FL Studio and most hosts scan the standard VST3 folder (the default above). If you "
                                "choose another folder, add it to your host's plug-in search paths.",
                                { contentX, folderBottom + 4.0f, cw, 40.0f }, 13.5f, colours::dim);
            drawLine (g, "SPACE REQUIRED  " + juce::File::descriptionOfSizeInBytes (payloadSize),
                      { contentX, static_cast<float> (desktopBox.getBottom()) + 8.0f, cw, 18.0f }, monoFont (11.0f),
                      colours::dim);
            break;
        case Page::progress: paintProgress (g); break;
        case Page::done: drawSetupParagraph (g, resultText, { contentX, 90.0f, cw, 220.0f }, 15.0f, colours::muted); break;
        case Page::maintenance:
        {
            const auto captions = maintenanceCaptions (installation.version, product::version);
            drawLine (g, captions.versionLine, { contentX, 90.0f, cw, 20.0f }, brandFont (2, 15.0f), colours::muted);
            // Both labels are padded to ten characters, so in the mono font the two folders line
            // up.
            drawLine (g, "PROGRAM   " + installation.appDir, { contentX, 114.0f, cw, 16.0f }, monoFont (10.5f),
                      colours::dim);
            drawLine (g, "VST3      " + installation.vst3Dir, { contentX, 130.0f, cw, 16.0f }, monoFont (10.5f),
                      colours::dim);
            break;
        }
        case Page::reset:
            drawSetupParagraph (g,
                                "Choose what to forget. Your samples, projects and renders are not touched; settings "
                                "saved inside DAW projects stay with the projects.",
                                { contentX, 90.0f, cw, 60.0f }, 15.0f, colours::muted);
            break;
        case Page::move:
            drawSetupParagraph (g,
                                "Everything is copied to the new folders first; only then are the old copies removed.",
                                { contentX, folderBottom + 10.0f, cw, 40.0f }, 13.5f, colours::dim);
            break;
        case Page::uninstall:
            // The text's box ends at 200, just above the check box that layOutSetup fixes at 210.
            drawSetupParagraph (g,
                                "This removes the plug-in, the standalone app, the manual, the licences, the shortcuts "
                                "and the Apps & features entry of ovrix Tessara "
                                    + installation.version + ".\n\nYour samples, projects and renders are not touched.",
                                { contentX, 90.0f, cw, 110.0f }, 15.0f, colours::muted);
            break;
        case Page::error:
            drawSetupParagraph (g, errorText, { contentX, 90.0f, cw, 200.0f }, 15.0f,
                                colours::paper.interpolatedWith (colours::text, 0.3f));
            break;
        // Nothing more to paint: paint sends the welcome page elsewhere, and the licence text has
        // its own text editor. With no default case, a compiler can warn when a new page is not
        // handled here.
        case Page::welcome:
        case Page::licence: break;
    }
}

void SetupComponent::paintProgress (juce::Graphics& g)
{
    const auto cw = static_cast<float> (contentWidth (getWidth()));
    // Read once, because the worker may change it during the repaint: the bar, the dots and the
    // text line then agree.
    const auto p = progress.load();
    const auto filled = cw * juce::jlimit (0.0f, 1.0f, p);

    g.setColour (colours::ink);
    g.fillRect (juce::Rectangle<float> { contentX, 120.0f, cw, 14.0f });
    g.setColour (colours::accent);
    g.fillRect (juce::Rectangle<float> { contentX, 120.0f, juce::jmax (filled, 0.0f), 14.0f });

    // The dots fill the part of the bar still to do. At 0.25 and a column of 490, the bar is
    // filled for 122.5 pixels and the dots start at 372.5; at 1 no width is left and none are
    // drawn.
    const auto dotsFrom = juce::jmin (contentX + cw, contentX + cw * p);
    drawDotGrid (g, { dotsFrom, 120.0f, juce::jmax (contentX + cw - dotsFrom, 0.0f), 14.0f }, 5.0f, 0.9f, colours::line);
    drawLine (g, progressLine (p, statusText()), { contentX, 144.0f, cw, 18.0f }, monoFont (11.0f), colours::muted);
}

void SetupComponent::resized()
{
    // The update button's visibility moves the other maintenance buttons: REPAIR sits at 218 below
    // a visible UPDATE, and at 156 without it. Changing that visibility therefore needs another
    // call of this method. Hidden controls get their places too.
    const auto l = layOutSetup (getWidth(), getHeight(), updateButton.isVisible());
    closeButton.setBounds (l.close);
    nextButton.setBounds (l.next);
    backButton.setBounds (l.back);
    cancelButton.setBounds (l.cancel);
    manualButton.setBounds (l.manual);
    licenceView.setBounds (l.licence);
    acceptBox.setBounds (l.accept);
    appFolderRow.setBounds (l.appFolder);
    vst3FolderRow.setBounds (l.vst3Folder);
    standaloneBox.setBounds (l.standalone);
    startMenuBox.setBounds (l.startMenu);
    desktopBox.setBounds (l.desktop);
    updateButton.setBounds (l.update);
    repairButton.setBounds (l.repair);
    resetButton.setBounds (l.reset);
    moveButton.setBounds (l.move);
    uninstallButton.setBounds (l.uninstall);
    resetAudioBox.setBounds (l.resetAudio);
    resetProfilesBox.setBounds (l.resetProfiles);
    removeUserDataBox.setBounds (l.removeUserData);
}

} // namespace ovrix::setup
