// The header keys that switch global behaviour (MIDI OUT, KEYS, LCD; POLY and CLIP GUARD are
// host parameters bound by their attachments) and the hooks the editor hands the PROJECT page.

#include "TSREditor.h"

namespace tsr
{

void TSREditor::connectHeaderKeys()
{
    auto& engine = tsrProcessor.samplerEngine;
    midiOutKey.setLed (ledGreen, [&engine] { return engine.midiOut.load(); });
    midiOutKey.onClick = [this, &engine] { engine.midiOut.exchange (midiOutKey.getToggleState()); };

    keysKey.setLed (ledGreen, [this] { return (bool)tsrProcessor.getUiState().getProperty ("keyboard", true); });
    keysKey.onClick = [this]
    {
        auto& settings = tsrProcessor.getUiState();
        const bool on = keysKey.getToggleState();
        if ((bool)settings.getProperty ("keyboard", true) != on || !settings.hasProperty ("keyboard"))
            settings.setProperty ("keyboard", on, nullptr);
    };

    lcdKey.setLed (ledGreen, [this] { return screenTheme; });
    lcdKey.onClick = [this]
    {
        const bool lcd = lcdKey.getToggleState();
        applyTheme (lcd);
        auto& settings = tsrProcessor.getUiState();
        const juce::String theme = lcd ? "lcd" : "color";
        if (settings.getProperty ("theme").toString() != theme)
            settings.setProperty ("theme", theme, nullptr);
    };

    projectPanel->scaleInUse = [this] { return scale; };
}

} // namespace tsr
