/*
 * Shows a card with a row of tabs and one of three pages, and runs a manual update check from it.
 * Page 0 is painted by the overlay itself, while pages 1 and 2 are components lent to a viewport,
 * so setPage changes both the visible children and what paint draws. resized sets the card, header
 * and content rectangles that painting and the click test read. A check sets waiting, and the
 * manager's change message then reaches changeListenerCallback, which writes the status line or
 * calls onUpdateAvailable.
 */
#include "AboutOverlay.h"

#include "ui/look/FontSet.h"
#include "ui/look/MakerMark.h"
#include "ui/look/PaperStyle.h"
#include "ui/look/PaperWindow.h"
#include "ui/look/Wordmark.h"

#include <cmath>

namespace tsr::ui
{
namespace
{
// The first three indices are also page numbers for setPage; the last one closes the overlay.
// Order and count must match tabWidths.
const char* const tabNames[] = {"ABOUT", "LEGAL INFORMATION", "THIRD-PARTY LICENCES", "CLOSE  X"};
constexpr int tabWidths[] = {92, 176, 196, 108};

/** Each channel moved the fraction of the way towards 255, truncated. */
juce::Colour towardsWhite (juce::Colour c, float fraction)
{
    // With a fraction of 0.5 a channel of 100 becomes 255 - 155 * 0.5 = 177.5, stored as 177.
    const auto lift = [fraction] (juce::uint8 v) { return (juce::uint8)(255.0f - (255.0f - v) * (1.0f - fraction)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

/** Text in a typeface at a height with extra line spacing, wrapped by word at the width. */
juce::TextLayout layoutText (const juce::String& text, int typeface, float height, float spacing, float width,
                             juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.append (text, FontSet::font (typeface, height), colour);
    attributed.setLineSpacing (spacing);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setJustification (juce::Justification::topLeft);
    juce::TextLayout layout;
    // The floor of 1 keeps a zero or negative width, as a very narrow window gives, out of the
    // layout.
    layout.createLayout (attributed, std::max (1.0f, width));
    return layout;
}

juce::String twoDigits (int n)
{
    return juce::String (n).paddedLeft ('0', 2);
}

/** "ovrix." as a solid face over a halftone shadow: dots clipped to the glyphs moved down and
    to the right, then the glyphs filled on top. */
void drawHalftoneWordmark (juce::Graphics& g, juce::Point<float> baseline, juce::Colour colour)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (BrandFonts::makerFont (74.0f), "ovrix.", baseline.x, baseline.y);
    juce::Path outline;
    glyphs.createPath (outline);
    if (outline.isEmpty())
        return;

    g.setColour (colour);
    {
        auto moved = outline;
        moved.applyTransform (juce::AffineTransform::translation (3.7f, 4.144f));
        // The clip must end with this block, or the solid face below would be cut to the shadow's
        // shape.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (moved);
        fillDotGrid (g, moved.getBounds(), 3.33f, 1.0656f);
    }
    g.fillPath (outline);
}
} // namespace

//==============================================================================
AboutOverlay::Tab::Tab (const juce::String& text) : juce::Button (text)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void AboutOverlay::Tab::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Selected and pressed win over hovered, so the current tab does not change under the mouse.
    const bool light = selected || down;
    g.fillAll (light ? paper::sheet : highlighted ? towardsWhite (paper::ink, 0.2f) : paper::ink);
    g.setColour (light ? paper::ink : paper::sheet);
    g.setFont (paperHeadingFont (11.0f));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
AboutOverlay::TextPage::TextPage (std::vector<AboutPair> texts) : pairs (std::move (texts)) {}

// Runs the same layout as paint but without a context, so the measured height and the drawn height
// cannot drift apart.
float AboutOverlay::TextPage::heightFor (float width) const
{
    return layOut (nullptr, width);
}

void AboutOverlay::TextPage::paint (juce::Graphics& g)
{
    layOut (&g, (float)getWidth());
}

float AboutOverlay::TextPage::layOut (juce::Graphics* g, float width) const
{
    // The paragraph column starts at 300 and is at most 660 wide: a width of 944 gives 644, a
    // width of 1200 gives 660, and 300 or less gives 1.
    const float pw = std::max (1.0f, std::min (width - 300.0f, 660.0f));
    float y = 6.0f;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const auto heading = layoutText (pairs[i].first.toUpperCase(), 10, 27.0f, 0.0f, 270.0f, paper::ink);
        const auto paragraph = layoutText (pairs[i].second, 3, 12.5f, 0.48f * 12.5f, pw, paper::ink);
        if (g != nullptr)
        {
            // The line sits halfway in the 30 pixel gap between two pairs, so the first pair has
            // none.
            if (i > 0)
            {
                g->setColour (paper::ink.withAlpha (0.16f));
                g->fillRect (juce::Rectangle<float> (0.0f, y - 15.0f, pw + 300.0f, 1.0f));
            }
            g->setColour (paper::ink);
            g->setFont (paperHeadingFont (11.0f));
            g->drawText (twoDigits ((int)i + 1), juce::Rectangle<float> (0.0f, y, 60.0f, 16.0f),
                         juce::Justification::centredLeft, false);
            heading.draw (*g, {0.0f, y + 18.0f, 270.0f, heading.getHeight()});
            paragraph.draw (*g, {300.0f, y + 4.0f, pw, paragraph.getHeight()});
        }
        // The taller column decides the step. A paragraph 60 high beside a heading 27 high takes
        // max (64, 47) + 30 = 94, so a pair at 6 is followed by one at 100.
        y += std::max (paragraph.getHeight() + 4.0f, heading.getHeight() + 20.0f) + 30.0f;
    }
    return y;
}

//==============================================================================
AboutOverlay::AboutOverlay()
{
    setWantsKeyboardFocus (true);

    for (int i = 0; i < 4; ++i)
    {
        tabs[(size_t)i] = std::make_unique<Tab> (tabNames[i]);
        addAndMakeVisible (*tabs[(size_t)i]);
        if (i < 3)
            tabs[(size_t)i]->onClick = [this, i] { setPage (i); };
    }
    tabs[3]->onClick = [this] { close(); };

    // The key and the viewport are added hidden; setPage decides which of them shows.
    addChildComponent (checkKey);
    checkKey.onClick = [this] { checkForUpdates(); };
    addChildComponent (viewport);

    manager->addChangeListener (this);
    viewport.setLookAndFeel (&look);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (8);

    // Comes last because setPage uses the tabs created above.
    setPage (0);
}

AboutOverlay::~AboutOverlay()
{
    // The manager is shared and can outlive this overlay, so it must not keep a pointer to it.
    manager->removeChangeListener (this);
    viewport.setViewedComponent (nullptr, false);
    viewport.setLookAndFeel (nullptr);
}

void AboutOverlay::setPage (int newPage)
{
    page = juce::jlimit (0, 2, newPage);
    // The loop includes the close tab, whose index 3 lies outside the clamped page range, so it
    // stays unselected.
    for (int i = 0; i < 4; ++i)
        tabs[(size_t)i]->selected = i == page;
    for (int i = 0; i < 3; ++i)
        tabs[(size_t)i]->repaint();

    checkKey.setVisible (page == 0);
    if (page == 0)
    {
        viewport.setVisible (false);
        // The false means the viewport does not own the page; the pages are members and must not
        // be deleted by it.
        viewport.setViewedComponent (nullptr, false);
    }
    else
    {
        viewport.setViewedComponent (&getTextPage (page), false);
        // Gives the text page its size for the current width before the view is moved to its top.
        resized();
        viewport.setViewPosition (0, 0);
        viewport.setVisible (true);
    }
    repaint();
}

void AboutOverlay::close()
{
    setVisible (false);
    // Does not stop a running check; with waiting cleared, its result is ignored when it arrives.
    waiting = false;
    statusText.clear();
}

void AboutOverlay::checkForUpdates()
{
    // Set before the check starts, because the callback drops every change that comes while
    // waiting is false.
    waiting = true;
    statusText = "Checking for updates...";
    repaint();
    manager->checkStarted = true;
    manager->check (true);
}

// Handles one outcome per manual check. Changes that arrive when none is pending are ignored, and
// a status of checking leaves the wait in place for the next message.
void AboutOverlay::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (!waiting)
        return;
    const auto status = manager->getStatus();
    if (status == UpdateStatus::checking)
        return;

    waiting = false;
    // A failure shows the manager's own text. Any other status, available included, clears the
    // line.
    statusText = status == UpdateStatus::upToDate ? juce::String ("No updates available.")
                 : status == UpdateStatus::failed ? manager->getError()
                                                  : juce::String();
    repaint();
    if (status == UpdateStatus::available && onUpdateAvailable != nullptr)
        onUpdateAvailable();
}

void AboutOverlay::resized()
{
    // In a 1200 by 800 window the card is 1060 by 640 at (70, 80), and the content is 964 by 526
    // at (118, 160).
    const int w = std::min (getWidth() - 60, 1060);
    const int h = std::min (getHeight() - 70, 640);
    card = {(getWidth() - w) / 2, (getHeight() - h) / 2, w, h};
    header = card.withHeight (46);
    content = {card.getX() + 48, card.getY() + 80, std::max (0, w - 96), std::max (0, h - 114)};

    // From the right edge leftwards, each tab limited to what is left.
    int right = header.getRight();
    // The close tab is placed first, so a narrow card shrinks the leftmost tabs and closing stays
    // possible. At a card width of 500 the widths from the right are 108, 196, 176 and 14 instead
    // of 92.
    for (int i = 3; i >= 0; --i)
    {
        const int width = std::max (0, std::min (tabWidths[i], right - header.getX()));
        tabs[(size_t)i]->setBounds (right - width, header.getY(), width, header.getHeight());
        right = std::max (header.getX(), right - width - 2);
    }

    // Leaves 34 pixels for the footer, whose rule paint draws 30 above the content's bottom.
    viewport.setBounds (content.withHeight (std::max (0, content.getHeight() - 34)));
    // The offset of 400 and the width of 230 are repeated in paintAboutPage, which puts the status
    // text beside this key; change them together.
    checkKey.setBounds (content.getX(), content.getY() + 400, 230, 34);

    // The 20 pixels leave room for the 8 pixel scroll bar, so the page does not need to scroll
    // sideways.
    const float pageWidth = (float)content.getWidth() - 20.0f;
    for (auto* textPage : {&legalPage, &licencesPage})
        textPage->setSize ((int)pageWidth, (int)std::ceil (textPage->heightFor (pageWidth)));
}

void AboutOverlay::paint (juce::Graphics& g)
{
    paintPaperSheet (g, card, header, 0.55f);

    const auto c = content.toFloat();
    g.setColour (paper::ink);
    g.fillRect (juce::Rectangle<float> (c.getX(), c.getBottom() - 30.0f, c.getWidth(), 1.5f));
    const juce::Rectangle<float> footer (c.getX(), c.getBottom() - 20.0f, c.getWidth(), 20.0f);
    g.setFont (paperHeadingFont (10.5f));
    g.drawText (AboutTexts::rightsNotice(), footer, juce::Justification::centredLeft, true);
    g.setFont (FontSet::font (4, 11.0f));
    g.drawText (AboutTexts::supportAddress() + "   |   " + AboutTexts::webAddress(), footer,
                juce::Justification::centredRight, true);

    // The text pages paint themselves inside the viewport; only page 0 is drawn here, above the
    // footer.
    if (page == 0)
        paintAboutPage (g, c.withHeight (std::max (0.0f, c.getHeight() - 34.0f)));
}

void AboutOverlay::paintAboutPage (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float leftWidth = 0.44f * area.getWidth();
    const float gap = std::min (40.0f, area.getWidth() - leftWidth);
    const float x = area.getX();

    // The left column, top down; every row and gap limited to the height that is left.
    float top = area.getY();
    // Takes the next strip of the left column and moves top down by it. Once the area is used up
    // the strips have height 0, which the callers below test before drawing artwork or facts.
    const auto row = [&] (float height)
    {
        const float taken = std::max (0.0f, std::min (height, area.getBottom() - top));
        const juce::Rectangle<float> r (x, top, leftWidth, taken);
        top += taken;
        return r;
    };

    const auto label = [&] (const char* text)
    {
        g.setColour (paper::ink);
        g.setFont (paperHeadingFont (11.0f));
        g.drawText (text, row (16.0f), juce::Justification::centredLeft, true);
    };

    label ("PAD SAMPLER INSTRUMENT");
    row (8.0f);
    // The rows down to the facts add up to 274, and five facts of 22 end at 384, just above the
    // check key at 400.
    const auto markRow = row (78.0f);
    if (markRow.getHeight() > 0.0f)
        drawMakerMark (g, {x, markRow.getY() + 4.0f}, 60.0f, 40.0f, paper::ink, paper::grey, true);
    label ("AN INSTRUMENT BY");
    row (12.0f);
    const auto artworkRow = row (118.0f);
    if (artworkRow.getHeight() > 0.0f)
    {
        marks->draw (g, artworkRow.withWidth (112.0f));
        // The baseline lies 26 below the middle of the 118 pixel row, and the word starts 14 to
        // the right of the mark's box.
        drawHalftoneWordmark (g, {x + 112.0f + 14.0f, artworkRow.getY() + 59.0f + 26.0f}, paper::ink);
    }
    row (26.0f);
    for (const auto& [label, value] : AboutTexts::facts())
    {
        const auto factRow = row (22.0f);
        if (factRow.getHeight() <= 0.0f)
            break;
        g.setColour (paper::ink.withAlpha (0.55f));
        g.setFont (paperHeadingFont (10.5f));
        g.drawText (label, factRow.withWidth (96.0f), juce::Justification::centredLeft, true);
        g.setColour (paper::ink);
        g.setFont (FontSet::font (4, 12.0f));
        g.drawText (value, factRow.withTrimmedLeft (96.0f), juce::Justification::centredLeft, true);
        g.setColour (paper::ink.withAlpha (0.18f));
        g.fillRect (factRow.withTop (factRow.getBottom() - 1.0f));
    }

    if (statusText.isNotEmpty())
    {
        // Starts 242 from the left, which is the key's 230 plus a gap of 12, and fits up to two
        // lines in the key's height.
        g.setColour (paper::ink);
        g.setFont (FontSet::font (4, 11.5f));
        g.drawFittedText (statusText,
                          juce::Rectangle<float> (x + 242.0f, area.getY() + 400.0f, leftWidth - 242.0f, 34.0f)
                              .toNearestInt(),
                          juce::Justification::centredLeft, 2, 0.9f);
    }

    // The right column: three numbered items.
    const float columnX = x + leftWidth + gap;
    const float columnWidth = area.getRight() - columnX;
    float itemTop = area.getY() + 2.0f;
    int number = 1;
    for (const auto& [heading, paragraph] : AboutTexts::items())
    {
        g.setColour (paper::ink.withAlpha (0.45f));
        g.setFont (paperHeadingFont (11.0f));
        g.drawText (twoDigits (number++), juce::Rectangle<float> (columnX, itemTop, 40.0f, 30.0f),
                    juce::Justification::centredLeft, false);
        g.setColour (paper::ink);
        g.setFont (FontSet::font (10, 34.0f));
        g.drawText (heading.toUpperCase(),
                    juce::Rectangle<float> (columnX + 36.0f, itemTop, std::max (0.0f, columnWidth - 36.0f), 32.0f),
                    juce::Justification::centredLeft, true);
        const auto text = layoutText (paragraph, 3, 13.5f, 0.48f * 13.5f, columnWidth, paper::ink);
        text.draw (g, {columnX, itemTop + 40.0f, columnWidth, text.getHeight()});
        // The step is the 40 between an item's top and its text plus a gap of 34, so text 60 high
        // puts the next item 134 lower.
        itemTop += text.getHeight() + 74.0f;
    }
}

void AboutOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the tabs, the key or a text page go to those children; a click on bare card does
    // nothing.
    if (!card.contains (e.getPosition()))
        close();
}

bool AboutOverlay::keyPressed (const juce::KeyPress& key)
{
    // Combinations such as Ctrl+Tab or Shift+Tab are returned unhandled, so others can use them.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        // Steps through the pages as 0, 1, 2 and back to 0.
        setPage ((page + 1) % 3);
        return true;
    }
    return false;
}

} // namespace tsr::ui
