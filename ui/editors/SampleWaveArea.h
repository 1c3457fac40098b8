#pragma once

#include "engine/sample/SampleAsset.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The sample editor's waveform place: the shown asset, its visible range with the clamping
    the editor relies on, the playhead and the two texts of the empty state, drawn as a mini
    waveform. It holds the place until the display's full waveform view (flags, markers,
    grid, cached image) is shared with the sample editor, and offers the same operations. */
class SampleWaveArea : public juce::Component
{
public:
    static constexpr double minimumSpan = 32.0;

    void setSource (SampleAsset::Ptr asset);
    const SampleAsset* getSource() const noexcept { return source.get(); }

    /** Span at least 32 samples and at most the file; the range kept inside the file. */
    void setVisibleRange (double start, double end);
    void showWholeFile();
    double getVisibleStart() const noexcept { return visibleStart; }
    double getVisibleEnd() const noexcept { return visibleEnd; }

    void setEmptyTexts (const juce::String& first, const juce::String& second);
    const juce::String& getEmptyText (int which) const noexcept
    {
        return which == 0 ? emptyFirst : emptySecond;
    }

    float playhead = -1.0f; // frames; negative: none

    void paint (juce::Graphics& g) override;

private:
    int length() const noexcept { return source != nullptr ? source->length : 0; }

    SampleAsset::Ptr source;
    double visibleStart = 0.0, visibleEnd = 1.0;
    juce::String emptyFirst, emptySecond;
};

} // namespace tsr::ui
