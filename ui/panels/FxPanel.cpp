/*
 * Shows one effect module of the edited chain for editing, with the strip on top, an info column
 * on the left and the parameter controls on the right. A tile click reaches showModule(), which
 * runs rebuild() at once or, during a refresh walk, in a later callback; rebuild() makes the
 * controls and calls resized() to place them. currentModule and advanced decide which controls
 * exist, how they are laid out and what is painted, so a change to either goes through
 * showModule(). The row to edit is asked from the services at each use and not stored.
 */
#include "FxPanel.h"

#include "ParamControl.h"
#include "engine/dsp/ColorModule.h"
#include "engine/model/PadParamRules.h"
#include "processor/TSRProcessor.h"
#include "ui/editor/RefreshList.h"
#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"

#include <array>
#include <cmath>

namespace tsr::ui
{
namespace
{
// Module kinds, numbered as in the strip's tile names.
constexpr int colorModule = 4, compModule = 2;

// Indexed by module kind, so the order has to match the strip's tile names.
const std::array<const char*, 10> descriptions{
    "Resonant multimode filter: transistor ladder (LP24) and saturating state-variable (LP12 / BP / HP), with WARM / "
    "CRUNCH / DIST drive.",
    "3-band EQ with gentle shelves and a proportional-Q mid bell.",
    "One compressor, five characters: GLUE (optical), PUNCH (body control), DENSITY (up + down), CRISP (onset-aware "
    "with contour lift), CHARACTER (variable-mu colour). Make-up is manual.",
    "Saturation engine: WARMTH, THICK, CRISP, DIST, MULTIBAND at 4x oversampling. CHAR sets stable vs. level-dependent "
    "response.",
    "Vintage signal path with four macros (WARMTH, CRUNCH, AIR, CHARACTER) driving real circuit parameters.",
    "Harmonic exciter: generates new harmonics from the band above FREQ instead of boosting existing hiss. AMOUNT 100% "
    "puts them about level with that band.",
    "Sample-rate and bit-depth reduction with clock jitter and optional mu-law.",
    "Chorus with six characters: SUBTLE (mono-safe width), DEEP, THICK (bass stays dry), VIBRATO, VINTAGE (organic "
    "BBD) and CRISP ST (modern, transient-aware).",
    "Delay with five characters: CHARACTER (tape), WARM (bucket-brigade), CLEAN (digital), RHYTHMIC (tight, ducking), "
    "DIFFUSED (each repeat more smeared). TONE and the character shape the first echo and every repeat after it.",
    "8-line FDN reverb with separate early reflections: TIGHT ROOM, PLATE, HYBRID, SHORT AMB, TEXTURAL. The tail steps "
    "back under the source's attack."};

// isParamActive() and resolveMacros() take a row's values as one array indexed by parameter, so
// the whole row is copied out of the table.
std::array<float, numPadParams> rowValues (PadTable& pads, int row)
{
    std::array<float, numPadParams> values{};
    for (int i = 0; i < numPadParams; ++i)
        values[(size_t)i] = pads.param (row, i);
    return values;
}
} // namespace

FxPanel::FxPanel (EditorServices& s) : services (s), strip (s)
{
    addAndMakeVisible (strip);
    strip.onSelect = [this] (int module) { showModule (module); };

    advancedKey.setClickingTogglesState (true);
    advancedKey.setLed (ThemePalette::get()[38], {});
    advancedKey.setTooltip ("Show the real circuit parameters behind the four macros. Macros add on top of these base "
                            "values.");
    advancedKey.onClick = [this]
    {
        // JUCE has already flipped the toggle when onClick runs. The set of controls depends on
        // it, so the module is rebuilt.
        advanced = advancedKey.getToggleState();
        showModule (currentModule);
    };
    // Added hidden; rebuild() shows the key for the COLOR module.
    addChildComponent (advancedKey);

    resetKey.setTooltip ("Set every parameter of this module (on the pad or the sample it edits) back to its default.");
    resetKey.onClick = [this] { resetModule(); };
    addAndMakeVisible (resetKey);

    services.addRefreshable (this);
    showModule (0);
}

FxPanel::~FxPanel()
{
    services.removeRefreshable (this);
}

juce::String FxPanel::moduleDescription (int module)
{
    return descriptions[(size_t)juce::jlimit (0, 9, module)];
}

void FxPanel::showModule (int module)
{
    module = juce::jlimit (0, 9, module);
    // A rebuild deletes the controls, and one of them could be in the middle of its own refresh.
    // During a walk the work is therefore posted to run afterwards, with a safe pointer in case
    // the panel is gone by then.
    if (RefreshList::isAnyWalking())
    {
        juce::Component::SafePointer<FxPanel> self (this);
        pendingRebuild = EditorEnvironment::current().callAfter (0,
                                                                [self, module]
                                                                {
                                                                    if (self != nullptr)
                                                                        self->rebuild (module);
                                                                });
        return;
    }
    // Drops a rebuild still waiting, so that an earlier choice can't replace this one afterwards.
    pendingRebuild.reset();
    rebuild (module);
}

void FxPanel::rebuild (int m)
{
    currentModule = m;
    strip.selectedModule = m;
    strip.repaint();

    controls.clear();
    onOff = makeParamControl (services, FxChainStrip::onOffParam (m), false);
    addAndMakeVisible (*onOff);

    // A module's parameters run from just after its switch up to the switch of the next kind. For
    // kind 9, onOffParam (10) gives the end of all parameters.
    const int first = FxChainStrip::onOffParam (m) + 1;
    int end = FxChainStrip::onOffParam (m + 1);
    // The first four parameters of COLOR are its macros; the circuit parameters after them get
    // controls in the advanced view, in compact form.
    if (m == colorModule && !advanced)
        end = first + 4;
    for (int i = first; i < end; ++i)
    {
        const bool compact = m == colorModule && i >= first + 4;
        controls.push_back (makeParamControl (services, i, compact));
        addAndMakeVisible (*controls.back());
    }
    advancedKey.setVisible (m == colorModule);
    // The panel's own size has not changed, so JUCE would not call this, and the new controls
    // would stay without bounds.
    resized();
    repaint();
}

void FxPanel::resetModule()
{
    auto& pads = services.processor().padTable;
    const int row = PadTable::clampRow (services.fxChain());
    // Starts after the switch, so a reset leaves the module on or off as it was. COLOR's circuit
    // parameters are reset even while they are hidden.
    for (int i = FxChainStrip::onOffParam (currentModule) + 1; i < FxChainStrip::onOffParam (currentModule + 1); ++i)
        pads.setParam (row, i, padParamInfo (i).defaultValue);
}

void FxPanel::refresh()
{
    auto& pads = services.processor().padTable;
    const int row = PadTable::clampRow (services.fxChain());
    if (currentModule == compModule)
    {
        // Relaxed is enough, as the meter shows this number alone and needs no other data to match
        // it.
        const float gr = pads.row (row).gainReduction.load (std::memory_order_relaxed);
        // The meter prints one decimal, so smaller changes are not worth a repaint. The comparison
        // is with the value last shown, so a slow drift adds up and still gets through.
        if (std::abs (gr - shownGainReduction) > 0.05f)
        {
            shownGainReduction = gr;
            repaint (meterArea);
        }
    }
    // Whether a parameter matters can depend on other values of the row, so the controls are
    // checked again on each refresh. A control without a parameter index stays enabled.
    const auto values = rowValues (pads, row);
    for (const auto& control : controls)
    {
        const int index = paramIndexOfControl (*control);
        const bool enabled = index < 0 || isParamActive (index, values);
        if (control->isEnabled() != enabled)
            control->setEnabled (enabled);
    }
    // The effective line is computed in paint() and no copy of its text is kept for comparison, so
    // it is redrawn each time.
    if (currentModule == colorModule && advanced)
        repaint (paramArea);
}

void FxPanel::layoutControls()
{
    const int x0 = paramArea.getX(), y0 = paramArea.getY(), aw = paramArea.getWidth(), ah = paramArea.getHeight();
    // The usable space: 10 px are left free at both sides, 16 above for the title and 4 below.
    int o = std::max (aw - 20, 0);
    int m = std::max (ah - 20, 0);
    // Left empty for modules other than the compressor, which is how paint() knows to draw no
    // meter.
    meterArea = {};
    if (currentModule == compModule)
    {
        const int mw = std::min (o, 46);
        meterArea = {x0 + aw - 10 - mw, y0 + 16, mw, m};
        o -= mw;
    }
    if (currentModule == colorModule)
    {
        // Makes room for the effective line: the controls now end 18 px above the bottom, and
        // paint() puts the text's top at 17.
        if (advanced)
            m -= std::min (m, 14);
        // The macros get half the height plus 4 px, the compact row the rest: 200 px split into
        // 104 and 96.
        const int macroHeight = advanced ? std::min (m, m / 2 + 4) : m;
        // Four equal slots, at most 110 px each and centred as a block. With 600 px they take 440
        // and start 80 px in.
        const int slot = std::min (o / 4, 110);
        const int start = x0 + 10 + (o - 4 * slot) / 2;
        for (int i = 0; i < 4 && i < (int)controls.size(); ++i)
            controls[(size_t)i]->setBounds (start + i * slot + 6, y0 + 16, std::max (slot - 12, 0), macroHeight);
        int x = x0 + 10, left = o;
        for (size_t i = 4; i < controls.size(); ++i)
        {
            // A twelfth of the width each; left stops the row at the area's edge, so any control
            // past the twelfth gets just the remainder.
            const int w = std::min (left, o / 12);
            controls[i]->setBounds (x, y0 + 16 + macroHeight, w, m - macroHeight);
            x += w;
            left -= w;
        }
        return;
    }
    const int count = (int)controls.size();
    // Up to eight controls fit one row. Beyond that there are two, the first taking the odd one:
    // nine split into 5 and 4.
    const int k = count <= 8 ? count : (count + 1) / 2;
    const int rows = count <= 8 ? 1 : 2;
    const int rowHeight = std::min (m / rows, 96);
    int y = y0 + 16 + (m - rows * rowHeight) / 2;
    for (int r = 0; r < rows; ++r, y += rowHeight)
    {
        const int from = r * k, to = std::min (count, from + k);
        float weights = 0.0f;
        for (int i = from; i < to; ++i)
            weights += isSwitchParam (paramIndexOfControl (*controls[(size_t)i])) ? 1.45f : 1.0f;
        // A switch counts as 1.45 controls. Three knobs and a switch weigh 4.45, so 267 px give 60
        // px per knob and 87 for the switch. The lower bound of 1 avoids dividing by zero, and the
        // cap of 82 leaves spare width, which centres the row.
        const float unit = std::min ((float)o / std::max (weights, 1.0f), 82.0f);
        float x = (float)(x0 + 10) + ((float)o - weights * unit) / 2.0f;
        for (int i = from; i < to; ++i)
        {
            const float wgt = isSwitchParam (paramIndexOfControl (*controls[(size_t)i])) ? 1.45f : 1.0f;
            controls[(size_t)i]->setBounds (juce::roundToInt (x), y, juce::roundToInt (wgt * unit), rowHeight);
            // x stays a float, so rounding one control's bounds doesn't push the later ones off.
            x += wgt * unit;
        }
    }
}

void FxPanel::resized()
{
    const int W = std::max (getWidth() - 8, 0), H = std::max (getHeight() - 4, 0);
    // Each part takes at most what is left, so a small panel yields empty areas and not negative
    // sizes. At 1000 by 300 the strip gets 56 px, the columns start at y 66 with 232 px of height,
    // and they are 220 and 762 px wide.
    const int stripHeight = std::min (H, 56);
    strip.setBounds (4, 2, W, stripHeight);
    int left = H - stripHeight;
    const int gap = std::min (8, left);
    left -= gap;
    const int y = 2 + stripHeight + gap;
    const int cw = std::min (W, 220);
    const int colGap = std::min (10, W - cw);
    infoArea = {4, y, cw, left};
    paramArea = {4 + cw + colGap, y, W - cw - colGap, left};

    // The info column: the switch top right under the title, the keys at the bottom.
    const int x0 = infoArea.getX(), y0 = infoArea.getY(), ch = infoArea.getHeight();
    const int iw = std::max (cw - 24, 0);
    const int below = std::max (ch - 16, 0);
    const int sw = std::min (iw, 84);
    // The switch does not exist yet if the panel is sized while its first rebuild is still
    // waiting.
    if (onOff != nullptr)
        onOff->setBounds (x0 + 12 + iw - sw, y0 + 16, sw, std::min (below, 44));
    const int keyHeight = std::max (std::min (below - 10, 36), 0);
    const int keyY = y0 + ch - 10 - keyHeight;
    if (currentModule == colorModule)
    {
        // Both keys share the column, the reset key getting the larger part. With 196 px inside,
        // they are 109 and 81 px wide with 6 px between them.
        const int f = std::min (iw, iw / 2 + 14);
        resetKey.setBounds (x0 + 12, keyY, std::max (f - 3, 0), keyHeight);
        advancedKey.setBounds (x0 + f + 15, keyY, std::max (iw - f - 3, 0), keyHeight);
    }
    else
    {
        const int rw = std::min (iw, 140);
        resetKey.setBounds (x0 + 12 + (iw - rw) / 2, keyY, rw, keyHeight);
    }
    // Comes last because it works inside the paramArea set above.
    layoutControls();
}

juce::String FxPanel::parameterAreaTitle()
{
    juce::String title = FxChainStrip::tileName (currentModule) + "  -  " + services.fxChainName();
    // From this row on the chain belongs to more than the selected pad, so the title says how far
    // an edit reaches.
    if (services.fxChain() >= PadTable::firstSlotRow)
        title << "  (EVERY PAD OF IT)";
    return title;
}

juce::String FxPanel::effectiveLine (const float* values)
{
    // The module's own resolveMacros() adds the macros to the base values, so no macro formula is
    // repeated here. Fractions are printed as percent: a dacError of 0.25 reads "25%".
    dsp::ColorModule::Settings s;
    dsp::ColorModule::resolveMacros (s, values);
    return "EFFECTIVE  xfmr " + juce::String (s.transformerDrive, 1) + " dB  " + juce::String (s.bits, 1) + " bit  dac "
           + juce::String (juce::roundToInt (s.dacError * 100.0f)) + "%  hf " + formatFrequency (s.hfRolloff) + "  air +"
           + juce::String (s.airShelf, 1) + " dB  wow " + juce::String (juce::roundToInt (s.wow * 100.0f)) + "%  noise "
           + juce::String (juce::roundToInt (s.noise * 100.0f)) + "%";
}

void FxPanel::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::get();
    drawSectionTitle (g, infoArea.toFloat(), "MODULE");
    // These trims follow resized(): the name row ends 88 px early for the 84 px switch, and the 50
    // px at the bottom hold the keys.
    auto inner = infoArea.reduced (12, 0).withTrimmedTop (std::min (16, infoArea.getHeight()));
    const auto nameRow = inner.removeFromTop (std::min (44, inner.getHeight()));
    g.setColour (palette[6]);
    g.setFont (FontSet::font (6, 21.0f));
    g.drawFittedText (FxChainStrip::tileName (currentModule),
                      nameRow.withTrimmedTop (std::min (14, nameRow.getHeight())).withTrimmedRight (88),
                      juce::Justification::centredLeft, 1, 0.8f);
    inner.removeFromBottom (std::min (50, inner.getHeight()));
    inner.removeFromTop (std::min (4, inner.getHeight()));
    juce::AttributedString text;
    text.append (moduleDescription (currentModule), FontSet::font (0, 12.5f), palette[7]);
    if (currentModule == colorModule && !advanced)
        text.append ("\nWARMTH: transformer lows + even harmonics. CRUNCH: converter grit. AIR: open top. CHARACTER: "
                     "age, wow, noise.",
                     FontSet::font (0, 12.0f), palette[8]);
    text.setWordWrap (juce::AttributedString::byWord);
    text.draw (g, inner.toFloat());

    drawSectionTitle (g, paramArea.toFloat(), parameterAreaTitle());

    if (currentModule == colorModule && advanced)
    {
        const auto values = rowValues (services.processor().padTable, PadTable::clampRow (services.fxChain()));
        g.setColour (palette[7]);
        g.setFont (FontSet::font (3, 11.0f));
        g.drawText (effectiveLine (values.data()),
                    juce::Rectangle<int> (paramArea.getX() + 12, paramArea.getBottom() - 17,
                                          std::max (paramArea.getWidth() - 24, 0), 14),
                    juce::Justification::centredLeft, true);
    }

    if (!meterArea.isEmpty())
    {
        auto r = meterArea.toFloat().reduced (8.0f, 2.0f);
        const auto legend = r.removeFromTop (std::min (15.0f, r.getHeight()));
        drawPrintedText (g, "GR dB", legend.expanded (6.0f, 0.0f), juce::Justification::centred, 11.0f, palette[6]);
        const auto valueArea = r.removeFromBottom (std::min (17.0f, r.getHeight()));
        drawInsetField (g, r, 3.0f, juce::Colour (0xff101417), false);
        const auto box = r.reduced (3.0f);
        g.setColour (palette[38]);
        // The bar hangs from the top and is full at 20 dB: 5 dB fill a quarter. The number below
        // is not limited, so 25 dB show a full bar and "25.0".
        g.fillRoundedRectangle (box.withHeight (box.getHeight() * juce::jlimit (0.0f, 1.0f, shownGainReduction * 0.05f)),
                                1.6f);
        g.setColour (palette[7]);
        g.setFont (FontSet::font (3, 11.5f));
        g.drawText (juce::String (shownGainReduction, 1), valueArea, juce::Justification::centred, false);
    }
}

} // namespace tsr::ui
