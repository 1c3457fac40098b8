#pragma once

#include "engine/sample/SampleAsset.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tsr::ui
{

/** The waveform of one sample over a visible range of frames, with the overlays its owner sets:
    region and its S / E flags, loop and L flags, a highlight, grid lines, markers and a
    playhead. The waveform itself is a cached image, rendered again only when the size, the
    visible range, the asset or the screen theme change; overlays are drawn over it on every
    paint. Without an asset it shows a plate with two texts.

    It has no mouse handling and no timer: owners write the overlay members and repaint.
    Message thread only; the asset is immutable, so painting reads it without a lock. */
class WaveformView : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct Marker
    {
        int position = 0; // frame
        juce::uint32 colour = 0xffffffff;
        juce::String label;
        bool dashed = false; // a proposal
        bool selected = false;
    };

    /** The shortest span the view shows, in frames. */
    static constexpr int shortestSpan = 32;

    WaveformView();

    /** Shows another asset from its start to its end; nothing when it is the one shown. */
    void setSource (SampleAsset::Ptr newAsset);
    void showWholeFile();
    /** Shows [start, end) clamped to the asset: at least 32 frames, at most the length. */
    void setVisibleRange (double start, double end);
    /** Zooms by factor (below 1: in) keeping position at the same place on the screen. */
    void zoomAround (double position, double factor);

    double getVisibleStart() const noexcept { return viewStart; }
    double getVisibleEnd() const noexcept { return viewEnd; }

    /** The frame count that bounds the range: the asset's length, 1 without one. */
    int sourceLength() const noexcept;
    /** The x of a frame in the view. */
    float frameToX (double frame) const noexcept;
    /** The strip the playhead covers where it stands now (its glow is 6 wide); empty without one. */
    juce::Rectangle<int> playheadArea() const noexcept;

    /** What one column of the waveform shows of frames [a, b) of a channel: the extremes
        (starting from 0) and the RMS, from the overview level when there is one, else from
        the samples. */
    struct Column
    {
        float minimum = 0.0f;
        float maximum = 0.0f;
        float rms = 0.0f;
    };
    static Column columnLevels (const SampleAsset& sample, const SampleAsset::OverviewLevel* level,
                                int channel, double a, double b) noexcept;

    /** Marks the cached waveform for rendering again on the next paint. */
    void invalidateCache() noexcept { cacheValid = false; }
    /** How many times the waveform image was rendered. */
    int getRenderCount() const noexcept { return renderCount; }

    void resized() override;
    void paint (juce::Graphics& g) override;

    std::vector<Marker> markers;
    int regionStart = 0, regionEnd = 0;
    int loopStart = 0, loopEnd = 0;
    int highlightStart = 0, highlightEnd = 0;
    std::vector<double> gridLines;
    float playhead = -1.0f;
    bool compact = false;
    bool showFlags = false;
    juce::String emptyTitle{"DROP AUDIO HERE"};
    juce::String emptyHint{"WAV  AIFF  FLAC  MP3  OGG"};
    SampleAsset::Ptr asset;
    double viewStart = 0.0;
    double viewEnd = 1.0;

private:
    void paintEmpty (juce::Graphics& g);
    void paintOverlays (juce::Graphics& g);
    void renderWaveImage();

    juce::Image cacheImage;
    bool cacheValid = false;
    double cacheStart = -1.0;
    double cacheEnd = -1.0;
    bool cacheLcd = false;
    int renderCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformView)
};

} // namespace tsr::ui
