#pragma once

#include "processor/TSRProcessor.h"
#include "support/FakeEnvironment.h"
#include "ui/editor/EditorServices.h"
#include "ui/editor/TSREditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tsr::test
{

/** Counts the repaints asked of a component as they are asked. A component tells its cached
    image of every repaint asked of it (or of its children) at once, on the asking thread, so
    the count needs no paint to happen and no time to pass. The component owns the counter
    and paints as it would without one. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    /** Puts a counter on the component, counting from nought (putting it there asks for a
        repaint of its own); the reference lives as long as the component. */
    static RepaintCounter& attach (juce::Component& c)
    {
        auto* counter = new RepaintCounter (c);
        c.setCachedComponentImage (counter);
        counter->areas.clear();
        return *counter;
    }

    /** The areas asked for, in the component's own coordinates, in order. */
    std::vector<juce::Rectangle<int>> areas;

    int count() const { return (int)areas.size(); }

    /** How many of the repaints asked for the whole component. */
    int wholeCount() const
    {
        return (int)std::count (areas.begin(), areas.end(), component.getLocalBounds());
    }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        areas.push_back (component.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

private:
    explicit RepaintCounter (juce::Component& c) : component (c) {}
    juce::Component& component;
};

/** The first component of type T among parent's descendants, depth first, or null. */
template <typename T>
T* findInside (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* deeper = findInside<T> (*child))
            return deeper;
    }
    return nullptr;
}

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
    /** The process's update manager, marked as having checked already, so that no editor's tick
        reaches for the network; the tests of updates bring a manager of their own. */
    std::shared_ptr<UpdateManager> updates = []
    {
        auto manager = UpdateManager::getInstance();
        manager->checkStarted = true;
        return manager;
    }();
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

/** The sample editor in TRIM, its region end nudged down three times: a burst of its own, which
    ends at its pause. */
inline void nudgeInSampleEditor (TSREditor& editor)
{
    editor.openSampleEditor (ui::SampleEditor::trim);
    for (int i = 0; i < 3; ++i)
        editor.getSampleEditor().nudgeRegionValue (1, -1, false);
}

} // namespace tsr::test
