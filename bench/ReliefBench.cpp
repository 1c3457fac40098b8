// The relief of a whole 1400 x 900 chassis, painted from an empty cache at pixel scale 2: the
// first paint of the editor and every paint after a resize or a scale change. Goal: under
// 150 ms in a Release build.
#include "ui/look/GrainOverlay.h"
#include "ui/look/PanelCache.h"
#include "ui/look/ScreenGlass.h"

#include <benchmark/benchmark.h>

namespace
{
using tsr::ui::MouldFeature;

std::vector<MouldFeature> chassis()
{
    std::vector<MouldFeature> features = {{{0, 58, 1400, 1}, MouldFeature::engravedGroove, 0},
                                          {{20, 560, 860, 320}, MouldFeature::screenWindow, 10},
                                          {{900, 300, 480, 580}, MouldFeature::raisedCard, 14}};
    const float screws[][3] = {{11, 11, 5.5f},   {1389, 11, 5.5f},  {11, 889, 5.5f},  {1389, 889, 5.5f},
                               {909, 309, 4.5f}, {1371, 309, 4.5f}, {909, 872, 4.5f}, {1371, 872, 4.5f},
                               {29, 569, 4},     {871, 569, 4}};
    for (const auto& s : screws)
        features.push_back ({juce::Rectangle<float> (2 * s[2], 2 * s[2]).withCentre ({s[0], s[1]}),
                             MouldFeature::screwHead, 0});
    return features;
}

void BM_FullReliefAtScale2 (benchmark::State& state)
{
    const auto features = chassis();
    juce::Image target (juce::Image::RGB, 2800, 1800, false);
    for (auto _ : state)
    {
        tsr::ui::PanelCache cache;
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        cache.draw (g, {0, 0, 1400, 900}, features, false);
        benchmark::DoNotOptimize (cache.image().getWidth());
    }
}
// The CPU column counts every thread of the process: the passes run in a few bands at once.
BENCHMARK (BM_FullReliefAtScale2)
    ->Unit (benchmark::kMillisecond)
    ->MinTime (2.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// What every later paint of the chassis costs: the cached image drawn again.
void BM_CachedReliefAtScale2 (benchmark::State& state)
{
    const auto features = chassis();
    juce::Image target (juce::Image::RGB, 2800, 1800, false);
    tsr::ui::PanelCache cache;
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        cache.draw (g, {0, 0, 1400, 900}, features, false);
    }
    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        cache.draw (g, {0, 0, 1400, 900}, features, false);
    }
}
BENCHMARK (BM_CachedReliefAtScale2)->Unit (benchmark::kMillisecond);

void BM_GrainAndGlassAtScale2 (benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (tsr::ui::GrainOverlay::makeGrain (2800, 1800).getWidth());
        tsr::ui::GlassCache glass;
        juce::Image target (juce::Image::ARGB, 1720, 900, true);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        tsr::ui::drawScreenGlass (g, {0.0f, 0.0f, 860.0f, 450.0f}, glass);
    }
}
BENCHMARK (BM_GrainAndGlassAtScale2)->Unit (benchmark::kMillisecond);

} // namespace
