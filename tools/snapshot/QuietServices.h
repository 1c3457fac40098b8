#pragma once

#include "processor/TSRProcessor.h"
#include "ui/editor/EditorServices.h"

namespace tsr::snapshot
{

/** What a widget or page drawn alone sees of an editor: the processor and a selected pad, and
    nothing shown, asked or learnt. */
struct QuietServices : ui::EditorServices
{
    explicit QuietServices (TSRProcessor& p) : owner (p) {}
    TSRProcessor& processor() override { return owner; }
    int selectedPad() override { return selected; }
    void selectPad (int pad) override { selected = pad; }
    void setFocus (const ui::FocusTarget&) override {}
    void showPadParamMenu (int, juce::Component&) override {}
    void showHostParamMenu (const juce::String&, juce::Component&) override {}
    void addRefreshable (ui::Refreshable*) override {}
    void removeRefreshable (ui::Refreshable*) override {}
    bool isMidiLearnTarget (int) override { return false; }
    void ask (const juce::String&, const juce::String&, const juce::StringArray&, std::function<void (int)>) override
    {
    }
    void showPadMenu (int, juce::Component&) override {}

    TSRProcessor& owner;
    int selected = 0;
};
} // namespace tsr::snapshot
