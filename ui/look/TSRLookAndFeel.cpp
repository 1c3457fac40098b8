/*
 * Gives the framework's menus, text fields, combo boxes, sliders, scroll bars and tooltips their
 * look. The constructor stores colours under the framework's ids, and several painters look them
 * up again through findColour, while the slider painters read the palette directly at each paint.
 * Measuring and painting come in pairs that must agree: menu item width with the row layout,
 * tooltip bounds with the tooltip text box, combo label bounds with the arrow. The rotary painter
 * draws its scale, arc and body live but takes the costly cap from a bitmap cache keyed by pixel
 * size and cap kind.
 */
#include "ui/look/TSRLookAndFeel.h"

#include "ui/look/EditorEnvironment.h"
#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

#include <cmath>

namespace tsr::ui
{
namespace
{
// These colours are constants and not palette entries, so the menu painters that use them look the
// same whichever palette is active.
const juce::Colour cream{0xffe7e2d5};
const juce::Colour ink{0xff0b0b0b};
const juce::Colour menuBody{0xff121213};
const juce::Colour menuRule{0xff2c2c2d};
const juce::Colour menuMuted{0xff8e8a80};

/** A point at an angle (clockwise from twelve o'clock) and radius from a centre. */
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle) noexcept
{
    // Screen y grows downwards, hence the minus: angle 0 gives the point straight above the
    // centre, and a quarter turn gives the point to its right. JUCE arcs count angles the same
    // way, so ticks, pointer and arcs line up.
    return {centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle)};
}

juce::Path arcPath (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path arc;
    // The final true starts a new sub-path. Without it the empty path would begin at the origin
    // and a stray line would run from there to the arc.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return arc;
}

bool hasFocusWithin (const juce::Component& c)
{
    return EditorEnvironment::current().hasKeyboardFocus (c);
}

/** A tip's text, typeface 0 at 14, word-wrapped to a width. */
juce::TextLayout tooltipLayout (const juce::String& text, float width, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.append (text, FontSet::font (0, 14.0f), colour);
    juce::TextLayout layout;
    layout.createLayout (s, width);
    return layout;
}

/** The menu-label width that both the framework's item text and its section header may need. */
int menuTextWidth (const juce::String& text)
{
    // Typeface 1 is the one that ticked and highlighted rows use, so a row is already measured for
    // that state and the menu need not grow when the pointer reaches it.
    const auto plain = FontSet::font (1, 15.0f).getStringWidthFloat (text);
    // Typeface, size, kerning and upper case repeat those of drawPopupMenuSectionHeader; change
    // them in both places or headers may be cut short.
    auto header = FontSet::font (4, 11.0f);
    header.setExtraKerningFactor (0.1f);
    const auto upper = header.getStringWidthFloat (text.toUpperCase());
    return (int)std::ceil (std::max (plain, upper));
}
} // namespace

TSRLookAndFeel::TSRLookAndFeel()
{
    // Palette entries are stored here by value. A later change of palette reaches these ids only
    // through another setColour call, unlike the colours the slider painters fetch while drawing.
    const auto& palette = ThemePalette::get();
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff161b20));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffe9e6dd));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, cream);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff8fa0ad));
    // The leading f2 is the alpha, 242 of 255, so the tooltip ground is about 95 % opaque.
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xf2161b20));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xffe9e6dd));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0b1116));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffeae6db));
    setColour (juce::TextEditor::highlightColourId, cream.withAlpha (0.35f));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff2a3742));
    setColour (juce::TextEditor::focusedOutlineColourId, cream);
    setColour (juce::CaretComponent::caretColourId, cream);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0f161b));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffeae6db));
    setColour (juce::ComboBox::arrowColourId, palette[30]);
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff2a3742));
    setColour (juce::Label::textColourId, palette[6]);
    setColour (juce::ScrollBar::thumbColourId, palette[8]);
    setColour (juce::AlertWindow::backgroundColourId, palette[0]);
    setColour (juce::AlertWindow::textColourId, palette[6]);
    setColour (juce::AlertWindow::outlineColourId, palette[3]);
    setColour (juce::TextButton::buttonColourId, palette[26]);
    setColour (juce::TextButton::textColourOffId, palette[9]);
}

//==============================================================================
void TSRLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                    bool vertical, int thumbStart, int thumbSize, bool isMouseOver,
                                    bool isMouseDown)
{
    g.setColour (juce::Colours::black.withAlpha (0.15f));
    g.fillRoundedRectangle ((float)x, (float)y, (float)width, (float)height, 1.6f);
    // The thumb start and size already lie along the scrolling axis, so only the other axis is
    // inset, by 1 on each side.
    const auto thumb = vertical ? juce::Rectangle<int> (x + 1, thumbStart, width - 2, thumbSize)
                                : juce::Rectangle<int> (thumbStart, y + 1, thumbSize, height - 2);
    // The pressed state is tested first, so it wins when the pointer is also over the bar.
    g.setColour (cream.withAlpha (isMouseDown ? 0.85f : (isMouseOver ? 0.65f : 0.4f)));
    g.fillRoundedRectangle (thumb.toFloat(), 1.6f);
}

juce::Font TSRLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button height, up to 15: a height of 24 gives 12, and from 30 upwards the size
    // stays the same.
    return FontSet::font (2, std::min ((float)buttonHeight * 0.5f, 15.0f));
}

void TSRLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                               juce::TextEditor& editor)
{
    // The colour is looked up through the editor, so one set on a single editor takes precedence
    // over the one stored in the constructor.
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, 1.6f);
}

void TSRLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                            juce::TextEditor& editor)
{
    g.setColour (editor.findColour (hasFocusWithin (editor) ? juce::TextEditor::focusedOutlineColourId
                                                            : juce::TextEditor::outlineColourId));
    // The half-unit inset keeps the whole 1-unit stroke inside the bounds, where the component's
    // clip would otherwise halve it.
    g.drawRoundedRectangle (0.5f, 0.5f, (float)width - 1.0f, (float)height - 1.0f, 1.6f, 1.0f);
}

juce::Font TSRLookAndFeel::getAlertWindowTitleFont()
{
    return FontSet::font (6, 18.0f);
}

juce::Font TSRLookAndFeel::getAlertWindowMessageFont()
{
    return FontSet::font (0, 15.0f);
}

//==============================================================================
void TSRLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (menuBody);
    g.fillRect (0, 0, width, height);
    // A faint light line just under the top border. The border is drawn last, so it covers both
    // ends of this line.
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (0, 1, width, 1);
    g.setColour (juce::Colour (0xff4a4a4b));
    g.drawRect (0, 0, width, height, 1);
}

void TSRLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable*, const juce::Colour* textColour)
{
    const auto a = area.toFloat();
    if (isSeparator)
    {
        g.setColour (menuRule);
        g.fillRect (a.getX() + 10.0f, a.getY() + a.getHeight() / 2.0f, std::max (a.getWidth() - 20.0f, 0.0f),
                    1.0f);
        return;
    }

    // The limits at zero keep a very small area from giving a negative width or height. The cuts
    // further down are limited to the width left for the same reason.
    auto row = juce::Rectangle<float> (a.getX() + 3.0f, a.getY() + 1.0f, std::max (a.getWidth() - 6.0f, 0.0f),
                                       std::max (a.getHeight() - 2.0f, 0.0f));
    // A disabled row never gets the light bar; under the pointer it keeps the menu ground and its
    // text at 0.38 opacity.
    const bool lit = isHighlighted && isActive;
    juce::Colour colour = cream.withAlpha (isActive ? 1.0f : 0.38f);
    if (lit)
    {
        g.setColour (cream);
        g.fillRect (row);
        colour = ink;
    }

    // The tick column is cut off whether or not the row has a tick, so labels in ticked and
    // unticked rows start at the same x.
    const auto tickColumn = row.removeFromLeft (std::min (26.0f, row.getWidth()));
    const juce::Point<float> tickCentre (tickColumn.getCentreX() + 1.0f, tickColumn.getCentreY());
    // A text colour passed by the menu is shown as an 11-unit swatch in the tick column and does
    // not tint the label. A tick then becomes a 16-unit frame around the swatch, because the usual
    // square would be hidden in it.
    if (textColour != nullptr)
    {
        const auto swatch = juce::Rectangle<float> (11.0f, 11.0f).withCentre (tickCentre);
        g.setColour (*textColour);
        g.fillRect (swatch);
        g.setColour (lit ? ink : juce::Colours::black.withAlpha (0.6f));
        g.drawRect (swatch, 1.0f);
        if (isTicked)
        {
            g.setColour (lit ? ink : cream);
            g.drawRect (swatch.expanded (2.5f), 1.2f);
        }
    }
    else if (isTicked)
    {
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (6.0f, 6.0f).withCentre (tickCentre));
    }

    if (hasSubMenu)
    {
        // The chevron is placed from the right edge before 20 units are cut away for it, so the
        // shortcut and the label both end to its left.
        const float r = row.getRight(), c = row.getCentreY();
        juce::Path chevron;
        chevron.startNewSubPath (r - 13.5f, c - 4.5f);
        chevron.lineTo (r - 9.0f, c);
        chevron.lineTo (r - 13.5f, c + 4.5f);
        g.setColour (colour);
        g.strokePath (chevron, juce::PathStrokeType (1.5f));
        row.removeFromRight (std::min (20.0f, row.getWidth()));
    }

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut takes up to 90 units from what the chevron left, and the label gets the
        // remainder.
        const auto space = row.removeFromRight (std::min (90.0f, row.getWidth()));
        g.setColour (colour.withMultipliedAlpha (0.7f));
        g.setFont (FontSet::font (3, 12.0f));
        g.drawText (shortcutKeyText, space.withTrimmedRight (8.0f), juce::Justification::centredRight, true);
    }

    const auto textArea = row.withTrimmedLeft (3.0f).withTrimmedRight (10.0f);
    g.setColour (colour);
    g.setFont (FontSet::font (isTicked || isHighlighted ? 1 : 0, 15.0f));
    // One line only: the text is squeezed to 90 % of its width at most and then shortened with an
    // ellipsis.
    g.drawFittedText (text, textArea.toNearestInt(), juce::Justification::centredLeft, 1, 0.9f);
}

void TSRLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                 const juce::String& sectionName)
{
    auto font = FontSet::font (4, 11.0f);
    font.setExtraKerningFactor (0.1f);
    const auto name = sectionName.toUpperCase();
    const auto box =
        juce::Rectangle<int> (area.getX() + 12, area.getY() + 4, area.getWidth() - 24, area.getHeight() - 4);
    g.setFont (font);
    g.setColour (menuMuted);
    g.drawText (name, box, juce::Justification::centredLeft, true);

    // The text end is held inside the box and the start of the rule inside the area, so the rule's
    // width cannot be negative. With the area at x 0 and 174 wide, a 60-unit name ends at 72 and
    // the rule runs from 82 to 174.
    const float textEnd =
        (float)box.getX() + std::min ((float)box.getWidth(), font.getStringWidthFloat (name));
    const float from = std::min (textEnd + 10.0f, (float)area.getRight());
    g.setColour (menuRule);
    // The text box starts 4 lower than the area, which puts its middle 2 below the area's middle;
    // the added 2 lines the rule up with the text.
    g.fillRect (from, (float)area.getCentreY() + 2.0f, (float)area.getRight() - from, 1.0f);
}

juce::Font TSRLookAndFeel::getPopupMenuFont()
{
    return FontSet::font (0, 15.0f);
}

void TSRLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // The arrow strip is painted over the menu's rows, so it needs a solid ground or the rows
    // would show through behind the arrow.
    g.setColour (menuBody);
    g.fillRect (0, 0, width, height);
    drawArrowGlyph (g, juce::Rectangle<float> (8.0f, 8.0f).withCentre ({width / 2.0f, height / 2.0f}),
                    isScrollUpArrow ? 0 : 2, menuMuted);
}

void TSRLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                int& idealWidth, int& idealHeight)
{
    // The height the menu suggests is ignored: separators are 11 high and other rows 27.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 11;
        return;
    }
    // The 74 must cover what drawPopupMenuItem takes from the row: 6 for the side insets, 26 for
    // the tick column, 13 around the label and 20 for a chevron, 65 together. A 100-unit label
    // gives 174, which leaves 109 for the text beside a chevron.
    idealWidth = menuTextWidth (text) + 74;
    idealHeight = 27;
}

//==============================================================================
void TSRLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                   juce::ComboBox& box)
{
    drawInsetField (g, {0.0f, 0.0f, (float)width, (float)height}, 3.0f,
                    box.findColour (juce::ComboBox::backgroundColourId), false);
    // A box in a disabled parent also gets the faded arrow, even if it is not disabled itself.
    const bool enabled =
        box.isEnabled() && (box.getParentComponent() == nullptr || box.getParentComponent()->isEnabled());
    const auto arrow = box.findColour (juce::ComboBox::arrowColourId);
    drawArrowGlyph (g, juce::Rectangle<float> (9.0f, 9.0f).withCentre ({(float)width - 11.0f, height / 2.0f}),
                    2, enabled ? arrow : arrow.withAlpha (0.4f));
}

juce::Font TSRLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return FontSet::font (1, 14.0f);
}

void TSRLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends 18 short of the right edge, and the arrow in drawComboBox begins 15.5 short
    // of it, so long text stays clear of the arrow.
    label.setBounds (6, 1, box.getWidth() - 24, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font TSRLookAndFeel::getLabelFont (juce::Label&)
{
    return FontSet::font (0, 14.0f);
}

//==============================================================================
void TSRLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float, float, juce::Slider::SliderStyle style,
                                       juce::Slider& slider)
{
    // Any style other than LinearVertical is laid out as a horizontal slider.
    const bool vertical = style == juce::Slider::LinearVertical;
    const float fx = (float)x, fy = (float)y, w = (float)width, h = (float)height;
    const auto track = vertical ? juce::Rectangle<float> (fx + (w - 6.0f) / 2.0f, fy + 2.0f, 6.0f, h - 4.0f)
                                : juce::Rectangle<float> (fx + 2.0f, fy + (h - 6.0f) / 2.0f, w - 4.0f, 6.0f);
    g.setColour (juce::Colour (0xff070708));
    g.fillRoundedRectangle (track, 1.6f);
    // A dark fade over the top 3 units, with the light line below the track, makes the groove look
    // sunk under light from above.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), 0.0f, track.getY(),
                                             juce::Colours::transparentBlack, 0.0f, track.getY() + 3.0f,
                                             false));
    g.fillRoundedRectangle (track, 1.6f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (track.getX() + 3.0f, track.getBottom() + 0.7f, track.getRight() - 3.0f,
                track.getBottom() + 0.7f, 0.8f);

    if (!vertical && !(bool)slider.getProperties().getWithDefault ("noArc", false))
    {
        // The bar grows from the left end, or from the position of zero when the range has values
        // on both sides of it. If zero lies at 100 and the thumb at 60, the bar covers 60 to 100;
        // min and abs make both directions work.
        float z = track.getX();
        if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
            z = slider.isHorizontal() || slider.isVertical() ? (float)slider.getPositionOfValue (0.0) : 0.0f;
        const bool enabled = slider.isEnabled() && (slider.getParentComponent() == nullptr ||
                                                    slider.getParentComponent()->isEnabled());
        g.setColour (ThemePalette::get()[43].withAlpha (enabled ? 0.8f : 0.3f));
        g.fillRoundedRectangle (std::min (z, sliderPos), track.getY() + 1.5f, std::abs (sliderPos - z),
                                track.getHeight() - 3.0f, 1.5f);
    }

    const auto thumb = vertical
                           ? juce::Rectangle<float> (w - 2.0f, 18.0f).withCentre ({fx + w / 2.0f, sliderPos})
                           : juce::Rectangle<float> (16.0f, std::min (h - 2.0f, 30.0f))
                                 .withCentre ({sliderPos, fy + h / 2.0f});
    // The shadow has to come before the body, which then covers its middle.
    drawSoftShadow (g, thumb, 2.5f, 3.0f, 0.5f);
    juce::ColourGradient body (juce::Colour (0xfff4f4f1), 0.0f, thumb.getY(), juce::Colour (0xff9c9c98), 0.0f,
                               thumb.getBottom(), false);
    body.addColour (0.5, juce::Colour (0xffd3d3cf));
    g.setGradientFill (body);
    g.fillRoundedRectangle (thumb, 1.6f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawRoundedRectangle (thumb, 1.6f, 0.8f);

    // Five grip lines around the thumb's centre. At a spacing of 3 the outer ones lie 6 from the
    // middle of the 18-unit vertical thumb, so 3 stay free at each end. Each dark line has a light
    // one 0.8 beside it, which makes it look cut in.
    for (int i = -2; i <= 2; ++i)
    {
        if (vertical)
        {
            const float ly = thumb.getCentreY() + 3.0f * (float)i;
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawLine (thumb.getX() + 3.0f, ly, thumb.getRight() - 3.0f, ly, 0.8f);
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.drawLine (thumb.getX() + 3.0f, ly + 0.8f, thumb.getRight() - 3.0f, ly + 0.8f, 0.6f);
        }
        else
        {
            const float lx = thumb.getCentreX() + 2.6f * (float)i;
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawLine (lx, thumb.getY() + 4.0f, lx, thumb.getBottom() - 4.0f, 0.8f);
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.drawLine (lx + 0.8f, thumb.getY() + 4.0f, lx + 0.8f, thumb.getBottom() - 4.0f, 0.6f);
        }
    }
}

//==============================================================================
int TSRLookAndFeel::capImageSize (float capRadius, float pixelScale) noexcept
{
    // A scale that is not finite counts as 1, because NaN would pass through the limits and cannot
    // be rounded to a usable size. A radius of 14.136 at scale 2 gives 56.5, so a 57-pixel image.
    const float s = juce::jlimit (0.5f, 8.0f, std::isfinite (pixelScale) ? pixelScale : 1.0f);
    return juce::jlimit (4, 1024, juce::roundToInt (2.0f * capRadius * s));
}

int TSRLookAndFeel::capImageKey (int size, bool whiteCap) noexcept
{
    // Even keys are dark caps and odd keys white ones: size 57 gives 114 and 115, and size 58
    // starts at 116, so no two pairs share a key.
    return 2 * size + (whiteCap ? 1 : 0);
}

juce::Image TSRLookAndFeel::cachedCapImage (MouldTextures& cache, int size, bool whiteCap)
{
    const int key = capImageKey (size, whiteCap);
    auto& images = cache.capCache;
    // A hit returns another handle to the same pixels, since juce::Image is reference-counted.
    // Callers must therefore treat the image as read-only, or they would alter the cached cap.
    if (const auto found = images.find (key); found != images.end())
        return found->second;
    // A full cache is emptied as a whole instead of dropping single entries, which keeps the map
    // within maxCapImages. Handles given out earlier keep their pixels alive.
    if ((int)images.size() >= maxCapImages)
        images.clear();
    auto image = renderCapImage (size, whiteCap);
    // Counts renders, not lookups: a hit returns before this point.
    ++cache.capRenders;
    images.emplace (key, image);
    return image;
}

juce::Image TSRLookAndFeel::renderCapImage (int size, bool whiteCap)
{
    const float X = (float)size;
    // The image starts out cleared, so the corners outside the circle stay transparent and the
    // knob body shows there.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto circle = juce::Rectangle<float> (X, X);
    // The dark cap takes its colour from the palette at render time, and the cache key does not
    // include it, so a cached cap keeps that colour until the map is emptied.
    const auto base = whiteCap ? juce::Colour (0xfff0efea) : ThemePalette::get()[42];

    if (whiteCap)
    {
        g.setGradientFill (juce::ColourGradient (base.brighter (0.06f), 0.32f * X, 0.28f * X,
                                                 base.darker (0.16f), 0.95f * X, 0.95f * X, true));
        g.fillEllipse (circle);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.18f), 0.3f * X, 0.26f * X,
                                                 juce::Colours::transparentWhite, 0.75f * X, 0.71f * X,
                                                 true));
        g.fillEllipse (circle);
    }
    else
    {
        juce::ColourGradient body (base.brighter (0.22f), 0.0f, 0.0f, base.darker (0.38f), X, X, false);
        body.addColour (0.5, base);
        g.setGradientFill (body);
        g.fillEllipse (circle);

        // Lathe rings: a fixed hash gives every ring its own faint light or shade.
        for (int j = 1; j <= size / 2 - 1; ++j)
        {
            // The hash depends on the ring number alone, so a cap looks the same at each render.
            // Ring 1 gives 121, so z is 0.95 and the ring is a barely visible black; ring 2 gives
            // 243, so z is 1.91 and the ring is white at about 0.04.
            const int v = ((j * 31153) >> 8) & 255;
            const float z = (float)v / 127.5f;
            g.setColour ((z > 1.0f ? juce::Colours::white : juce::Colours::black)
                             .withAlpha (juce::jlimit (0.0f, 1.0f, std::abs (z - 1.0f) * 0.045f)));
            g.drawEllipse (circle.reduced ((float)j), 0.8f);
        }

        // The sheen: brushed light that turns round the cap.
        const auto centre = circle.getCentre();
        for (int k = 0; k < 144; ++k)
        {
            // 144 steps of 2.5 degrees make the full turn. Each segment spans 0.0476 radians,
            // about 2.73 degrees, so neighbours overlap slightly and leave no gaps.
            const float start = juce::degreesToRadians (2.5f * (float)k);
            // The offset of about 46 degrees turns the brightest light to the upper left, where q
            // is 1. A weaker light falls opposite, where q is -1, and the dark bands lie between
            // them, where q is near 0. For k = 0, q is 0.69 and e is 0.227, which gives white at
            // about 0.054.
            const float q = std::cos (start + 0.80921483f);
            const float e = std::pow (std::max (q, 0.0f), 4.0f), f = std::pow (std::max (-q, 0.0f), 4.0f);
            const float m = std::pow (1.0f - std::abs (q), 6.0f);
            if (e + f <= 0.002f && m <= 0.002f)
                continue;
            juce::Path segment;
            // The last argument leaves a hole of 8 % of the diameter, so the segments do not pile
            // up at the centre; the small dark disc after the loop sits in that hole.
            segment.addPieSegment (circle, start, start + 0.0476f, 0.08f);
            if (e + f > 0.002f)
            {
                g.setColour (
                    juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, e * 0.24f + f * 0.11f)));
                g.fillPath (segment);
            }
            if (m > 0.002f)
            {
                g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, m * 0.1f)));
                g.fillPath (segment);
            }
        }
        g.setColour (juce::Colours::black.withAlpha (0.1f));
        g.fillEllipse (juce::Rectangle<float> (0.07f * X, 0.07f * X).withCentre (centre));
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (whiteCap ? 0.55f : 0.5f),
                                             0.15f * X, 0.15f * X, juce::Colours::black.withAlpha (0.35f),
                                             0.85f * X, 0.85f * X, false));
    // Half the stroke width is less than the inset at every size, so the rim is not cut off at the
    // image edge.
    g.drawEllipse (circle.reduced (std::max (0.6f, 0.02f * X)), std::max (1.0f, 0.035f * X));
    return image;
}

void TSRLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                       float a0, float a1, juce::Slider& slider)
{
    const auto& palette = ThemePalette::get();
    const auto& properties = slider.getProperties();
    const bool enabled = slider.isEnabled();
    const bool whiteCap = properties.getWithDefault ("whiteCap", false);
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (2.0f);
    // The smaller side sets the scale for almost all the radii below, so the knob stays round in
    // an oblong area. An area of 4 units or less leaves nothing after the inset and is skipped.
    const float l = std::min (bounds.getWidth(), bounds.getHeight());
    if (l <= 0.0f)
        return;
    const auto centre = bounds.getCentre();
    // With a range from 1.2 pi to 2.8 pi, position 0.5 gives 2 pi, which points straight up.
    const float a = a0 + (a1 - a0) * position;

    // The printed scale.
    g.setColour (palette[6].withAlpha (enabled ? 0.6f : 0.25f));
    for (int i = 0; i <= 10; ++i)
    {
        const float angle = a0 + (a1 - a0) * (float)i / 10.0f;
        // Ticks 0, 5 and 10 are the major ones, at both ends and in the middle; they are longer
        // and thicker.
        const bool major = i % 5 == 0;
        const auto from = onCircle (centre, 0.465f * l, angle);
        const auto to = onCircle (centre, (major ? 0.5f : 0.4875f) * l, angle);
        g.drawLine ({from, to}, major ? 1.3f : 0.9f);
    }

    // Track and value arc.
    const juce::PathStrokeType arcStroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::black.withAlpha (0.16f));
    g.strokePath (arcPath (centre, 0.43f * l, a0, a1), arcStroke);
    if (enabled && !(bool)properties.getWithDefault ("noArc", false))
    {
        // A bipolar knob fills from the middle of its range. With 1.2 pi to 2.8 pi and position
        // 0.25, the arc runs from 1.6 pi to 2 pi; min and max keep the lower angle first on either
        // side.
        const float s = (bool)properties.getWithDefault ("bipolar", false) ? (a0 + a1) / 2.0f : a0;
        // The property holds the ARGB value as a signed int, which is negative for opaque colours.
        // The cast to uint32 gives the same bits back.
        g.setColour (properties.contains ("arcColour")
                         ? juce::Colour ((juce::uint32) (int)properties["arcColour"])
                         : palette[43]);
        g.strokePath (arcPath (centre, 0.43f * l, std::min (s, a), std::max (s, a)), arcStroke);
    }

    // Body, knurl, outline and rim.
    const float R = 0.38f * l;
    const auto body = juce::Rectangle<float> (2.0f * R, 2.0f * R).withCentre (centre);
    drawSoftShadow (g, body, R, 0.0836f * l, 0.55f);
    g.setGradientFill (juce::ColourGradient (palette[41].brighter (0.45f), body.getX(), body.getY(),
                                             palette[41].darker (0.6f), body.getRight(), body.getBottom(),
                                             false));
    g.fillEllipse (body);
    for (int i = 0; i < 36; ++i)
    {
        // The ridges start from the pointer angle and so turn with the knob, while their
        // brightness depends on the final angle, so the light stays at the upper left.
        const float angle = a + juce::degreesToRadians (10.0f * (float)i);
        g.setColour (juce::Colours::white.withAlpha (
            juce::jlimit (0.0f, 1.0f, 0.1f + 0.05f * std::cos (angle + 0.8f))));
        g.drawLine ({onCircle (centre, 0.3192f * l, angle), onCircle (centre, 0.3781f * l, angle)}, 1.0f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (body, 0.9f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), body.getX(), body.getY(),
                                             juce::Colours::black.withAlpha (0.3f), body.getRight(),
                                             body.getBottom(), false));
    g.drawEllipse (body.reduced (0.9f), 1.1f);

    // The cap, from the shared cache.
    const float c = (whiteCap ? 0.2812f : 0.2356f) * l;
    const auto cap = juce::Rectangle<float> (2.0f * c, 2.0f * c).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillEllipse (cap.expanded (1.2f).translated (0.35f, 0.6f));
    // The size is in physical pixels, so the cap stays sharp on dense displays, and knobs with the
    // same size and cap kind share one image.
    const int size = capImageSize (c, g.getInternalContext().getPhysicalPixelScaleFactor());
    // mouldTextures is dereferenced without a test, so it must hold an object before a knob is
    // painted.
    const auto image = cachedCapImage (*mouldTextures, size, whiteCap);
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The pixel size is rounded and the cap may lie between pixels, so the image is usually
        // resampled a little. The saved state limits this quality setting and the opacity to this
        // block.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f); // an image takes the opacity of the colour last set: the shadow's 0.3
        g.drawImage (image, cap, juce::RectanglePlacement::stretchToFit);
    }
    g.setColour (juce::Colours::black.withAlpha (0.38f));
    g.drawEllipse (cap, 0.7f);

    // Pointer and its light.
    g.setColour (juce::Colour (enabled ? 0xff15161a : 0xff7a7a7a));
    g.drawLine ({onCircle (centre, 0.18f * c, a), onCircle (centre, 0.95f * c, a)}, 2.2f);
    g.setColour (juce::Colours::white.withAlpha (enabled ? 0.9f : 0.4f));
    // This continues the pointer from just outside the cap across the knurled body: with l = 60
    // and a dark cap it runs from radius 14.7 to 21.9.
    g.drawLine ({onCircle (centre, 1.04f * c, a), onCircle (centre, 0.3648f * l, a)}, 1.6f);

    const auto* owner = slider.getParentComponent();
    // The parent's focus counts as well, so a knob inside a wrapper component shows the ring when
    // the wrapper is the one reported as focused.
    if (hasFocusWithin (slider) || (owner != nullptr && hasFocusWithin (*owner)))
    {
        g.setColour (palette[39].withAlpha (0.8f));
        g.drawEllipse (body.expanded (2.0f), 1.0f);
    }
}

//==============================================================================
juce::Rectangle<int> TSRLookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                       juce::Point<int> screenPos,
                                                       juce::Rectangle<int> parentArea)
{
    // Only the measurements of this layout are used, so its colour does not matter.
    const auto layout = tooltipLayout (tipText, 320.0f, juce::Colours::white);
    const int w = (int)std::ceil (layout.getWidth()) + 20;
    const int h = (int)std::ceil (layout.getHeight()) + 16;
    // The tip opens towards the roomier side of the area. In an area from 0 to 800, a pointer at x
    // 700 and a tip 120 wide give 568, so the tip ends 12 left of the pointer. The final
    // constraint then shifts or shrinks a tip that would still stick out.
    const int tx = screenPos.x <= parentArea.getCentreX() ? screenPos.x + 18 : screenPos.x - w - 12;
    const int ty = screenPos.y <= parentArea.getCentreY() ? screenPos.y + 20 : screenPos.y - h - 8;
    return juce::Rectangle<int> (tx, ty, w, h).constrainedWithin (parentArea);
}

void TSRLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colour (0xff5a5852));
    g.drawRect (0, 0, width, height, 1);

    // The wrap width is 18 less than a window made 20 wider than the text, so 2 units are spare
    // and the lines break as they did when measured.
    tooltipLayout (text, (float)width - 18.0f, findColour (juce::TooltipWindow::textColourId))
        .draw (g, {9.0f, 7.0f, (float)width - 18.0f, (float)height - 14.0f});
}

} // namespace tsr::ui
