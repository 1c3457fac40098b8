/*
 * Splits voice parameters 0 to 30 over three ParamGroups rows, each index in one group, so that
 * controlFor() can find a control by asking the rows in turn. The panel registers itself with the
 * editor services, and each refresh() copies the selected pad's values and enables or disables the
 * controls from that copy. resized() hands height down from row to row, and the last row shares
 * its line with the sample tuning group.
 */
#include "PadPanel.h"

#include "engine/model/PadParamRules.h"
#include "processor/TSRProcessor.h"

#include <array>

namespace tsr::ui
{
namespace
{
std::vector<ParamGroups::Group> firstRow()
{
    return {{"PITCH / TIME", {2, 3, 19, 20, 21, 22, 23, 24}}, {"TRIGGER / VOICE", {10, 13, 14}}};
}

std::vector<ParamGroups::Group> secondRow()
{
    return {{"ENVELOPE", {4, 5, 6, 7, 8, 9}}, {"LEVEL / VELOCITY", {0, 1, 15, 16, 17, 18, 25}}};
}

std::vector<ParamGroups::Group> thirdRow()
{
    return {{"PLAYBACK", {11, 12}}, {"CHROMATIC KEYS", {26, 27, 28, 29, 30}}};
}

constexpr int lastVoiceParam = firstEffectParam - 1;
} // namespace

PadPanel::PadPanel (EditorServices& s)
    : services (s), row1 (s, firstRow()), row2 (s, secondRow()), row3 (s, thirdRow()), tuneGroup (s)
{
    // resized() gives this row at most its natural width, so its scale cannot pass 1; the width
    // left over goes to tuneGroup.
    row3.maxScale = 1.0f;
    for (auto* c : std::initializer_list<juce::Component*>{&row1, &row2, &row3, &tuneGroup})
        addAndMakeVisible (c);
    services.addRefreshable (this);
}

PadPanel::~PadPanel()
{
    services.removeRefreshable (this);
}

juce::Component* PadPanel::controlFor (int paramIndex) const
{
    for (auto* r : {&row1, &row2, &row3})
        if (auto* c = r->controlFor (paramIndex))
            return c;
    return nullptr;
}

void PadPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int W = std::max (w - 12, 0), H = std::max (h - 4, 0);
    // The 16 px are 2 at the top, 2 at the bottom and two gaps of 6. A height of 316 gives rows of
    // 100 px at y 2, 108 and 214.
    const int R = (h - 16) / 3;
    int y = 2, left = H;
    const int r1 = std::min (H, R);
    row1.setBounds (6, y, W, r1);
    y += r1;
    left -= r1;
    int gap = std::min (6, left);
    y += gap;
    left -= gap;
    const int r2 = std::min (left, R);
    row2.setBounds (6, y, W, r2);
    y += r2;
    left -= r2;
    gap = std::min (6, left);
    y += gap;
    left -= gap;
    const int w3 = std::min (W, row3.naturalWidth());
    row3.setBounds (6, y, w3, left);
    const int tuneGap = std::min (10, W - w3);
    tuneGroup.setBounds (6 + w3 + tuneGap, y, W - w3 - tuneGap, left);
}

void PadPanel::refresh()
{
    auto& processor = services.processor();
    const int pad = PadTable::clampRow (services.selectedPad());
    // isParamActive() takes the whole value array because one parameter's effect can depend on
    // others, so it is filled before any control is judged.
    std::array<float, numPadParams> values{};
    for (int i = 0; i < numPadParams; ++i)
        values[(size_t)i] = processor.padTable.param (pad, i);
    const bool keysByMidi = processor.midiMapping.playMode.load (std::memory_order_relaxed)
                            != (int)MidiMapping::PlayMode::pads;

    for (int i = 0; i <= lastVoiceParam; ++i)
        if (auto* control = controlFor (i))
        {
            const bool keyRange = i >= 27 && i <= 30;
            const bool enabled = isParamActive (i, values) || (keyRange && keysByMidi);
            if (control->isEnabled() != enabled)
                control->setEnabled (enabled);
        }
}

} // namespace tsr::ui
