// One refresh of the pad grid on a quiet tick (nothing hit, no meter moving, every eighth tick
// sweeping the 16 cells), as the editor's 33 ms timer runs it. Goal: well under 0.1 ms.
#include "processor/TSRProcessor.h"
#include "ui/panels/PadGrid.h"

#include <benchmark/benchmark.h>

namespace
{
struct QuietServices : tsr::ui::EditorServices
{
    explicit QuietServices (tsr::TSRProcessor& p) : owner (p) {}
    tsr::TSRProcessor& processor() override { return owner; }
    int selectedPad() override { return 0; }
    void selectPad (int) override {}
    void setFocus (const tsr::ui::FocusTarget&) override {}
    void showPadParamMenu (int, juce::Component&) override {}
    void showHostParamMenu (const juce::String&, juce::Component&) override {}
    void addRefreshable (tsr::ui::Refreshable*) override {}
    void removeRefreshable (tsr::ui::Refreshable*) override {}
    bool isMidiLearnTarget (int) override { return false; }
    void ask (const juce::String&, const juce::String&, const juce::StringArray&,
              std::function<void (int)>) override
    {
    }
    void showPadMenu (int, juce::Component&) override {}
    tsr::TSRProcessor& owner;
};

void BM_PadGridQuietRefresh (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto processor = std::make_unique<tsr::TSRProcessor>();
    QuietServices services (*processor);
    juce::Component parent;
    tsr::ui::PadGrid grid (services);
    parent.setBounds (0, 0, 484, 484);
    parent.addAndMakeVisible (grid);
    grid.setBounds (parent.getLocalBounds());
    grid.refresh();
    for (auto _ : state)
        grid.refresh();
}
} // namespace

BENCHMARK (BM_PadGridQuietRefresh)->Unit (benchmark::kMicrosecond);
