// The sample editor inside the real editor on a live processor, on the screen: each way in
// (the TRIM and CHOP soft keys, the chassis' TRIM key, a long press on a pad, a pool slot and
// the processor's request to open one) opens content and shows it; MAIN SCREEN and Esc close it.
#include "OnScreen.h"
#include "SampleEditorSupport.h"

namespace
{
using tsr::ui::SampleEditor;

class SampleEditorWaysIn : public tsr::test::EditorFixture
{
protected:
    void SetUp() override
    {
        TSR_SKIP_WITHOUT_WINDOWS();
        processor->padEdits.setPadSample (0, tsr::test::clickTrack (2.0), 0, 0, -1, "Load", true);
        auto& e = open();
        e.addToDesktop (0);
        e.setVisible (true);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    SampleEditor& sampleEditor() { return editor->getSampleEditor(); }

    /** The chassis' own key with this legend that is not the sample editor's. */
    juce::Button& chassisKey (const juce::String& legend, int which = 0)
    {
        auto& chassis = editor->getChassis();
        for (auto* child : chassis.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && child->getName() == legend)
                if (which-- == 0 && button->onClick != nullptr)
                    return *button;
        ADD_FAILURE() << "no working key " << legend;
        static juce::TextButton none;
        none.onClick = [] {};
        return none;
    }

    void close()
    {
        static_cast<juce::Button*> (sampleEditor().findControl ("MAIN SCREEN"))->onClick();
        EXPECT_FALSE (sampleEditor().isVisible());
    }
};

TEST_F (SampleEditorWaysIn, TrimAndChopSoftKeysOpenTheSelectedPad)
{
    chassisKey ("TRIM").onClick();
    ASSERT_TRUE (sampleEditor().isVisible());
    EXPECT_EQ (sampleEditor().getMode(), SampleEditor::trim);
    EXPECT_EQ (sampleEditor().getShownPad(), 0);
    EXPECT_NE (sampleEditor().getShownAsset(), nullptr);
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    // It lies behind the logo hotspot, in front of the pages.
    auto& chassis = editor->getChassis();
    EXPECT_EQ (chassis.getIndexOfChildComponent (&sampleEditor()) + 1,
               chassis.getIndexOfChildComponent (&editor->getLogoHotspot()));
    close();

    chassisKey ("CHOP").onClick();
    ASSERT_TRUE (sampleEditor().isVisible());
    EXPECT_EQ (sampleEditor().getMode(), SampleEditor::chop);
    close();

    chassisKey ("TRIM", 1).onClick(); // the chassis' TRIM key beside LOAD
    EXPECT_TRUE (sampleEditor().isVisible());
    EXPECT_EQ (sampleEditor().getMode(), SampleEditor::trim);
    // Esc through the editor's key handler closes it.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (sampleEditor().isVisible());
}

TEST_F (SampleEditorWaysIn, ALongPressOnAPadEditsItsSample)
{
    editor->editPadSample (5); // empty: nothing
    EXPECT_FALSE (sampleEditor().isVisible());
    processor->padEdits.setPadSample (5, tsr::test::clickTrack (1.0), 0, 0, -1, "Load", true);
    editor->editPadSample (5);
    ASSERT_TRUE (sampleEditor().isVisible());
    EXPECT_EQ (editor->selectedPad(), 5);
    EXPECT_EQ (sampleEditor().getShownPad(), 5);
    EXPECT_EQ (sampleEditor().getMode(), SampleEditor::trim);
    EXPECT_EQ (processor->getStatus().text,
               "Editing A06: trim it here, the FX key (mode 2) has its effects.");
    close();
}

TEST_F (SampleEditorWaysIn, APoolSlotOpensInChop)
{
    auto asset = tsr::test::clickTrack (1.0, 44100.0, 120.0, 1, "pool");
    {
        const juce::ScopedLock sl (processor->sampleBanks.getLock());
        processor->sampleBanks.slot (7).asset = asset;
        processor->sampleBanks.slot (7).state = tsr::LoadState::loaded;
    }
    editor->openSampleInEditor (3); // an empty slot: nothing
    EXPECT_FALSE (sampleEditor().isVisible());
    editor->openSampleInEditor (7);
    ASSERT_TRUE (sampleEditor().isVisible());
    EXPECT_EQ (sampleEditor().getShownAsset(), asset.get());
    EXPECT_EQ (sampleEditor().getMode(), SampleEditor::chop);
    EXPECT_EQ (processor->sampleBanks.getCurrentSlot(), 7);
    close();

    // With the selected pad empty, CHOP opens the current pool sample.
    editor->selectPad (9);
    editor->openSampleEditor (SampleEditor::chop);
    EXPECT_EQ (sampleEditor().getShownAsset(), asset.get());
    close();
}

TEST_F (SampleEditorWaysIn, TheProcessorsOpenRequestOpensItsSlotOnce)
{
    auto asset = tsr::test::clickTrack (1.0, 44100.0, 120.0, 1, "loaded");
    {
        const juce::ScopedLock sl (processor->sampleBanks.getLock());
        processor->sampleBanks.slot (2).asset = asset;
        processor->sampleBanks.slot (2).state = tsr::LoadState::loaded;
    }
    machine.tick();
    EXPECT_FALSE (sampleEditor().isVisible()) << "no request yet";

    auto& request = processor->poolEdits.openSlotRequest;
    request.slot = 2;
    request.serial += 1;
    machine.tick();
    ASSERT_TRUE (sampleEditor().isVisible());
    EXPECT_EQ (sampleEditor().getShownAsset(), asset.get());
    EXPECT_EQ (sampleEditor().getMode(), SampleEditor::chop);

    close();
    machine.tick();
    EXPECT_FALSE (sampleEditor().isVisible()) << "the same request opens nothing again";
}

TEST_F (SampleEditorWaysIn, OpensAndClosesTwentyTimes)
{
    for (int i = 0; i < 20; ++i)
    {
        chassisKey (i % 2 == 0 ? "TRIM" : "CHOP").onClick();
        ASSERT_TRUE (sampleEditor().isVisible()) << i;
        machine.tick();
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << i;
        ASSERT_FALSE (sampleEditor().isVisible()) << i;
    }
    editor->removeFromDesktop();
    editor.reset();
}

} // namespace
