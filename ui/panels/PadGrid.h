#pragma once

#include "engine/sample/SampleAsset.h"
#include "ui/editor/EditorServices.h"
#include "ui/look/CachedLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace tsr::ui
{

/** A MIDI note as the pads name it: sharps, octave note / 12 (60 is C5); "-" for none. */
juce::String padNoteName (int note);

/** The 4 by 4 rubber pads of the shown bank. A click plays a pad (higher on the face is
    louder) and selects it, a long press opens its sample for trimming, a drag carries its
    sound or, in the sample-bank view, a pool sample elsewhere; internal drops of pads, pool
    samples and slices land here. Positions count from the bottom-left pad (0) row by row up
    to the top-right pad (15).

    The grid reaches the model only through its EditorServices and repaints only the cells
    whose light, press or content changed on its 33 ms refresh. Message thread only. */
class PadGrid : public juce::Component,
                public juce::SettableTooltipClient,
                public juce::DragAndDropTarget,
                public Refreshable
{
public:
    explicit PadGrid (EditorServices& services);
    ~PadGrid() override;

    /** A mouse hit on a pad also selects it; the editor copies its "selectOnHit" setting. */
    bool selectOnHit = true;

    /** Starts a drag out of the grid (a pad's sound, a pool sample) with its description and
        the card under the pointer: in the drag-and-drop container above the grid (startDragFrom).
        Tests put their own in to see what starts. */
    std::function<void (const juce::String& description, const juce::ScaledImage& card)> startDrag;

    /** The pad index under the point (active bank x 16 + position), or -1 beside every pad. */
    int padAt (juce::Point<int> point) const;
    /** The rubber face of position 0..15. */
    juce::Rectangle<int> padFaceBounds (int position) const;
    /** The rectangle in which a press on position 0..15 counts. */
    juce::Rectangle<int> hitBounds (int position) const;
    /** What repaints when a cell's light changes. */
    juce::Rectangle<int> lightArea (int position) const;

    void setKeyLit (int position, bool lit);
    void setIdleShow (bool on);
    bool isIdleShowOn() const noexcept { return idleShow; }

    /** The pad a drag over the grid would land on (-1 none); the editor's file drag sets it too. */
    int getDropHoverPad() const noexcept { return dropHoverPad; }
    void setDropHoverPad (int pad);

    /** The colour and level the idle show gives position p, t seconds after it began. */
    static std::pair<juce::Colour, float> idleLight (int position, double seconds);

    /** The parts of a pad's face kept as pictures, drawn under and over its light: the well,
        the rubber with its shadow and texture, and the rim with what is printed on the face;
        and the whole pad in one picture for when it is not lit. */
    struct PadLayers
    {
        CachedLayer well, rubber, rim, dark;
    };
    const PadLayers& getLayers (int position) const { return layers[(size_t)position]; }

    /** The bins of a mini waveform for a sample of this length drawn in columns pixels: the
        coarsest overview level no wider than a column, else the finest there is; null only
        for a sample without an overview. */
    static const SampleAsset::OverviewLevel* miniWaveformLevel (const SampleAsset& asset, int columns);

    // Refreshable, Component, DragAndDropTarget
    void refresh() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    struct PadLightState
    {
        int lastHitCount = 0;
        double hitTime = 0.0;
        float hitVelocity = 0.0f;
        float level = 0.0f;
    };

    struct Cell
    {
        int x0 = 0, y0 = 0, cw = 0, ch = 0, lh = 0;
    };
    Cell cell (int position) const;
    juce::Rectangle<int> pressedArea (int position) const;
    int activeBank() const;
    void updateTooltip (int hovered);
    /** The pad body in its layers, light and all; paintFace adds what the face shows over the
        rim (kept with the rim's picture, so faceKey must name everything it draws). */
    void paintPadBody (juce::Graphics& g, int position, juce::Rectangle<float> face, float level, juce::Colour light,
                       bool pressed, std::uint64_t faceKey, const std::function<void (juce::Graphics&)>& paintFace);
    /** The level of a pad's own light: its hit flash, its meter glow, and a press. */
    float ownLevel (int position, int pad, double now) const;
    /** Repaints the cells whose look the idle show changed since the last refresh. */
    void followIdleShow (double now);
    /** What a pad's face shows apart from its light's level: read from the model on each paint,
        and on every eighth tick to find the faces that changed without a tick seeing it. */
    struct PadFace
    {
        int pad = 0;
        juce::Colour light;
        bool selected = false, broken = false;
        juce::String badge, keyLabel;
        bool keyFace = false;
        juce::StringArray flags;
        bool hasSample = false, playing = false;
        juce::String name = "-";
        juce::Colour nameColour;
        /** Names everything the rim's picture shows. */
        std::uint64_t faceKey = 0;

        /** Names everything the face shows over its light area. */
        std::uint64_t look() const noexcept;
    };
    PadFace describePad (int position) const;
    void paintPad (juce::Graphics& g, int position);
    void paintSampleSlot (juce::Graphics& g, int position);
    void paintDropOverlay (juce::Graphics& g, juce::Rectangle<float> face, const juce::String& first,
                           bool replace) const;
    double now() const;

    std::array<bool, 16> keyLit{};
    std::array<int, 16> keyHitSeen{};
    EditorServices& services;
    std::array<PadLightState, 416> padLight{};
    juce::Rectangle<int> area;
    int pressedCell = -1;
    int pressedPad = -1;
    double pressTime = 0.0;
    bool longPressFired = false, padDragStarted = false, slotPressPending = false, slotDragStarted = false;
    int hoverCell = -1;
    int dropHoverPad = -1;
    int dragSlice = -1, dragPad = -1;
    int lastActiveBank = -1, lastSelectedPad = -1;
    bool lastSampleBankMode = false;
    int lastBankChangeCount = 0, lastSampleBank = -1, lastSampleSlot = -2;
    bool idleShow = false;
    double idleStart = 0.0;
    /** What the idle show last gave each cell: its colour and level (0 when dark). */
    std::array<std::pair<juce::uint32, float>, 16> shownIdle{};
    std::array<PadLayers, 16> layers;
    /** The look of each cell when it was last painted. */
    std::array<std::uint64_t, 16> paintedLook{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGrid)
};

} // namespace tsr::ui
