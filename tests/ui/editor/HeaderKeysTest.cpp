// The header keys on a live editor: POLY and CLIP GUARD follow their host parameters without a
// click, MIDI OUT, KEYS and LCD write what their LEDs show, and the PROJECT page's scale and
// theme hooks resize the editor and move the LCD key.

#include "MidiProjectSupport.h"
#include "OnScreen.h"
#include "ui/look/LookSettings.h"

#include <array>

namespace tsr::test
{
namespace
{
// Opens a full editor and works its header keys, then compares three things that must agree: the
// key's toggle or LED, the host parameter or engine flag behind it, and the stored settings. Some
// tests click the key and read the target; others change the target and read the key. The last two
// follow the editor's scale, as asked for by the PROJECT page and as chosen for a screen.
struct HeaderKeyPresses : EditorFixture
{
    ScopedUserFolders folders;

    // Looks only at the chassis's direct children and matches on the component name. A missing
    // name records a failure, but the test goes on, so the LCD key is returned merely to give the
    // reference something to refer to.
    ui::HardwareButton& key (const juce::String& name)
    {
        for (auto* child : editor->getChassis().getChildren())
            if (auto* button = dynamic_cast<ui::HardwareButton*> (child); button != nullptr && button->getName() == name)
                return *button;
        ADD_FAILURE() << "no key " << name;
        return editor->getLcdKey();
    }

    // The theme flag is global to the process, so an LCD theme left on would leak into the next
    // test. The editor goes first, while the fixture's folders still exist, since members are
    // destroyed only after TearDown.
    void TearDown() override
    {
        editor.reset();
        ui::screenThemeIsLcd = false;
    }
};
} // namespace

TEST_F (HeaderKeyPresses, PolyFollowsTheHostsParameterWithoutAClick)
{
    open();
    auto* poly = processor->getParamState().getParameter ("global_poly");
    ASSERT_NE (poly, nullptr);
    // Going on, off and on again covers both directions whichever state the key started in. The
    // key is read straight after the change, with no clock tick between.
    for (const float value : {1.0f, 0.0f, 1.0f})
    {
        poly->setValueNotifyingHost (value);
        EXPECT_EQ (key ("POLY").getToggleState(), value > 0.5f);
        EXPECT_EQ (key ("POLY").isLedLit(), value > 0.5f);
    }
    click (key ("CLIP GUARD"));
    // The parameter's value is normalised to 0..1, so above 0.5 counts as on. Comparing it with
    // the key avoids assuming which state CLIP GUARD starts in.
    EXPECT_EQ (processor->getParamState().getParameter ("clip_guard")->getValue() > 0.5f,
               key ("CLIP GUARD").getToggleState());
}

TEST_F (HeaderKeyPresses, MidiOutWritesTheEngineFlagAndItsLedShowsIt)
{
    open();
    click (key ("MIDI OUT"));
    EXPECT_TRUE (processor->samplerEngine.midiOut.load());
    EXPECT_TRUE (key ("MIDI OUT").isLedLit());
    // Writes the atomic flag past the key, so the LED can only be right if it reads the engine's
    // flag and not a state remembered from the click.
    processor->samplerEngine.midiOut.store (false); // changed elsewhere: the LED tells at once
    EXPECT_FALSE (key ("MIDI OUT").isLedLit());
}

TEST_F (HeaderKeyPresses, KeysStartsOnWithoutTheSettingAndWritesIt)
{
    open();
    EXPECT_TRUE (editor->getKeysKey().getToggleState());
    EXPECT_TRUE (editor->getKeysKey().isLedLit());
    // The key starts on, so this one click turns it off, and false is what the setting must hold.
    click (editor->getKeysKey());
    EXPECT_FALSE ((bool)settings()["keyboard"]);
    EXPECT_FALSE (editor->getKeysKey().isLedLit());
}

TEST_F (HeaderKeyPresses, LcdTwiceReturnsToColor)
{
    open();
    click (editor->getLcdKey());
    EXPECT_TRUE (editor->isScreenThemeLcd());
    EXPECT_EQ (settings()["theme"].toString(), "lcd");
    EXPECT_TRUE (editor->getLcdKey().isLedLit());
    // The second click has to store "color" by name, not just remove the "lcd" entry.
    click (editor->getLcdKey());
    EXPECT_FALSE (editor->isScreenThemeLcd());
    EXPECT_EQ (settings()["theme"].toString(), "color");
    EXPECT_FALSE (editor->getLcdKey().isLedLit());
}

TEST_F (HeaderKeyPresses, TheProjectPagesThemeMovesTheLcdKey)
{
    open();
    // The notification is what makes the stepper report its new index, as a user's step would; a
    // silent setIndex would leave the editor's theme alone.
    editor->getProjectPanel().screenStepper.setIndex (1, juce::sendNotification);
    EXPECT_TRUE (editor->isScreenThemeLcd());
    EXPECT_TRUE (editor->getLcdKey().getToggleState());
}

TEST_F (HeaderKeyPresses, ScalesFromTheProjectPageAreClamped)
{
    struct Case
    {
        float asked;
        int width, height;
    };
    // At scale 1 the editor is 1400 by 900. Asking for 2.0 gives 2240 by 1440, which is 1.6, and
    // 0.5 gives 840 by 540, which is 0.6; 1.15 lies between those limits and passes unchanged as
    // 1610 by 1035.
    constexpr std::array cases{Case{2.0f, 2240, 1440}, Case{0.5f, 840, 540}, Case{1.15f, 1610, 1035}};
    open();
    for (const auto& c : cases)
    {
        editor->getProjectPanel().onScaleChange (c.asked);
        EXPECT_EQ (editor->getWidth(), c.width) << c.asked;
        EXPECT_EQ (editor->getHeight(), c.height) << c.asked;
    }
}

// Without a stored scale the editor picks one for the screen; UI SIZE shows that one.
TEST_F (HeaderKeyPresses, UiSizeShowsTheScaleTheEditorChose)
{
    struct Case
    {
        int screenWidth, screenHeight;
        const char* shown;
    };
    // On 1280 by 800, 80% makes the editor 1120 by 720, while 90% would be 810 tall and overflow.
    // On 1024 by 700, 70% makes 980 by 630, while 80% would be 1120 wide.
    constexpr std::array cases{Case{1920, 1080, "100%"}, Case{1280, 800, "80%"}, Case{1024, 700, "70%"}};
    TSR_SKIP_WITHOUT_WINDOWS();
    for (const auto& c : cases)
    {
        // The screen size must be in place before open(), where the new editor is built.
        machine.display = juce::Rectangle<int> (0, 0, c.screenWidth, c.screenHeight);
        open();
        // A stored scale would take the place of the automatic choice, so each pass first makes
        // sure none was saved, by the previous pass either.
        ASSERT_FALSE (settings().hasProperty ("scale"));
        editor->showPage (4);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        machine.tick();
        const auto& size = editor->getProjectPanel().sizeStepper;
        EXPECT_EQ (size.getChoices()[size.getIndex()], c.shown) << c.screenWidth;
        editor->removeFromDesktop();
        // Destroyed at the end of each pass, so the next screen size gets an editor that chooses
        // afresh.
        editor.reset();
    }
}

} // namespace tsr::test
