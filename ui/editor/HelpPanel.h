#pragma once

#include "ui/editor/EditorServices.h"
#include "ui/look/HardwareButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tsr::ui
{

/** The HELP page: a quick reference of the instrument's gestures in four titled columns, and
    three keys that open the About overlay on one of its pages. Message thread only. */
class HelpPanel : public juce::Component
{
public:
    explicit HelpPanel (EditorServices& services);
    ~HelpPanel() override;

    /** Asks for About page 0, 1 or 2. */
    std::function<void (int page)> onOpenPage;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One column of the reference: its title and its entries, each "gesture|description". */
    struct Column
    {
        const char* title;
        std::array<const char*, 5> entries; // an unused entry is null
    };
    static const std::array<Column, 4> columns;

    /** The gesture and the description of an entry joined as printed: one space between them,
        none before a description that starts with ':' or ','. */
    static std::pair<juce::String, juce::String> splitEntry (const juce::String& entry);

    /** How many entries of column i the current size prints whole. */
    int entriesShown (int column) const;

    HardwareButton aboutKey{"ABOUT ovrix TESSARA", HardwareButton::grey, HardwareButton::onCap};
    HardwareButton legalKey{"LEGAL INFORMATION", HardwareButton::grey, HardwareButton::onCap};
    HardwareButton licencesKey{"THIRD-PARTY LICENCES", HardwareButton::grey, HardwareButton::onCap};

private:
    juce::Rectangle<float> columnArea (int column) const;
    /** Lays out (and, with g, draws) one column; returns how many entries fitted. */
    int layoutColumn (int column, juce::Graphics* g) const;

    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};

} // namespace tsr::ui
