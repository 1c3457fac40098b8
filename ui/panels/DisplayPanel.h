#pragma once

#include "engine/model/PadRecord.h"
#include "processor/ControlHold.h"
#include "ui/editor/EditorServices.h"
#include "ui/look/CachedLayer.h"
#include "ui/look/ScreenGlass.h"
#include "ui/panels/WaveformView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The main screen: the selected pad's code, name and play bank, an information line, the
    waveform of its sample with the region flags, loop and playhead, and a status line that
    shows the latest status message for 5 s and otherwise the control the DATA wheel edits.

    Dragging S or E trims the pad's region (snapped to zero crossings unless Alt is held),
    dragging the waveform drags the pad's sound, a plain click opens the sample editor. It
    follows the model on the editor's tick and repaints the waveform only when the pad, its
    sample or its region changed. Message thread only. */
class DisplayPanel : public juce::Component, public Refreshable
{
public:
    explicit DisplayPanel (EditorServices& services);
    ~DisplayPanel() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void refresh() override;

    /** A click on the waveform: the editor opens the selected pad in the sample editor. */
    std::function<void()> onWaveClick;
    /** Audio files hover over the display. */
    bool dropHighlight = false;

    WaveformView& getWaveform() noexcept { return waveform; }
    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }
    juce::Rectangle<int> getInfoArea() const noexcept { return infoArea; }
    juce::Rectangle<int> getWaveArea() const noexcept { return waveArea; }
    juce::Rectangle<int> getStatusArea() const noexcept { return statusArea; }
    /** The listener that handles presses and drags on the waveform. */
    juce::MouseListener& getWaveMouse() noexcept { return waveMouse; }
    /** The status text the status line shows at the clock's now; empty when the focus line shows. */
    juce::String shownStatus() const;

    /** The control the DATA wheel edits, as the status line names it. */
    FocusTarget focus;

    /** The screen's background, kept as a picture. */
    const CachedLayer& getBackground() const noexcept { return background; }

private:
    struct WaveMouse : juce::MouseListener
    {
        explicit WaveMouse (DisplayPanel& p) : panel (p) {}
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseMove (const juce::MouseEvent& e) override;
        DisplayPanel& panel;
    };

    void waveDrag (const juce::MouseEvent& e);
    /** Moves the grabbed flag of the held pad to the pointer. */
    void moveFlag (const juce::MouseEvent& e);
    /** The flag within 7 px of x: 0 start, 1 end, -1 none. */
    int flagNear (float x) const;
    void followLoopAndPlayhead();
    /** Repaints each text band whose text differs from what it showed last. */
    void followTexts();
    PadRecord selectedRecord (int pad) const;

    /** What the status line shows: a status message, the focused control, or the hint. */
    struct StatusLine
    {
        juce::String left, right;
        int colour = 4;
        float height = 13.5f;
        bool bold = false;
    };
    StatusLine statusLine() const;
    /** The information line's left and right texts. */
    std::pair<juce::String, juce::String> infoTexts (const PadRecord& record, int pad) const;
    /** Everything the header shows, as one text to compare. */
    juce::String headerKey (const PadRecord& record, int pad) const;

    void paintHeader (juce::Graphics& g, const PadRecord& record, int pad);
    void paintInfo (juce::Graphics& g, const PadRecord& record, int pad);
    void paintStatus (juce::Graphics& g);

    EditorServices& services;
    WaveformView waveform;
    WaveMouse waveMouse{*this};
    int dragEdge = -1;
    bool dragging = false;
    /** The selected pad, with the sample on screen when the pad plays it (else none): the
        frames under the pointer are the shown sample's. */
    HeldTarget shownTarget();
    // The hand on a flag: the pad and the sample on screen it was pressed on, whose region
    // alone the drag moves.
    ControlHold flagHold;
    int lastPad = -1;
    const SampleAsset* lastSample = nullptr;
    int lastRegionStart = -1;
    int lastRegionEnd = -1;
    juce::String statusText;
    std::uint8_t statusLevel = 0;
    int statusSerial = -1;
    double statusTime = 0.0;
    juce::Rectangle<int> headerArea, infoArea, waveArea, statusArea;
    GlassCache glass;
    CachedLayer background;
    // What each text band showed after the last refresh that looked.
    juce::String shownHeader, shownInfo, shownStatusLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayPanel)
};

/** Text on the screen: dot-matrix letters on the LCD, else the screen's face at the height,
    squeezed to one line down to 0.75. */
void drawScreenText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                     juce::Justification justification, float height, juce::Colour colour, bool bold);

} // namespace tsr::ui
