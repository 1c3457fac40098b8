// Choosing a slice: what assigning slices to pads, dragging a slice and the strip's clicks
// need of the slice set.
#include "SampleEditor.h"

#include "processor/TSRProcessor.h"

namespace tsr::ui
{

void SampleEditor::selectSlice (int index, bool play)
{
    const auto slices = currentSlices();
    if (index < 0 || index >= (int)slices.size())
        return;
    selectedSlice = index;
    if (play)
        services.processor().padEdits.auditionSample (shownAsset, slices[(size_t)index].first,
                                                      slices[(size_t)index].second);
    sliceStrip.scrollToShow (index);
    updateWaveMarkers();
}

} // namespace tsr::ui
