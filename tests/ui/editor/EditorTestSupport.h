#pragma once

#include "processor/TSRProcessor.h"
#include "ui/editor/EditorEnvironment.h"
#include "ui/editor/EditorServices.h"
#include "ui/editor/TSREditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tsr::test
{

/** A machine whose clocks stand still until the test moves them and whose main display is
    whatever the test says (none at all, too). */
struct FakeEnvironment : ui::EditorEnvironment
{
    double highResolution = 5000.0;
    juce::uint32 system = 100000;
    std::optional<juce::Rectangle<int>> display = juce::Rectangle<int> (0, 0, 1920, 1080);

    double highResolutionMillis() const override { return highResolution; }
    juce::uint32 systemMillis() const override { return system; }
    std::optional<juce::Rectangle<int>> mainDisplayArea() const override { return display; }
};

/** A live processor, a fake machine installed for the test's length, and an editor opened on
    demand (so a test can prepare the processor's "UI" settings first). */
class EditorFixture : public ::testing::Test
{
protected:
    TSREditor& open()
    {
        editor = std::make_unique<TSREditor> (*processor);
        return *editor;
    }

    juce::ValueTree& settings() { return processor->getUiState(); }

    FakeEnvironment machine;
    ui::EditorEnvironment::ScopedEnvironment installed{machine};
    std::unique_ptr<TSRProcessor> processor = std::make_unique<TSRProcessor>();
    std::unique_ptr<TSREditor> editor;
};

/** EditorServices with only its pure operations: what a panel sees of a reduced editor. The
    calls it receives are written down in order. */
class RecordingServices : public ui::EditorServices
{
public:
    explicit RecordingServices (TSRProcessor& p) : owner (p) {}

    TSRProcessor& processor() override { return owner; }
    int selectedPad() override { return selected; }
    void selectPad (int pad) override { calls.add ("selectPad " + juce::String (pad)); }
    void setFocus (const ui::FocusTarget& target) override { calls.add ("setFocus " + target.label); }
    void showPadParamMenu (int paramIndex, juce::Component&) override
    {
        calls.add ("showPadParamMenu " + juce::String (paramIndex));
    }
    void showHostParamMenu (const juce::String& id, juce::Component&) override
    {
        calls.add ("showHostParamMenu " + id);
    }
    void addRefreshable (ui::Refreshable* r) override { registered.addIfNotAlreadyThere (r); }
    void removeRefreshable (ui::Refreshable* r) override { registered.removeFirstMatchingValue (r); }
    bool isMidiLearnTarget (int) override { return false; }
    void ask (const juce::String& title, const juce::String&, const juce::StringArray&,
              std::function<void (int)>) override
    {
        calls.add ("ask " + title);
    }
    void showPadMenu (int pad, juce::Component&) override { calls.add ("showPadMenu " + juce::String (pad)); }

    int selected = 0;
    juce::StringArray calls;
    juce::Array<ui::Refreshable*> registered;

private:
    TSRProcessor& owner;
};

} // namespace tsr::test
