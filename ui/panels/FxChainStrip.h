#pragma once

#include "engine/model/PadTable.h"
#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace tsr::ui
{

/** The ten effect modules of the edited chain as tiles in signal order. A tile dragged to
    another gap moves the module there, its LED switches the module, a click selects it for
    editing and a right-click offers the move menu. */
class FxChainStrip : public juce::Component, public juce::SettableTooltipClient, public Refreshable
{
public:
    explicit FxChainStrip (EditorServices& services);
    ~FxChainStrip() override;

    void refresh() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void (int)> onSelect;
    int selectedModule = 0;

    /** The tile name of a module kind 0..9 ("FILTER" ... "REVERB"). */
    static juce::String tileName (int module);
    /** The on/off parameter of a module kind. */
    static int onOffParam (int module) noexcept;

    /** The gap 0..10 a tile grabbed grabOffset px from its left edge lands in when the pointer
        is at dragX on a strip w px wide. */
    static int dropGapFor (float dragX, float grabOffset, float w) noexcept;
    /** The position the module at from moves to when dropped in a gap; none for its own gap
        or the one right after it. */
    static std::optional<int> dropTarget (int from, int gap) noexcept;

    /** The move menu of the tile at position p. */
    static juce::PopupMenu buildMoveMenu (int position);
    /** Carries out a choice of the move menu on the row captured at the press. */
    static void handleMoveMenuResult (PadTable& pads, int result, int row, int position);

    const std::array<int, 10>& getOrder() const noexcept { return order; }
    bool isDragging() const noexcept { return dragging; }
    int getDropGap() const noexcept { return dropGap; }

private:
    juce::Rectangle<float> tileBounds (int position) const noexcept;
    int positionAt (float x) const noexcept;
    void paintTile (juce::Graphics& g, int module, int position, juce::Rectangle<float> r, bool lifted) const;

    EditorServices& services;
    std::array<int, 10> order{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::uint64_t lastWord = 0, lastMask = 0;
    int lastRow = -1;
    int dragFrom = -1, dropGap = -1;
    float dragX = 0.0f, grabOffset = 0.0f;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxChainStrip)
};

} // namespace tsr::ui
