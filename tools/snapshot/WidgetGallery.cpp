/*
 * Lays out sample controls on fixed sheets so that their states can be compared in one picture. A
 * common base sheet owns the look and feel, the controls and the printed captions; each derived
 * sheet fills it in its constructor. The menu sheet also paints by hand what would normally open
 * in windows of its own, calling the look and feel's drawing methods directly. Sizes given in the
 * list at the end are applied after construction, so constructors place things by fixed numbers
 * and only painting reads the sheet's size.
 */
#include "snapshot/WidgetGallery.h"

#include "ui/look/ChoiceStepper.h"
#include "ui/look/CursorPad.h"
#include "ui/look/FineFader.h"
#include "ui/look/Knob.h"
#include "ui/look/LedMeter.h"
#include "ui/look/Painters.h"
#include "ui/look/TSRLookAndFeel.h"
#include "ui/look/ThemePalette.h"
#include "ui/look/ValueField.h"

#include <memory>

namespace tsr::snapshot
{
namespace
{
using ui::ThemePalette;

/** A sheet on the chassis colour that owns the look and feel its controls are drawn with. */
class Sheet : public juce::Component
{
public:
    // Children without a look of their own inherit this one from their parent.
    Sheet() { setLookAndFeel (&look); }
    ~Sheet() override
    {
        // The controls go while the look they draw with is still set. The sheet then lets go of
        // the look itself, because the component base outlives that member and must not be left
        // pointing at it.
        controls.clear();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        const auto& palette = ThemePalette::get();
        // The gradient runs from top to bottom over the sheet's current height.
        g.setGradientFill (
            juce::ColourGradient (palette[0], 0.0f, 0.0f, palette[1], 0.0f, (float)getHeight(), false));
        g.fillAll();
        for (const auto& [text, where] : captions)
            ui::drawPrintedText (g, text, where, juce::Justification::centredLeft, 11.0f, palette[7]);
    }

    // Takes ownership and hands back the concrete type, so callers can go on setting it up. The
    // reference holds for the sheet's life: the control sits on the heap, and growing the list
    // moves only its pointer. Bounds are set here, before the caller's own settings, which matters
    // for settings that change a layout.
    template <typename Control>
    Control& add (std::unique_ptr<Control> control, juce::Rectangle<int> bounds)
    {
        auto& c = *control;
        c.setBounds (bounds);
        addAndMakeVisible (c);
        controls.push_back (std::move (control));
        return c;
    }

    void caption (const juce::String& text, float x, float y)
    {
        // The position is the top left of a box 16 high, in which the text is centred vertically.
        captions.push_back ({text, {x, y, 400.0f, 16.0f}});
    }

protected:
    // Declared before the controls, so it is destroyed after them. Derived sheets may draw with it
    // directly.
    ui::TSRLookAndFeel look;

private:
    std::vector<std::unique_ptr<juce::Component>> controls;
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> captions;
};

class KnobSheet : public Sheet
{
public:
    KnobSheet()
    {
        struct Kind
        {
            const char* label;
            const char* value;
            double position;
            bool bipolar, noArc, whiteCap, disabled, learn, compact;
            juce::uint32 arc;
        };
        // Each row is one knob, its fields in the order of the struct; an arc of 0 means no colour
        // of its own.
        const Kind kinds[] = {
            {"PLAIN", "40 %", 0.4, false, false, false, false, false, false, 0},
            {"FULL", "100 %", 1.0, false, false, false, false, false, false, 0},
            {"BIPOLAR", "+0.0", 0.5, true, false, false, false, false, false, 0},
            {"BIPOLAR L", "-1.00", 0.0, true, false, false, false, false, false, 0},
            {"BIPOLAR R", "+0.70", 0.85, true, false, false, false, false, false, 0},
            {"NO ARC", "2.5 kHz", 0.65, false, true, false, false, false, false, 0},
            {"ARC COLOUR", "-6.0 dB", 0.7, false, false, false, false, false, false, 0xffe0a030},
            {"WHITE CAP", "0.0 dB", 0.75, false, false, true, false, false, false, 0},
            {"DISABLED", "12 ms", 0.3, false, false, false, true, false, false, 0},
            {"DIS BIPOLAR", "-0.40", 0.3, true, false, false, true, false, false, 0},
            {"LEARN", "50 %", 0.5, false, false, false, false, true, false, 0},
            {"COMPACT", "1.20x", 0.55, false, false, false, false, false, true, 0},
            {"COMPACT BI", "-3 st", 0.45, true, false, false, false, false, true, 0},
            {"WHITE BI", "+12 st", 0.667, true, false, true, false, false, false, 0},
            {"WHITE DIS", "-60 dB", 0.0, false, false, true, true, false, false, 0},
            {"NOARC DIS", "0 %", 0.2, false, true, false, true, false, false, 0},
        };
        int i = 0;
        for (const auto& kind : kinds)
        {
            const int w = kind.compact ? 64 : 84, h = kind.compact ? 80 : 100;
            // Eight knobs fill a row, 100 pixels apart, with rows 130 apart. The last term centres
            // a compact knob in the full height: COMPACT, at index 11, lands at x 320 and y 20 +
            // 130 + 10 = 160.
            auto& knob = add (std::make_unique<ui::Knob> (kind.label),
                              {20 + (i % 8) * 100, 20 + (i / 8) * 130 + (100 - h) / 2, w, h});
            knob.compact = kind.compact;
            // The bounds were set before the compact flag, so the layout is run again by hand to
            // take it in.
            knob.resized();
            // The text comes from the table and is not worked out from the slider's position, so
            // the two have to be kept in step there.
            knob.setValueText (kind.value);
            // The drawing options travel as named properties on the inner slider. They are set
            // only when wanted, so a plain knob carries none of them.
            auto& properties = knob.getSlider().getProperties();
            if (kind.bipolar)
                properties.set ("bipolar", true);
            if (kind.noArc)
                properties.set ("noArc", true);
            if (kind.whiteCap)
                properties.set ("whiteCap", true);
            // A property value has no unsigned form, so the colour is stored as an int with the
            // same 32 bits: 0xffe0a030 becomes -2056144.
            if (kind.arc != 0)
                properties.set ("arcColour", (int)kind.arc);
            // No notification is sent, so setting up the picture triggers no value callbacks.
            knob.getSlider().setValue (kind.position, juce::dontSendNotification);
            knob.setEnabled (!kind.disabled);
            knob.setLearnPulse (kind.learn);
            ++i;
        }
    }
};

class ControlSheet : public Sheet
{
public:
    ControlSheet()
    {
        caption ("FADERS: 0..1 AT 0.25, 1.0, DISABLED; -12..12 AT -6 AND +9; NO FILL", 20, 8);
        const double values[] = {0.25, 1.0, 0.6};
        for (int i = 0; i < 3; ++i)
        {
            // The faders of this row stand 140 pixels apart, from 20 to 300 here, then 440 and 580
            // for the bipolar pair and 720 for the last.
            auto& fader = add (std::make_unique<ui::FineFader>(), {20 + i * 140, 28, 119, 30});
            fader.setRange (0.0, 1.0, 0.0);
            fader.setValue (values[i], juce::dontSendNotification);
            fader.setEnabled (i != 2);
        }
        for (int i = 0; i < 2; ++i)
        {
            auto& bipolar = add (std::make_unique<ui::FineFader>(), {440 + i * 140, 28, 119, 30});
            // The range comes before the value, so that -6 and 9 are set against -12 to 12 and not
            // against an earlier range.
            bipolar.setRange (-12.0, 12.0, 0.0);
            bipolar.setValue (i == 0 ? -6.0 : 9.0, juce::dontSendNotification);
        }
        auto& plain = add (std::make_unique<ui::FineFader>(), {720, 28, 119, 30});
        plain.setRange (0.0, 1.0, 0.0);
        plain.setValue (0.5, juce::dontSendNotification);
        // This is the same property the knobs use to drop their arc.
        plain.getProperties().set ("noArc", true);

        caption ("VALUE FIELDS: TEXT, LONG TEXT, DISABLED", 20, 74);
        const char* texts[] = {"44100  1.000s", "1234567  27.994s", "-"};
        for (int i = 0; i < 3; ++i)
        {
            auto& field = add (std::make_unique<ui::ValueField>(), {20 + i * 150, 94, 136, 30});
            // The callable keeps its own copy of the text, and it has to be in place before the
            // refresh that asks for it.
            field.display = [text = juce::String (texts[i])] { return text; };
            field.refreshText();
            field.setEnabled (i != 2);
        }

        caption ("STEPPERS: LABELLED, COMPACT, NO LABEL, DISABLED", 20, 140);
        auto& target =
            add (std::make_unique<ui::ChoiceStepper> ("TARGET", juce::StringArray{"OFF", "TUNE", "DECAY"}),
                 {20, 160, 84, 50});
        // Indices count from zero, so this shows TUNE; the 5 below picks 1/8, the last of six.
        target.setIndex (1, juce::dontSendNotification);
        auto& rate = add (std::make_unique<ui::ChoiceStepper> (
                              "RATE", juce::StringArray{"1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8"}),
                          {120, 160, 76, 50});
        rate.setIndex (5, juce::dontSendNotification);
        auto& compact =
            add (std::make_unique<ui::ChoiceStepper> ("MODE", juce::StringArray{"CLASSIC", "MODERN"}),
                 {212, 164, 100, 44});
        compact.compact = true;
        add (std::make_unique<ui::ChoiceStepper> ("", juce::StringArray{"NO LABEL"}), {328, 170, 100, 30});
        add (std::make_unique<ui::ChoiceStepper> ("OFF", juce::StringArray{"DISABLED"}), {444, 160, 100, 50})
            .setEnabled (false);

        caption ("CURSOR PAD; METERS AT 0, -40 dB, -12 dB, -3 dB, 0 dB, CLIP, ONE SEGMENT", 20, 226);
        add (std::make_unique<ui::CursorPad>(), {20, 248, 78, 78});
        add (std::make_unique<ui::CursorPad>(), {110, 238, 108, 108});
        // Levels are linear gains: 0.01 is -40 dB, 0.25 about -12 dB and 0.71 about -3 dB. The
        // sixth meter is silent but clipping, and the seventh is full with a single segment.
        const float levels[] = {0.0f, 0.01f, 0.25f, 0.71f, 1.0f, 0.0f, 1.0f};
        for (int i = 0; i < 7; ++i)
        {
            auto& meter = add (std::make_unique<ui::LedMeter>(), {250 + i * 24, 246, 11, 80});
            // The level is captured by value, as the array is gone once the constructor returns
            // while the meter may ask at every paint.
            meter.level = [level = levels[i]] { return level; };
            meter.clip = [i] { return i == 5; };
            if (i == 6)
                meter.segments = 1;
        }
    }
};

/** A popup menu as the framework lays it out: one column as wide as the widest item, each
    item its ideal height, on the menu's background; item 4 highlighted. */
class MenuSheet : public Sheet
{
public:
    // Only the controls at the lower right are real children. They are painted after this sheet's
    // own paint, so they lie above what it draws.
    MenuSheet()
    {
        auto& editor = add (std::make_unique<juce::TextEditor>(), {560, 250, 200, 28});
        editor.setText ("Kick 01");
        auto& focused = add (std::make_unique<juce::TextEditor>(), {560, 290, 200, 28});
        focused.setText ("250ms");
        focusedEditor = &focused;
        auto& combo = add (std::make_unique<juce::ComboBox>(), {560, 340, 200, 28});
        // Item ids start at 1 because a combo box keeps 0 for no selection; id 1 is Classic.
        combo.addItemList ({"Classic", "Modern"}, 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        auto& bar = add (std::make_unique<juce::ScrollBar> (true), {780, 250, 12, 150});
        bar.setRangeLimits (0.0, 100.0);
        // The second number is a size, not an end: the thumb covers 30 to 55 of 100.
        bar.setCurrentRange (30.0, 25.0);
    }

    void paint (juce::Graphics& g) override
    {
        Sheet::paint (g);
        struct Item
        {
            juce::String text, shortcut;
            bool separator = false, header = false, active = true, ticked = false, submenu = false;
            juce::uint32 colour = 0;
        };
        // Fields left out at the end of a row keep their defaults, so a row with only a text and
        // shortcut is an active, plain item.
        const Item items[] = {
            {"Pad A01", ""},
            {"Load sample onto this pad...", "Ctrl+L"},
            {"Trim", "F1"},
            {"", "", true},
            {"Copy pad", "Ctrl+C", false, false, true, true},
            {"Paste pad", "Ctrl+V", false, false, false},
            {"Colour", "", false, true},
            {"Red", "", false, false, true, false, false, 0xffe04040},
            {"Amber", "", false, false, true, true, false, 0xffe0a030},
            {"Follow the pad light", "", false, false, true, true},
            {"Voice", "", false, false, true, false, true},
            {"Choke group", "", false, false, true, false, true},
        };
        // The menu needs its full size before its background can be drawn, so the items are
        // measured first and drawn in a later pass.
        int width = 0;
        for (const auto& item : items)
        {
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSize (item.text, item.separator, 24, w, h);
            // The ideal size knows nothing of the shortcut, so 60 pixels are added for items that
            // have one.
            width = std::max (width, w + (item.shortcut.isNotEmpty() ? 60 : 0));
        }
        const int x = 20, top = 20;
        // The 4 is a margin of 2 above and 2 below the items; drawing starts at y 2 to match.
        int height = 4;
        for (const auto& item : items)
        {
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSize (item.text, item.separator, 24, w, h);
            // A header counts as 24 whatever its ideal height. The drawing pass steps by the same
            // amounts, and a change to one must be made to both or the background no longer fits
            // the rows.
            height += item.header ? 24 : h;
        }
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (x, top);
            look.drawPopupMenuBackground (g, width, height);
            int y = 2;
            int index = 0;
            for (const auto& item : items)
            {
                int w = 0, h = 0;
                look.getIdealPopupMenuItemSize (item.text, item.separator, 24, w, h);
                if (item.header)
                {
                    look.drawPopupMenuSectionHeader (g, {0, y, width, 24}, item.text);
                    y += 24;
                }
                else
                {
                    const juce::Colour colour (item.colour);
                    // Separators and headers count towards the index, so 4 is "Copy pad". The
                    // colour is passed by address only when the item has one; null leaves the
                    // choice to the look.
                    look.drawPopupMenuItem (g, {0, y, width, h}, item.separator, item.active, index == 4,
                                            item.ticked, item.submenu, item.text, item.shortcut, nullptr,
                                            item.colour != 0 ? &colour : nullptr);
                    y += h;
                }
                ++index;
            }
        }
        {
            // The arrows of a menu too long for the screen.
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (x + width + 20, top);
            look.drawPopupMenuUpDownArrow (g, 160, 16, true);
            // Origins add up, so this arrow sits 40 pixels below the first, not at the sheet's
            // top.
            g.setOrigin (0, 40);
            look.drawPopupMenuUpDownArrow (g, 160, 16, false);
        }
        {
            // A tooltip placed for a pointer near the sheet's bottom-right corner.
            const juce::String tip =
                "CURSOR: left / right = decrease / increase the last touched control, up / "
                "down = previous / next pad. Hold to repeat.";
            // On a sheet of 820 by 440 this is (790, 420), too near the corner for a tip this long
            // to open down and to the right, so the picture shows how the look keeps it within the
            // sheet.
            const juce::Point<int> pointer (getWidth() - 30, getHeight() - 20);
            const auto bounds = look.getTooltipBounds (tip, pointer, getLocalBounds());
            juce::Graphics::ScopedSaveState saved (g);
            // The tooltip is drawn from its own zero point, so the origin moves to its corner
            // first.
            g.setOrigin (bounds.getPosition());
            look.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
            // Undoes the shift, because the dot marking the pointer is placed in the sheet's
            // coordinates.
            g.setOrigin (-bounds.getPosition());
            g.setColour (juce::Colours::white);
            g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (pointer.toFloat()));
        }
    }

private:
    juce::TextEditor* focusedEditor = nullptr;
};

// The parameter hides the base class of the same name, so this makes whichever sheet is asked for.
// Each call of the returned function builds a new one.
template <typename Sheet>
std::function<std::unique_ptr<juce::Component>()> sheetMaker()
{
    return [] { return std::make_unique<Sheet>(); };
}

} // namespace

std::vector<SnapshotSubject> widgetGallery()
{
    // The sizes have to leave room for the fixed positions: the last knob column ends at x 804 and
    // the second row at y 250.
    return {{"knobs", 820, 280, sheetMaker<KnobSheet>()},
            {"controls", 860, 360, sheetMaker<ControlSheet>()},
            {"menus", 820, 440, sheetMaker<MenuSheet>()}};
}

} // namespace tsr::snapshot
