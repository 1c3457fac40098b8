#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tsr::ui
{

/** A row of titled groups of pad-parameter controls. The controls keep their natural widths
    times one scale: the row's width over its natural width, never below 0.7 (a narrow row cuts
    its later groups whole) and never above maxScale. */
class ParamGroups : public juce::Component
{
public:
    struct Group
    {
        juce::String title;
        std::vector<int> params; // pad-parameter indices in display order
    };

    ParamGroups (EditorServices& services, std::vector<Group> groups);
    ~ParamGroups() override;

    /** The row's width at scale 1. */
    int naturalWidth() const noexcept;

    int numGroups() const noexcept { return (int)groups.size(); }
    juce::Rectangle<int> groupBounds (int group) const { return groupRects[(size_t)group]; }
    const std::vector<std::unique_ptr<juce::Component>>& controlsOf (int group) const
    {
        return controls[(size_t)group];
    }
    /** The control of a parameter, or nullptr when the row has none. */
    juce::Component* controlFor (int paramIndex) const;

    void resized() override;
    void paint (juce::Graphics& g) override;

    float maxScale = 1.25f;

private:
    static constexpr int groupGap = 10;

    EditorServices& services;
    const std::vector<Group> groups;
    std::vector<std::vector<std::unique_ptr<juce::Component>>> controls;
    std::vector<juce::Rectangle<int>> groupRects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamGroups)
};

} // namespace tsr::ui
