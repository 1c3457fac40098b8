/*
 * Builds one control per listed parameter and lays the groups out from left to right. groups,
 * controls and groupRects run in parallel: the same index means the same group in all three, and
 * controls[i][k] edits groups[i].params[k]. resized() fills groupRects, which paint() then uses
 * for the titled frames.
 */
#include "ParamGroups.h"

#include "ParamControl.h"
#include "ui/look/ScreenFaces.h"

#include <cmath>

namespace tsr::ui
{

ParamGroups::ParamGroups (EditorServices& s, std::vector<Group> g) : services (s), groups (std::move (g))
{
    controls.resize (groups.size());
    groupRects.resize (groups.size());
    for (size_t i = 0; i < groups.size(); ++i)
        for (const int index : groups[i].params)
        {
            auto control = makeParamControl (services, index, false);
            addAndMakeVisible (*control);
            controls[i].push_back (std::move (control));
        }
}

ParamGroups::~ParamGroups() = default;

int ParamGroups::naturalWidth() const noexcept
{
    int total = 0;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        if (i > 0)
            total += groupGap;
        total += 20;
        for (const int index : groups[i].params)
            total += paramControlNaturalWidth (index);
    }
    return total;
}

juce::Component* ParamGroups::controlFor (int paramIndex) const
{
    for (size_t i = 0; i < groups.size(); ++i)
        for (size_t k = 0; k < groups[i].params.size(); ++k)
            if (groups[i].params[k] == paramIndex)
                return controls[i][k].get();
    return nullptr;
}

void ParamGroups::resized()
{
    const int w = getWidth(), h = getHeight();
    const int natural = naturalWidth();
    // Treating a natural width below 2 as 1 avoids dividing by zero for a row without groups.
    // maxScale must not fall below 0.7, since jlimit needs ordered limits.
    const float s = juce::jlimit (0.7f, maxScale, (float)w / (float)(natural < 2 ? 1 : natural));

    const int titleStrip = std::min (h, 16);
    const int controlHeight = std::max (h - 21, 0);
    int x = 0;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        std::vector<int> widths;
        int sum = 0;
        for (const int index : groups[i].params)
        {
            widths.push_back ((int)std::floor ((float)paramControlNaturalWidth (index) * s));
            sum += widths.back();
        }
        const int free = std::max (w - x, 0);
        // The 20 px of padding are not scaled. Two groups of two knobs want 298 px; at 149 px the
        // scale stops at 0.7, a knob gets 43 px, the first group takes 106 and the second the
        // remaining 33.
        const int groupWidth = std::min (free, 20 + sum);
        groupRects[i] = {x, 0, groupWidth, h};

        int inside = std::max (groupWidth - 20, 0);
        int cx = x + 10;
        for (size_t k = 0; k < widths.size(); ++k)
        {
            const int slot = std::min (widths[k], inside);
            // Each control sits 1 px inside its slot on both sides. Once inside is used up, later
            // controls get width 0.
            controls[i][k]->setBounds (cx + 1, titleStrip, std::max (slot - 2, 0), controlHeight);
            cx += slot;
            inside -= slot;
        }
        x += groupWidth;
        x += std::min (groupGap, std::max (w - x, 0));
    }
}

void ParamGroups::paint (juce::Graphics& g)
{
    for (size_t i = 0; i < groups.size(); ++i)
        drawSectionTitle (g, groupRects[i].toFloat().reduced (0.5f), groups[i].title);
}

} // namespace tsr::ui
