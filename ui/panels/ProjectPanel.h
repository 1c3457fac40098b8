#pragma once

#include "ui/editor/EditorServices.h"
#include "ui/look/ChoiceStepper.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/HardwareButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tsr::ui
{

/** The PROJECT page: banks, the project's sample files, rendering one pad, the editor's display
    and input settings and the host macros, in five titled sections. The settings live in the
    processor's "UI" tree, so they are saved with the project; writing them is never an undo
    step. The panel reaches the model only through its services; the three hooks let the
    editor apply a display setting at once. Message thread only. */
class ProjectPanel : public juce::Component, public Refreshable
{
public:
    explicit ProjectPanel (EditorServices& services);
    ~ProjectPanel() override;

    std::function<void (bool lcd)> onThemeChange;
    std::function<void (float scale)> onScaleChange;
    std::function<void (int mode)> onPadLightChange;
    /** The scale the editor shows itself at; UI SIZE follows it. Empty: the stored "scale". */
    std::function<float()> scaleInUse;

    void refresh() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    // The choices of the steppers and the values they store.
    static constexpr std::array<float, 7> scaleFactors{0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.15f, 1.3f};
    static constexpr std::array<double, 5> exportRates{0.0, 44100.0, 48000.0, 88200.0, 96000.0};
    /** The stepper indices the stored "UI" values give (absent values read as their defaults). */
    static int rateIndexFor (const juce::var& exportRate);
    static int bitsIndexFor (const juce::var& exportBits);
    static int scaleIndexFor (float scale);
    static int padLightIndexFor (const juce::var& padLight);
    static int bitsForIndex (int index) { return index == 0 ? 16 : (index == 2 ? 32 : 24); }

    HardwareButton addBankKey{"ADD BANK", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton clearBankKey{"CLEAR BANK", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton collectKey{"COLLECT SAMPLES...", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton relinkKey{"RELINK MISSING...", HardwareButton::cream, HardwareButton::onCap};
    ChoiceStepper rateStepper{"RATE", {"SESSION", "44.1k", "48k", "88.2k", "96k"}};
    ChoiceStepper bitsStepper{"BITS", {"16", "24", "32F"}};
    ChoiceStepper fxStepper{"FX", {"WITH FX", "DRY"}};
    HardwareButton exportKey{"EXPORT PAD...", HardwareButton::orange, HardwareButton::onCap};
    HardwareButton resampleKey{"RESAMPLE", HardwareButton::orange, HardwareButton::onCap};
    ChoiceStepper screenStepper{"SCREEN", {"COLOR", "LCD"}};
    ChoiceStepper sizeStepper{"UI SIZE", {"60%", "70%", "80%", "90%", "100%", "115%", "130%"}};
    ChoiceStepper padLightStepper{"PAD LIGHT", {"BLUE", "ORANGE", "RAINBOW", "CUSTOM"}};
    HardwareButton colourKey{"COLOUR", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton keyboardKey{"COMPUTER KEYS", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton hitSelectsKey{"HIT SELECTS PAD", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton idleLightsKey{"IDLE LIGHTS", HardwareButton::cream, HardwareButton::onCap};
    juce::OwnedArray<HardwareButton> macroKeys;

    int getMissingCount() const noexcept { return missingCount; }

    /** The section rectangles, in title order. */
    enum Section
    {
        banks,
        sampleFiles,
        render,
        displayInput,
        hostMacros,
        numSections
    };
    juce::Rectangle<int> sectionArea (int section) const { return sections[(size_t)section]; }

private:
    void clearBank();
    void collectSamples();
    void relinkMissing();
    void exportPad();
    void resample();
    void pickColour();
    void setSetting (const juce::Identifier& name, const juce::var& value);
    void launchFolderChooser (const juce::String& title, const juce::File& start, int flags,
                              const juce::String& patterns, std::function<void (const juce::File&)> onChosen);
    void layoutSections();

    EditorServices& services;
    std::unique_ptr<EditorEnvironment::Ticker> fileChooser;
    std::array<juce::Rectangle<int>, numSections> sections{};
    int missingCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectPanel)
};

} // namespace tsr::ui
