#pragma once

#include "SeqPanel.h"
#include "ui/editor/EditorServices.h"
#include "ui/editor/Refreshable.h"
#include "ui/look/HardwareButton.h"
#include "ui/look/PanelCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The large sequencer screen over the main screen area: a header of six keys and the title,
    and below it the very sequencer panel of the SEQ page in its large layout. The editor shell
    moves the panel in and out (setHostedPanel); the layer only lays out and paints its header,
    forwards its keys and places the panel it is given. */
class SeqEditorLayer : public juce::Component, public Refreshable
{
public:
    explicit SeqEditorLayer (EditorServices& services);
    ~SeqEditorLayer() override;

    /** MAIN SCREEN (and the shell's Esc). */
    std::function<void()> onClose;

    /** The panel the shell moved in, or none; the layer does not own it. The layer lays itself
        out at once, so the panel takes the content area under the header. */
    void setHostedPanel (SeqPanel* panel);
    SeqPanel* getHostedPanel() const noexcept { return hosted; }

    /** A key while the layer is shown: the hosted note grid's keys; true when it used it. */
    bool handleKey (const juce::KeyPress& key);

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** UNDO and REDO lit as an undo or a redo would act now (EditHistory::offer), as the
        sample editor's keys are; the layer looks at every tenth refresh and after its keys. */
    void updateUndoKeys();

    void refresh() override;
    void visibilityChanged() override;

    HardwareButton& getMainScreenKey() noexcept { return mainScreenKey; }
    HardwareButton& getUndoKey() noexcept { return undoKey; }
    HardwareButton& getRedoKey() noexcept { return redoKey; }
    HardwareButton& getZoomOutKey() noexcept { return zoomOutKey; }
    HardwareButton& getZoomInKey() noexcept { return zoomInKey; }
    HardwareButton& getFitKey() noexcept { return fitKey; }
    juce::Rectangle<int> getHeader() const noexcept { return header; }
    juce::Rectangle<int> getContent() const noexcept { return content; }

private:
    EditorServices& services;
    PanelCache background;
    SeqPanel* hosted = nullptr;
    HardwareButton mainScreenKey{"MAIN SCREEN", HardwareButton::orange, HardwareButton::onCap};
    HardwareButton undoKey{"UNDO", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton redoKey{"REDO", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton zoomOutKey{"ZOOM -", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton zoomInKey{"ZOOM +", HardwareButton::cream, HardwareButton::onCap};
    HardwareButton fitKey{"FIT", HardwareButton::cream, HardwareButton::onCap};
    juce::Rectangle<int> header;
    juce::Rectangle<int> content;
    int refreshes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqEditorLayer)
};

} // namespace tsr::ui
