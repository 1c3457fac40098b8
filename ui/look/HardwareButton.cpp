/*
 * Draws a key from its current state at each repaint. paintButton turns the mouse and toggle state
 * into a pose, has layout place the parts for that pose, then paints from the recess upwards:
 * well, shadow, skirt, face, gloss, wear marks, cap content and, for a key with a printed legend,
 * the strip beside it. The LED state is read once per paint and handed on, so what is drawn and
 * what wasLitWhenPainted reports agree. Geometry, colours, hash and wear marks come from static
 * functions that draw nothing and need no key.
 */
#include "HardwareButton.h"

#include "ui/look/FontSet.h"
#include "ui/look/MouldTextures.h"
#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

#include <cmath>

namespace tsr::ui
{
namespace
{
/** A cap colour as the key's state shows it: washed out when disabled, darker while pressed,
    a little brighter under the pointer. */
juce::Colour adjusted (juce::Colour c, bool enabled, bool down, bool highlighted)
{
    // Disabled is tested first, so a disabled key shows neither press nor hover. Down comes before
    // highlighted because a pressed key is usually under the pointer too, and then it must darken,
    // not brighten.
    if (!enabled)
        return c.withMultipliedSaturation (0.55f).interpolatedWith (ThemePalette::get()[1], 0.35f);
    if (down)
        return c.darker (0.1f);
    if (highlighted)
        return c.brighter (0.05f);
    return c;
}

// The box is rounded outwards because drawFittedText takes whole pixels: 7.2 to 20.4 becomes 7 to
// 21, so no part of the box is lost. The squeeze is the smallest horizontal scale the text may be
// condensed to.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
               juce::Justification justification, int lines, float squeeze)
{
    g.drawFittedText (text, box.getSmallestIntegerContainer(), justification, lines, squeeze);
}

// Here s is the width of the base. The body is 1.12 s high and centred on cy, so its outline
// reaches 0.06 s past a square box of side s at top and bottom, before the stroke is added.
void drawMetronome (juce::Graphics& g, float cx, float cy, float s)
{
    const float o = cx - 0.5f * s, t = cy - 0.56f * s;
    // Keeps small glyphs legible: at s = 10 the share would be 1.3 px, so the floor of 1.4 px
    // applies.
    const float width = juce::jmax (0.13f * s, 1.4f);
    juce::Path body;
    body.startNewSubPath (o + 0.36f * s, t);
    body.lineTo (o + 0.64f * s, t);
    body.lineTo (o + s, t + 1.12f * s);
    body.lineTo (o, t + 1.12f * s);
    body.closeSubPath();
    g.strokePath (body, juce::PathStrokeType (width, juce::PathStrokeType::curved));
    g.fillRect (
        juce::Rectangle<float> (o + 0.12f * s, t + 0.784f * s, 0.76f * s, juce::jmax (0.09f * s, 1.0f)));

    const juce::Point<float> pivot (cx, t + 0.784f * s), tip (cx + 0.42f * s, t - 0.0672f * s);
    g.drawLine ({pivot, tip}, width);
    // Placed 62 % of the way from pivot to tip and computed from the arm's own ends, so the weight
    // stays on the arm if either end is moved.
    const auto weightCentre = pivot + (tip - pivot) * 0.62f;
    g.fillRect (juce::Rectangle<float> (0.26f * s, 0.15f * s).withCentre (weightCentre));
}
} // namespace

HardwareButton::HardwareButton (const juce::String& name, int styleToUse, int legendPlaceToUse)
    : juce::Button (name), style (styleToUse), legendPlace (legendPlaceToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

HardwareButton::~HardwareButton() = default;

// ledFitted is kept apart from isLit, so an LED without a provider still counts as fitted. The
// provider is called again at each paint, so whatever it captures must stay valid for as long as
// the key can be painted.
void HardwareButton::setLed (juce::Colour colour, std::function<bool()> provider)
{
    ledColour = colour;
    isLit = std::move (provider);
    ledFitted = true;
}

// Changes only the print on the cap: the legend and the wear marks go on using the button text.
void HardwareButton::setCapText (const juce::String& text)
{
    if (text == capText)
        return;
    capText = text;
    repaint();
}

bool HardwareButton::isLedLit() const
{
    return ledFitted && (isLit != nullptr ? isLit() : getToggleState());
}

//==============================================================================
KeyCapColours HardwareButton::capColours (int styleToUse)
{
    const auto& p = ThemePalette::get();
    // The cast picks the overload that takes alpha as 0 to 255; the float overload expects 0 to 1.
    const auto lightInk = juce::Colours::white.withAlpha ((juce::uint8)240);
    switch (styleToUse)
    {
        case blue:
            return {p[28].brighter (0.1f), p[28], p[29].darker (0.15f), lightInk};
        case orange:
            return {p[30].brighter (0.06f), p[30], p[31].darker (0.1f), juce::Colour (0xff2a1708)};
        case red:
            return {p[32].brighter (0.1f), p[32], p[33], lightInk};
        case grey:
            return {p[34].brighter (0.12f), p[34], p[35].darker (0.2f), juce::Colour (0xffedeae1)};
        case dark:
            return {juce::Colour (0xff4c4f53), juce::Colour (0xff3c3f43), juce::Colour (0xff232528),
                    juce::Colour (0xffedeae1)};
        default:
            return {p[26], p[26].interpolatedWith (p[27], 0.55f), p[27].darker (0.16f), p[9]};
    }
}

// Works from the outside in, each box cut from the one before: strip, key box, well, cap, face,
// content. Insets clamp sizes at zero, so tiny bounds give empty boxes, not negative ones. A 30 px
// high key with its text on the cap gets a 26 px key box and a 24.5 px well; standing up, it has a
// skirt of 2.2 px and a face of about 22 px.
HardwareButton::Geometry HardwareButton::layout (juce::Rectangle<float> bounds, int legendPlaceToUse,
                                                 float legendHeightToUse, bool ledOnCap, Pose pose)
{
    Geometry geo;
    auto keyArea = bounds;
    // A 12 px legend takes a 16 px strip. The cap at the full height keeps the strip inside bounds
    // that are lower than that.
    const float stripHeight = juce::jmin (legendHeightToUse + 4.0f, bounds.getHeight());
    if (legendPlaceToUse == below)
        geo.legendStrip = keyArea.removeFromBottom (stripHeight);
    else if (legendPlaceToUse == above)
        geo.legendStrip = keyArea.removeFromTop (stripHeight);

    const auto inset = [] (juce::Rectangle<float> r, float dx, float dy)
    {
        return juce::Rectangle<float> (r.getX() + dx, r.getY() + dy,
                                       juce::jmax (0.0f, r.getWidth() - 2.0f * dx),
                                       juce::jmax (0.0f, r.getHeight() - 2.0f * dy));
    };
    geo.keyBox = inset (keyArea, 2.5f, 2.0f);
    geo.well = geo.keyBox.withTrimmedBottom (juce::jmin (1.5f, geo.keyBox.getHeight()));
    geo.corner = juce::jlimit (1.0f, 1.6f, 0.05f * juce::jmin (geo.well.getWidth(), geo.well.getHeight()));
    geo.ledDiameter = juce::jlimit (5.5f, 7.5f, 0.56f * legendHeightToUse);

    // Travel moves the whole cap down while squash shortens the skirt seen below the face, so a
    // pressed key looks sunk and not merely shifted. A 2.2 px skirt shows about 1.2 px when down
    // and 1.7 px when latched.
    geo.travel = pose == Pose::down ? 1.6f : pose == Pose::latched ? 0.9f : 0.0f;
    const float squash = pose == Pose::down ? 0.96f : pose == Pose::latched ? 0.54f : 0.0f;
    geo.cap = geo.well.translated (0.0f, geo.travel);
    const float skirt = juce::jlimit (1.2f, 3.2f, 0.09f * geo.well.getHeight());
    auto face = inset (geo.cap, 0.7f, 0.0f);
    // At least 0.6 px of skirt stays visible: on a low key the skirt is 1.2 px, and pressing it
    // would otherwise leave only 0.24 px.
    face.setHeight (juce::jmax (0.0f, geo.cap.getHeight() - juce::jmax (0.6f, skirt - squash)));
    geo.face = face.withTrimmedTop (juce::jmin (0.3f, face.getHeight()));
    geo.faceCorner = juce::jmin (0.9f * geo.corner, 1.6f);

    geo.content = inset (geo.face, 4.0f, 2.0f);
    if (ledOnCap)
    {
        const float d = geo.ledDiameter;
        // The rule is on the content box, not the key: a key up to 68.4 px wide keeps its LED
        // in the corner, so a short text is not pushed aside.
        if (geo.content.getWidth() > 54.0f)
        {
            // The LED starts 1 px inside the content and d + 4 px are taken off, which leaves 3 px
            // before the text. An 80 px wide key has 65.6 px of content; with d = 6.72 the text
            // keeps 54.88 px.
            geo.led = juce::Rectangle<float> (d, d).withCentre (
                {geo.content.getX() + 1.0f + d / 2.0f, geo.content.getCentreY()});
            geo.content.removeFromLeft (juce::jmin (geo.content.getWidth(), d + 4.0f));
        }
        else
        {
            // The content keeps its full width here, so the text stays centred on the key. With d
            // at most 7.5, a centre 4 px in keeps the LED off the face's left and top edges.
            geo.led =
                juce::Rectangle<float> (d, d).withCentre ({geo.face.getX() + 4.0f, geo.face.getY() + 4.0f});
        }
    }
    return geo;
}

// Unsigned arithmetic wraps at 32 bits, so a long text is well defined. "AB" gives 31 * 65 + 66 =
// 2081, "BA" gives 2111 and an empty text 0. The hash seeds wearMarks, so changing it moves the
// scratches on the keys.
std::uint32_t HardwareButton::textHash (const juce::String& text) noexcept
{
    std::uint32_t h = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        h = 31u * h + (std::uint32_t)p.getAndAdvance();
    return h;
}

std::vector<juce::Line<float>> HardwareButton::wearMarks (const juce::String& text,
                                                          juce::Rectangle<float> face)
{
    std::uint32_t x = textHash (text) ^ 0x9e3779b9u;
    const auto step = [&x]
    {
        // Keeps the top 24 bits, as many as a float holds exactly, so the result runs from 0 up to
        // but not including 1.
        x = 1664525u * x + 1013904223u;
        return (float)(x >> 8) / 16777216.0f;
    };
    // This draw is thrown away. Removing it would shift the later draws by one and so change the
    // marks.
    step();
    // The draw stays below 1, so floor gives 0 to 3: a draw of 0.6 gives 2 + 2 = 4 marks.
    const int count = 2 + (int)std::floor (4.0f * step());
    std::vector<juce::Line<float>> marks;
    for (int i = 0; i < count; ++i)
    {
        // The four draws are separate statements to fix their order, since C++ leaves the
        // evaluation order of function arguments open. Positions scale with the face but lengths
        // do not, so a mark can run past the edge; paintButton clips it.
        const float y = face.getY() + step() * face.getHeight();
        const float mx = face.getX() + step() * face.getWidth();
        const float angle = step() * juce::MathConstants<float>::pi;
        const float length = 3.0f + 9.0f * step();
        marks.emplace_back (mx, y, mx + length * std::cos (angle), y + length * std::sin (angle));
    }
    return marks;
}

void HardwareButton::drawGlyph (juce::Graphics& g, int glyphToDraw, juce::Rectangle<float> box,
                                juce::Colour colour)
{
    // The shorter side sets the scale, so a wide box gets a centred glyph, not a stretched one.
    const float s = juce::jmin (box.getWidth(), box.getHeight());
    const float cx = box.getCentreX(), cy = box.getCentreY();
    const auto arrowBox = juce::Rectangle<float> (0.8f * s, 0.8f * s).withCentre (box.getCentre());
    g.setColour (colour);
    switch (glyphToDraw)
    {
        case dragHandle:
            // Two columns of three dots; the outer rows end 0.485 s from the centre, just within
            // the box.
            for (const float dx : {-0.21f, 0.21f})
                for (const float dy : {-0.38f, 0.0f, 0.38f})
                    g.fillEllipse (juce::Rectangle<float> (0.21f * s, 0.21f * s)
                                       .withCentre ({cx + dx * s, cy + dy * s}));
            break;
        case play:
        {
            juce::Path p;
            p.addTriangle (cx - 0.36f * s, cy - 0.42f * s, cx - 0.36f * s, cy + 0.42f * s, cx + 0.44f * s,
                           cy);
            g.fillPath (p);
            break;
        }
        case stop:
            g.fillRect (juce::Rectangle<float> (0.7f * s, 0.7f * s).withCentre (box.getCentre()));
            break;
        case record:
            // Dark ink would print a black dot: a record key shows red instead.
            if (perceivedBrightness (colour) < 0.5f)
                g.setColour (ThemePalette::get()[37].darker (0.3f).withAlpha (colour.getAlpha()));
            g.fillEllipse (juce::Rectangle<float> (0.78f * s, 0.78f * s).withCentre (box.getCentre()));
            break;
        case arrowLeft:
        case arrowRight:
        case arrowUp:
        case arrowDown:
        {
            // The arrow painter's directions: 0 up, 1 right, 2 down, 3 left.
            constexpr int directions[] = {3, 1, 0, 2};
            // The index needs the four arrow values to stay consecutive and in this order: arrowUp
            // is 7, 7 - 5 = 2, and entry 2 is 0, up.
            drawArrowGlyph (g, arrowBox, directions[glyphToDraw - arrowLeft], colour);
            break;
        }
        case metronome:
            drawMetronome (g, cx, cy, s);
            break;
        default:
            break;
    }
}

//==============================================================================
void HardwareButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool enabled = isEnabled();
    // Only a key without an LED is held in by its toggle state; with an LED fitted the cap comes
    // back up after a click.
    const bool latched = !ledFitted && getToggleState();
    const bool lit = isLedLit();
    // Remembered so that a later look can compare it with isLedLit and repaint only when the two
    // differ.
    lastLit = lit;

    const auto pose = down ? Pose::down : latched ? Pose::latched : Pose::up;
    const auto geo = layout (getLocalBounds().toFloat(), legendPlace, legendHeight,
                             ledFitted && legendPlace == onCap, pose);
    const float r = geo.corner;
    const auto& face = geo.face;

    drawKeyWell (g, geo.well, r);
    // The shadow shrinks as the cap sinks: 2.6 when up, 1.4 when latched, 0.8 when down.
    drawSoftShadow (g, geo.well, r, down ? 0.8f : latched ? 1.4f : 2.6f, 0.3f);

    const bool isCream = style == cream;
    auto colours = capColours (style);
    // The ink is left out: paintCapContent dims it through its alpha instead.
    for (auto* c : {&colours.top, &colours.face, &colours.skirt})
        *c = adjusted (*c, enabled, down, highlighted);

    // The cap: the skirt, then the face with its lit top.
    g.setColour (colours.skirt);
    g.fillRoundedRectangle (geo.cap, r);

    juce::ColourGradient faceFill (colours.top.brighter (0.05f), face.getX(), face.getY(), colours.face,
                                   face.getX(), face.getBottom(), false);
    faceFill.addColour (0.35, colours.top);
    g.setGradientFill (faceFill);
    g.fillRoundedRectangle (face, geo.faceCorner);

    g.setGradientFill (juce::ColourGradient (white (isCream ? 0.16f : 0.10f), face.getX(), face.getY(),
                                             white (0.0f), face.getX() + 0.7f * face.getWidth(),
                                             face.getBottom(), true));
    g.fillRoundedRectangle (face, geo.faceCorner);

    juce::Path faceOutline;
    faceOutline.addRoundedRectangle (face, geo.faceCorner);
    {
        // The clip keeps texture and gloss inside the rounded face. It ends with this block
        // because the cap outline drawn further on lies outside the face.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (faceOutline);
        drawMouldTexture (g, faceOutline, false, enabled ? 0.5f : 0.3f, face.getTopLeft());

        // The gradient reaches zero alpha exactly where the filled rectangle ends, so the gloss
        // leaves no visible edge.
        const float glossBottom = face.getY() + 0.42f * face.getHeight();
        g.setGradientFill (juce::ColourGradient (white (isCream ? 0.16f : 0.09f), face.getX(), face.getY(),
                                                 white (0.0f), face.getX(), glossBottom, false));
        g.fillRect (face.withHeight (0.42f * face.getHeight()));

        g.setGradientFill (juce::ColourGradient (white (isCream ? 0.30f : 0.14f), face.getX(), face.getY(),
                                                 black (0.16f), face.getX(), face.getBottom(), false));
        // A 1.7 px stroke centred 0.9 px in reaches to 0.05 px from the face's edge, so the clip
        // does not thin it.
        g.drawRoundedRectangle (face.reduced (0.9f), juce::jmin (0.8f * r, 1.6f), 1.7f);
    }

    g.setColour (white (isCream ? 0.55f : 0.22f));
    g.drawLine (face.getX() + r, face.getY() + 0.8f, face.getRight() - r, face.getY() + 0.8f, 0.9f);

    g.setColour (black (0.42f));
    g.drawRoundedRectangle (geo.cap.reduced (0.25f), r, 0.8f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (faceOutline);
        g.setColour (isCream ? juce::Colour (0xff6f6a60).withAlpha (0.28f)
                             : juce::Colour (0xffc9c6bf).withAlpha (0.22f));
        for (const auto& mark : wearMarks (getButtonText(), face))
            g.drawLine (mark, 0.6f);

        // On a face lower than 6 px this band starts above the face, and the clip cuts it. Cream
        // caps darken towards the bottom, the others lighten.
        const auto shade = face.withTop (face.getBottom() - 6.0f);
        const auto shadeColour = isCream ? black (0.07f) : white (0.06f);
        g.setGradientFill (juce::ColourGradient (shadeColour.withAlpha (0.0f), shade.getX(), shade.getY(),
                                                 shadeColour, shade.getX(), shade.getBottom(), false));
        g.fillRect (shade);
    }

    paintCapContent (g, geo, colours, lit);
    if (legendPlace == below || legendPlace == above)
        paintLegend (g, geo.legendStrip, geo.ledDiameter, lit);
}

void HardwareButton::paintCapContent (juce::Graphics& g, const Geometry& geo, const KeyCapColours& colours,
                                      bool lit)
{
    // layout leaves this box empty when the LED belongs to the legend, and paintLegend draws it
    // then.
    if (!geo.led.isEmpty())
        drawLed (g, geo.led, ledColour, lit);

    // The cap text wins wherever the legend is. The button text is the fallback only for onCap, so
    // a key with a legend does not print the same words twice.
    const auto text = capText.isNotEmpty()   ? capText
                      : legendPlace == onCap ? getButtonText()
                                             : juce::String();
    const auto ink = colours.ink.withAlpha (isEnabled() ? 1.0f : 0.62f);
    const float textHeight = juce::jlimit (11.5f, 15.0f, 0.56f * geo.face.getHeight());
    const auto font = FontSet::font (2, textHeight);
    const auto& content = geo.content;

    if (glyph != noGlyph)
    {
        const float size = juce::jlimit (8.0f, 13.0f, content.getHeight() / 2.0f);
        if (text.isEmpty())
        {
            drawGlyph (g, glyph, juce::Rectangle<float> (size, size).withCentre (content.getCentre()), ink);
            return;
        }
        // Glyph, 6 px gap and text are centred as one group: with size 10 and w = 30 it is 46 px
        // wide and starts 23 px left of centre. When the text is too wide, w takes the room left
        // over, the group starts at the content's left edge and the text is squeezed.
        const float w = juce::jmin (content.getWidth() - size - 6.0f, font.getStringWidthFloat (text) + 1.0f);
        const float left = content.getCentreX() - ((size + w) / 2.0f + 3.0f);
        drawGlyph (g, glyph, {left, content.getCentreY() - size / 2.0f, size, size}, ink);
        g.setFont (font);
        g.setColour (ink);
        drawText (g, text, {left + size + 6.0f, content.getY(), w + 1.0f, content.getHeight()},
                  juce::Justification::centredLeft, 1, 0.85f);
        return;
    }
    if (text.isEmpty())
        return;
    // A second line is allowed for a line break in the text or for enough height: with 15 px text,
    // content higher than 33 px.
    const int lines = text.containsChar ('\n') || content.getHeight() > 2.2f * textHeight ? 2 : 1;
    g.setFont (font);
    g.setColour (ink);
    drawText (g, text, content, juce::Justification::centred, lines, 0.86f);
}

void HardwareButton::paintLegend (juce::Graphics& g, juce::Rectangle<float> strip, float d, bool lit)
{
    const auto colour = ThemePalette::get()[6].withAlpha (isEnabled() ? 1.0f : 0.66f);
    const auto text = getButtonText();
    if (!ledFitted)
    {
        drawPrintedText (g, text, strip, juce::Justification::centred, legendHeight, colour);
        return;
    }
    const float measured = FontSet::font (1, 1.1f * legendHeight).getStringWidthFloat (text);
    // The 7 px are 1 px at each end of the strip and 5 px between LED and text.
    const float room = strip.getWidth() - d - 7.0f;
    float height = legendHeight;
    // Shrinks the text in proportion: legend 12, room 50 and measured 60 give 10 px. The floor is
    // 78 %, here 9.36 px, and it also catches a strip too narrow to leave any room.
    if (measured > room)
        height = juce::jmax (0.78f * legendHeight, legendHeight * room / measured);
    // Centres LED, gap and text as a group. Once the text is wider than the room, the group would
    // start left of the margin, so the LED stays 1 px inside the strip.
    const float ledLeft =
        juce::jmax (strip.getX() + 1.0f, strip.getCentreX() - ((d + measured) / 2.0f + 2.5f));
    drawLed (g, {ledLeft, strip.getCentreY() - d / 2.0f, d, d}, ledColour, lit);
    const float textLeft = ledLeft + d + 5.0f;
    drawPrintedText (g, text, strip.withLeft (juce::jmin (textLeft, strip.getRight())),
                     juce::Justification::centredLeft, height, colour);
}

} // namespace tsr::ui
