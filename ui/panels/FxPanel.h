#pragma once

#include "FxChainStrip.h"
#include "ui/editor/EditorServices.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/HardwareButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tsr::ui
{

/** The FX page: the chain strip and, below it, the module chosen on it: its name, on/off
    switch, description and keys, and its parameter controls (a gain-reduction meter for COMP,
    the effective circuit values for COLOR's advanced view). The controls edit the row that
    EditorServices::fxChain names. */
class FxPanel : public juce::Component, public Refreshable
{
public:
    explicit FxPanel (EditorServices& services);
    ~FxPanel() override;

    /** Builds the controls of a module kind 0..9. Asked for while the editor's refresh walk
        runs, the rebuild waits for a one-shot call after the walk: the controls it would
        destroy may be the very ones the walk is visiting. */
    void showModule (int module);

    void refresh() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Every parameter of the current module but its on/off switch back to the default. */
    void resetModule();

    FxChainStrip& getStrip() noexcept { return strip; }
    int getCurrentModule() const noexcept { return currentModule; }
    const std::vector<std::unique_ptr<juce::Component>>& getControls() const noexcept { return controls; }
    juce::Component* getOnOffSwitch() const noexcept { return onOff.get(); }
    HardwareButton& getAdvancedKey() noexcept { return advancedKey; }
    HardwareButton& getResetKey() noexcept { return resetKey; }
    juce::Rectangle<int> getMeterBounds() const noexcept { return meterArea; }
    float getShownGainReduction() const noexcept { return shownGainReduction; }

    /** The parameter area's title: tile name, "  -  ", chain name, and "  (EVERY PAD OF IT)"
        for a sample slot's chain. */
    juce::String parameterAreaTitle();
    /** The EFFECTIVE line of COLOR's advanced view for a row's values. */
    static juce::String effectiveLine (const float* values);
    /** The description of a module kind. */
    static juce::String moduleDescription (int module);

private:
    void rebuild (int module);
    void layoutControls();

    EditorServices& services;
    FxChainStrip strip;
    int currentModule = 0;
    std::vector<std::unique_ptr<juce::Component>> controls;
    std::unique_ptr<juce::Component> onOff;
    HardwareButton advancedKey{"ADVANCED", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton resetKey{"RESET MODULE", HardwareButton::cream, HardwareButton::onCap};
    bool advanced = false;
    juce::Rectangle<int> infoArea, paramArea, meterArea;
    float shownGainReduction = 0.0f;
    std::unique_ptr<EditorEnvironment::Ticker> pendingRebuild;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPanel)
};

} // namespace tsr::ui
