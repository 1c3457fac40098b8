/*
 * Two dials set a tune in semitones and cents for the sample on the selected pad, and a readout
 * shows the key that results. A dial move runs store(), which writes the project's slice store and
 * the sample's atomic tune. refresh() then reads the stored tune back and rebuilds the key,
 * detected and pad texts. It sets the dials without notification, so it cannot start store()
 * again, and leaves a dial alone while a hand is on it.
 */
#include "SampleTuneGroup.h"

#include "engine/analysis/KeyDetection.h"
#include "processor/TSRProcessor.h"
#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"

#include <cmath>

namespace tsr::ui
{
namespace
{
// The lock covers only the copying of the pointer, and callers work on their own reference
// afterwards. The result may be null, which every caller has to check.
SampleAsset::Ptr selectedAsset (EditorServices& services)
{
    auto& pads = services.processor().padTable;
    const juce::ScopedLock hold (pads.getLock());
    return pads.pad (PadTable::clampPad (services.selectedPad())).asset;
}

juce::String signedText (double value, const char* unit)
{
    // Rounding comes before the sign is chosen, so the sign fits the number shown: 6.6 gives +7,
    // while 0.4 gives a plain 0.
    const int rounded = (int)std::lround (value);
    return (rounded > 0 ? "+" : "") + juce::String (rounded) + unit;
}
} // namespace

SampleTuneGroup::SampleTuneGroup (EditorServices& s) : services (s)
{
    const juce::String tip = "Tunes the WHOLE sample: every pad that plays this file - its slices too - follows at "
                             "once, also while it plays. KEY shows the key after tuning. Double-click = 0.";
    tune.getSlider().setRange (-24.0, 24.0, 1.0);
    fine.getSlider().setRange (-100.0, 100.0, 1.0);
    for (bool isFine : {false, true})
    {
        auto& dial = knobFor (isFine).getSlider();
        dial.getProperties().set ("bipolar", true);
        dial.setTooltip (tip);
        dial.setValue (0.0, juce::dontSendNotification);
        dial.onValueChange = [this] { store(); };
        // The reset notifies synchronously so that it passes through store() like a drag; a silent
        // change would move the dial but leave the sample's tune as it was.
        dial.onDoubleClick = [&dial] { dial.setValue (0.0, juce::sendNotificationSync); };
        dial.onPress = [this, isFine] { services.setFocus (focusFor (isFine)); };
        // The hold is taken on the pad selected when the drag begins. store() passes the current
        // selection to moveParamHold, so start and end of the drag must stay paired.
        dial.onDragStart = [this, isFine]
        {
            held[isFine ? 1 : 0] = true;
            services.takeParamHold (PadTable::clampPad (services.selectedPad()));
        };
        dial.onDragEnd = [this, isFine]
        {
            held[isFine ? 1 : 0] = false;
            services.letGoParamHold();
        };
        addAndMakeVisible (knobFor (isFine));
    }
    services.addRefreshable (this);
    refresh();
}

SampleTuneGroup::~SampleTuneGroup()
{
    services.removeRefreshable (this);
}

void SampleTuneGroup::store()
{
    // A hand on a dial tunes the sample of the pad it took hold on, and only while its hold
    // stands.
    services.moveParamHold (PadTable::clampPad (services.selectedPad()),
                            [this]
                            {
                                if (auto asset = selectedAsset (services))
                                {
                                    const float st = (float)juce::jlimit (
                                        -24, 24, (int)std::lround (tune.getSlider().getValue()));
                                    const float ct =
                                        juce::jlimit (-100.0f, 100.0f, (float)fine.getSlider().getValue());
                                    // The slice store keeps semitones and cents apart, while the
                                    // sample gets one sum in semitones: 3 st and -50 ct become
                                    // 2.5.
                                    services.processor().sliceStore.setTune (sampleKey (*asset), st, ct);
                                    // Voices playing this sample read its tune on the audio thread as they
                                    // render.
                                    asset->tune.store (st + ct * 0.01f, std::memory_order_relaxed);
                                }
                            });
    refresh();
}

// Maps the dial's range to 0..1 for the focus hooks. On the tune dial 0.5 is 0 st and 1.0 is +24
// st.
FocusTarget SampleTuneGroup::focusFor (bool isFine)
{
    FocusTarget target;
    target.label = isFine ? "Sample fine" : "Sample tune";
    // The hooks reach the dial through a safe pointer: the target may outlive this group.
    juce::Component::SafePointer<SampleTuneGroup> self (this);
    target.get = [self, isFine]() -> float
    {
        if (self == nullptr)
            return 0.0f;
        auto& dial = self->knobFor (isFine).getSlider();
        return (float)((dial.getValue() - dial.getMinimum()) / (dial.getMaximum() - dial.getMinimum()));
    };
    target.set = [self, isFine] (float v)
    {
        if (self == nullptr)
            return;
        auto& dial = self->knobFor (isFine).getSlider();
        // Input outside 0..1 is clamped first, and the synchronous notification makes store() run
        // before the hook returns.
        dial.setValue (dial.getMinimum() + juce::jlimit (0.0, 1.0, (double)v) * (dial.getMaximum() - dial.getMinimum()),
                       juce::sendNotificationSync);
    };
    target.text = [self, isFine]() -> juce::String
    { return self == nullptr ? juce::String() : self->knobFor (isFine).getValueText(); };
    // One step is one unit on the dial: 1/48 of the 48 semitone range, or 0.005 of the 200 cent
    // range.
    target.step = isFine ? 0.005f : 1.0f / 48.0f;
    target.wholeSteps = true;
    return target;
}

void SampleTuneGroup::refresh()
{
    const auto asset = selectedAsset (services);
    const bool has = asset != nullptr;
    // Both dials are switched together, so the state of the tune dial speaks for the pair.
    if (tune.isEnabled() != has)
    {
        tune.setEnabled (has);
        fine.setEnabled (has);
    }

    juce::String k = "-", d, p;
    if (!has)
    {
        tune.setValueText ("-");
        fine.setValueText ("-");
    }
    else
    {
        const auto [st, ct] = services.processor().sliceStore.tuneFor (sampleKey (*asset));
        if (!held[0] && !tune.getSlider().isMouseButtonDown())
            tune.getSlider().setValue (st, juce::dontSendNotification);
        if (!held[1] && !fine.getSlider().isMouseButtonDown())
            fine.getSlider().setValue (ct, juce::dontSendNotification);
        // The value texts come from the dials, not from the store, so they match what a dragged
        // dial points at.
        tune.setValueText (signedText (tune.getSlider().getValue(), " st"));
        fine.setValueText (signedText (fine.getSlider().getValue(), " ct"));

        // The whole file tune in semitones. The key text applies it to the detected key, whereas
        // the detected line below uses 0 to show the key before tuning.
        const float u = st + ct * 0.01f;
        k = keyDisplayText (asset->key, u);
        if (asset->key.tonic < 0)
            d = "no pitched content (drums?)";
        else
        {
            d = "detected " + keyDisplayText (asset->key, 0.0f);
            if (asset->key.confidence < 0.4f)
                d << "  (weak)";
            auto& pads = services.processor().padTable;
            const int pad = PadTable::clampPad (services.selectedPad());
            const int bank = juce::jlimit (0, PadTable::maxBanks - 1, pad / PadTable::padsPerBank);
            // Adds up the pad's own offset in semitones: parameter values of 2 and -50 with a bank
            // tune of 0 give 1.5. An offset of 0.005 or less leaves the pad line empty, and
            // paint() then shows the detected text instead.
            const float e = pads.param (pad, 2) + pads.param (pad, 3) * 0.01f + pads.bankTune (bank);
            if (std::abs (e) > 0.005f)
            {
                p = "this pad: " + keyDisplayText (asset->key, u + e);
                if (std::abs (pads.bankTune (bank)) > 0.0001f)
                    p << "  (bank " << pads.bankTuneText (bank) << ")";
            }
        }
    }
    // Repaints only when one of the texts has changed, so repeated refreshes cost little.
    if (k != key || d != detected || p != padLine)
    {
        key = k;
        detected = d;
        padLine = p;
        repaint();
    }
}

// Shares out the width from left to right, each part taking at most what is left, so no width goes
// negative. At 300 wide, 276 remain inside the margins: the dials sit at 12 and 76, 64 wide each,
// and the text gets 140 from x 148. At 100 wide the fine dial shrinks to 12 and the text to
// nothing.
void SampleTuneGroup::resized()
{
    const int w = getWidth(), h = getHeight();
    const int b = std::max (w - 24, 0);
    const int kh = std::max (h - 21, 0);
    int x = 12;
    const int tw = std::min (b, 64);
    tune.setBounds (x, 16, tw, kh);
    x += tw;
    int left = b - tw;
    const int fw = std::min (left, 64);
    fine.setBounds (x, 16, fw, kh);
    x += fw;
    left -= fw;
    const int gap = std::min (8, left);
    textArea = {x + gap, 16, left - gap, kh};
}

void SampleTuneGroup::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::get();
    drawSectionTitle (g, getLocalBounds().toFloat().reduced (0.5f), "SAMPLE TUNING  -  ALL PADS OF THIS FILE");
    auto area = textArea;
    const auto legend = area.removeFromTop (std::min (area.getHeight(), 15));
    drawPrintedText (g, "KEY", legend.toFloat(), juce::Justification::centred, 11.5f, palette[6]);
    // The readout takes up to 30 pixels but leaves 14 for the gap and the line below. A text area
    // 50 high gives 15 to the legend, 21 to the readout, 2 to the gap and 12 to the line.
    const auto readout = area.removeFromTop (std::max (0, std::min (30, area.getHeight() - 14)));
    drawScreenReadout (g, readout.toFloat().reduced (2.0f, 1.0f), key, isEnabled() && tune.isEnabled());
    area.removeFromTop (std::min (2, area.getHeight()));
    g.setColour (palette[7]);
    g.setFont (FontSet::font (0, 12.0f));
    g.drawFittedText (padLine.isNotEmpty() ? padLine : detected, area, juce::Justification::centredTop, 1, 0.8f);
}

} // namespace tsr::ui
