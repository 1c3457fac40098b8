// The editor on a live processor: what it builds and registers, the settings it reads when it
// opens, the tick that refreshes what shows, and a close that leaves nothing behind.
#include "EditorTestSupport.h"
#include "OnScreen.h"
#include "support/MessagePump.h"
#include "ui/look/LookSettings.h"
#include "ui/panels/FxChainStrip.h"
#include "ui/panels/SampleTuneGroup.h"
#include "ui/look/PadParamKnob.h"
#include "ui/look/PadParamSwitch.h"

#include <array>

namespace
{
using tsr::test::EditorFixture;

using EditorLifecycleTest = EditorFixture;

template <typename T>
bool isA (tsr::ui::Refreshable* r)
{
    return dynamic_cast<T*> (r) != nullptr;
}

/** A part of a page that registers itself (the sequencer's grid and knobs), not a page. */
bool isInsideSeqPanel (tsr::ui::Refreshable* r)
{
    auto* c = dynamic_cast<juce::Component*> (r);
    return c != nullptr && ! isA<tsr::ui::SeqPanel> (r) && c->findParentComponentOfClass<tsr::ui::SeqPanel>() != nullptr;
}

TEST_F (EditorLifecycleTest, PanelsRegisterInConstructionOrder)
{
    auto& editor = open();
    // The pages' own controls and groups register as they are built, before their page, and the
    // sample editor's four pad-parameter controls before it; the order of the members and pages
    // is what counts here.
    std::vector<tsr::ui::Refreshable*> list;
    for (int i = 0; i < editor.getRefreshables().size(); ++i)
        if (auto* r = editor.getRefreshables()[i];
            !isA<tsr::ui::PadParamKnob> (r) && !isA<tsr::ui::PadParamSwitch> (r) && !isA<tsr::ui::SampleTuneGroup> (r)
            && !isA<tsr::ui::FxChainStrip> (r) && !isInsideSeqPanel (r))
            list.push_back (r);
    ASSERT_EQ (list.size(), 11u);
    // Members first, as they are declared; then the pages the constructor builds.
    EXPECT_TRUE (isA<tsr::ui::DisplayPanel> (list[0]));
    EXPECT_TRUE (isA<tsr::ui::JobStrip> (list[1]));
    EXPECT_TRUE (isA<tsr::ui::HostParamKnob> (list[2]));
    EXPECT_TRUE (isA<tsr::ui::PadGrid> (list[3]));
    EXPECT_TRUE (isA<tsr::ui::SampleEditor> (list[4]));
    EXPECT_TRUE (isA<tsr::ui::SeqEditorLayer> (list[5]));
    EXPECT_TRUE (isA<tsr::ui::PadPanel> (list[6]));
    EXPECT_TRUE (isA<tsr::ui::FxPanel> (list[7]));
    EXPECT_TRUE (isA<tsr::ui::SeqPanel> (list[8]));
    EXPECT_TRUE (isA<tsr::ui::MidiPanel> (list[9]));
    EXPECT_TRUE (isA<tsr::ui::ProjectPanel> (list[10]));
}

TEST_F (EditorLifecycleTest, LaterControlsLieAboveEarlierOnesAndGrainAboveAll)
{
    auto& editor = open();
    auto& chassis = editor.getChassis();
    const int n = chassis.getNumChildComponents();
    EXPECT_EQ (chassis.getChildComponent (n - 3), &editor.getAboutOverlay());
    EXPECT_EQ (chassis.getChildComponent (n - 2), &editor.getUpdateOverlay());
    EXPECT_GT (chassis.getIndexOfChildComponent (&editor.getSampleEditor()),
               chassis.getIndexOfChildComponent (editor.getPage (0)));
    EXPECT_GT (editor.getIndexOfChildComponent (&editor.getGrainOverlay()),
               editor.getIndexOfChildComponent (&chassis));
    EXPECT_FLOAT_EQ (editor.getGrainOverlay().getOpacity(), 0.5f);
    EXPECT_FALSE (editor.getSampleEditor().isVisible());
    EXPECT_FALSE (editor.getAboutOverlay().isVisible());
    EXPECT_FALSE (editor.getUpdateOverlay().isVisible());
    EXPECT_EQ (chassis.getBounds(), juce::Rectangle<int> (0, 0, 1400, 900));
}

TEST_F (EditorLifecycleTest, ShowsTheStoredPageWithoutWritingItAgain)
{
    settings().setProperty ("panel", 3, nullptr);
    int writes = 0;
    struct Counter : juce::ValueTree::Listener
    {
        explicit Counter (int& n) : count (n) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
        {
            if (id.toString() == "panel")
                ++count;
        }
        int& count;
    } counter (writes);
    settings().addListener (&counter);
    auto& editor = open();
    settings().removeListener (&counter);

    EXPECT_EQ (editor.getCurrentPage(), 3);
    EXPECT_EQ (writes, 0);
    for (int page = 0; page < 6; ++page)
        EXPECT_EQ (editor.getPage (page)->isVisible(), page == 3) << page;

    editor.showPage (9);
    EXPECT_EQ (editor.getCurrentPage(), 5);
    EXPECT_EQ ((int)settings()["panel"], 5);
}

TEST_F (EditorLifecycleTest, ThemeKeyboardAndPadLightsComeFromTheSettings)
{
    struct Case
    {
        const char* theme;
        bool keyboard;
        int padLight;
        const char* padColour;
        bool lcd;
        juce::uint32 colour;
    };
    constexpr std::array<Case, 3> cases{{{"lcd", false, 3, "ff123456", true, 0xff123456u},
                                         {"color", true, 2, "00abcdef", false, 0xffabcdefu},
                                         {"LCD?", true, 0, nullptr, false, 0xffabcdefu}}};
    for (const auto& c : cases)
    {
        settings().setProperty ("theme", c.theme, nullptr);
        settings().setProperty ("keyboard", c.keyboard, nullptr);
        settings().setProperty ("padLight", c.padLight, nullptr);
        if (c.padColour != nullptr)
            settings().setProperty ("padColour", c.padColour, nullptr);
        else
            settings().removeProperty ("padColour", nullptr);
        auto& e = open();
        EXPECT_EQ (tsr::ui::screenThemeIsLcd, c.lcd) << c.theme;
        EXPECT_EQ (e.isScreenThemeLcd(), c.lcd) << c.theme;
        EXPECT_EQ (e.getLcdKey().getToggleState(), c.lcd) << c.theme;
        EXPECT_EQ (e.getKeysKey().getToggleState(), c.keyboard) << c.theme;
        EXPECT_EQ (tsr::ui::padLightMode(), c.padLight) << c.theme;
        EXPECT_EQ (tsr::ui::customPadColour.getARGB(), c.colour) << c.theme;
        e.getProjectPanel().onThemeChange (!c.lcd);
        EXPECT_EQ (tsr::ui::screenThemeIsLcd, !c.lcd);
        EXPECT_EQ (e.getLcdKey().getToggleState(), !c.lcd);
        editor.reset();
    }
    tsr::ui::screenThemeIsLcd = false;
    tsr::ui::setPadLightMode (0);
}

/** A panel of a later page: registers like every panel and counts the timer's refreshes. */
struct CountingPanel : juce::Component, tsr::ui::Refreshable
{
    explicit CountingPanel (tsr::ui::EditorServices& s) : services (s) { services.addRefreshable (this); }
    ~CountingPanel() override { services.removeRefreshable (this); }
    void refresh() override { ++refreshes; }
    tsr::ui::EditorServices& services;
    int refreshes = 0;
};

TEST_F (EditorLifecycleTest, TimerRefreshesShowingPanelsOnly)
{
    TSR_SKIP_WITHOUT_WINDOWS();
    auto& editor = open();
    CountingPanel shown (editor), hidden (editor);
    editor.getChassis().addAndMakeVisible (shown);
    editor.getChassis().addChildComponent (hidden);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    // The editor ticks only when the fake machine says so: no real timer runs, and each tick
    // is one refresh however long the machine takes over the first paint.
    EXPECT_EQ (shown.refreshes, 0);
    machine.tick (3);
    EXPECT_EQ (shown.refreshes, 3);
    EXPECT_EQ (hidden.refreshes, 0);
    editor.removeFromDesktop();
}

TEST_F (EditorLifecycleTest, TimerRepaintsShowingPanelsWhileALearnWaits)
{
    TSR_SKIP_WITHOUT_WINDOWS();
    auto& e = open();
    CountingPanel panel (e);
    e.getChassis().addAndMakeVisible (panel);
    panel.setBounds (10, 10, 50, 50);
    e.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    e.setVisible (true);
    // Repaints are counted as they are asked for, so the window's own paints, which come
    // whenever the machine gets round to them, never enter the count.
    const auto& asked = tsr::test::RepaintCounter::attach (panel);
    machine.tick (3);
    EXPECT_EQ (asked.count(), 0) << "repainted with no learn waiting";

    processor->midiMapping.startPadNoteLearn (2);
    const int learning = asked.count();
    machine.tick (3);
    EXPECT_EQ (asked.count(), learning + 3);
    EXPECT_EQ (asked.wholeCount(), asked.count());

    processor->midiMapping.cancelLearn();
    const int cancelled = asked.count();
    machine.tick (3);
    EXPECT_EQ (asked.count(), cancelled) << "repainted after the learn ended";
    e.removeFromDesktop();
}

TEST_F (EditorLifecycleTest, OpensAndClosesTwentyTimesOnOneProcessor)
{
    for (int i = 0; i < 20; ++i)
    {
        auto& e = open();
        if (tsr::test::windowsCanBeShown())
        {
            e.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            e.setVisible (true);
        }
        machine.tick();
        EXPECT_TRUE (tsr::test::runPostedMessages());
        editor.reset();
    }
    // Nothing of the closed editors listens or ticks any more: moving the keys' parameters
    // and the settings reaches no dead object, and every ticker has stopped.
    EXPECT_EQ (machine.runningTickers(), 0);
    for (const char* id : {"global_poly", "clip_guard", "master_volume"})
        processor->getParamState().getParameter (id)->setValueNotifyingHost (0.0f);
    settings().setProperty ("theme", "lcd", nullptr);
    EXPECT_TRUE (tsr::test::runPostedMessages());
    EXPECT_FALSE (settings().hasProperty ("scale"));
}

TEST_F (EditorLifecycleTest, ClosingCancelsAPendingMidiLearn)
{
    open();
    processor->midiMapping.startPadNoteLearn (3);
    ASSERT_TRUE (processor->midiMapping.isLearning());
    editor.reset();
    EXPECT_FALSE (processor->midiMapping.isLearning());
}

TEST_F (EditorLifecycleTest, TheProcessorMakesThisEditor)
{
    std::unique_ptr<juce::AudioProcessorEditor> made (processor->createEditor());
    EXPECT_NE (dynamic_cast<tsr::TSREditor*> (made.get()), nullptr);
    EXPECT_TRUE (processor->hasEditor());
}

} // namespace
