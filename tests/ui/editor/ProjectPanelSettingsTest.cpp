// The PROJECT page's settings: the stored "UI" values it shows when built (absent and odd values
// included), what its steppers and toggle keys store, and the hooks through which the editor
// applies a display setting.

#include "MidiProjectSupport.h"
#include "ui/look/LookSettings.h"
#include "ui/panels/ProjectPanel.h"

#include <array>

namespace tsr::test
{
namespace
{
// Checks both directions between the panel and the processor's UI state. Built covers reading: it
// stores a value before the panel exists, because the first choices are picked when the panel is
// built, and hands the new panel back. The PageFixture tests start from a panel that is already
// there, move its steppers and keys, then read the stored property, the hooks or the processor.
struct Built
{
    // Members are set up from top to bottom and torn down in reverse, so the folders and the fake
    // environment are in place before the processor is made and outlast it.
    ScopedUserFolders folders;
    FakeEnvironment machine;
    ui::EditorEnvironment::ScopedEnvironment installed{machine};
    TSRProcessor processor;
    AnsweringServices services{processor};

    std::unique_ptr<ui::ProjectPanel> build (const juce::Identifier& name, const juce::var& value)
    {
        if (!value.isVoid())
            processor.getUiState().setProperty (name, value, nullptr);
        return std::make_unique<ui::ProjectPanel> (services);
    }
};

struct ProjectPanelSettings : PageFixture<ui::ProjectPanel>
{
};
} // namespace

TEST (ProjectPanelInitialValues, StoredValuesShowAsTheNearestChoice)
{
    struct Case
    {
        const char* property;
        juce::var value; // void: absent
        const char* shown;
    };
    // A scale goes to the nearest choice: 1.2 is 0.05 from 115% and 0.10 from 130%, so 115% shows,
    // while 1.6 and 0.5 stop at the ends. exportRate and padLight are indexes, held to the first
    // or last choice. A depth of 8 shows 24, like an absent one, and the theme is matched by case.
    const std::array<Case, 18> cases{{
        {"scale", {}, "90%"},
        {"scale", 1.6, "130%"},
        {"scale", 1.2, "115%"},
        {"scale", 0.5, "60%"},
        {"scale", 0.75, "70%"},
        {"exportBits", {}, "24"},
        {"exportBits", 8, "24"},
        {"exportBits", 16, "16"},
        {"exportBits", 32, "32F"},
        {"exportRate", {}, "SESSION"},
        {"exportRate", 9, "96k"},
        {"exportRate", -3, "SESSION"},
        {"exportRate", 2, "48k"},
        {"theme", "LCD", "COLOR"},
        {"theme", "lcd", "LCD"},
        {"padLight", -2, "BLUE"},
        {"padLight", 7, "CUSTOM"},
        {"exportDry", true, "DRY"},
    }};
    for (const auto& c : cases)
    {
        Built built;
        const auto panel = built.build (c.property, c.value);
        // Finds the stepper that shows the property. A case for a new property needs a row here,
        // or nothing is compared for it.
        const std::pair<const char*, ui::ChoiceStepper*> steppers[]{
            {"scale", &panel->sizeStepper},   {"exportBits", &panel->bitsStepper},
            {"exportRate", &panel->rateStepper}, {"theme", &panel->screenStepper},
            {"padLight", &panel->padLightStepper}, {"exportDry", &panel->fxStepper}};
        for (const auto& [property, stepper] : steppers)
            if (juce::String (property) == c.property)
            {
                EXPECT_EQ (stepper->getChoices()[stepper->getIndex()], c.shown)
                    << c.property << " = " << c.value.toString();
            }
    }
}

TEST_F (ProjectPanelSettings, SteppersStoreWhatTheRenderAndDisplayRead)
{
    auto& ui = processor.getUiState();
    struct Case
    {
        int stepper, index;
        const char* property;
        juce::var stored;
    };
    // The stored form differs by setting: the index for the rate (4 stays 4), the number of bits
    // for the depth (index 0 gives 16), a bool for FX, a word for the theme. The first column
    // picks from steppers below, so the two orders must agree.
    const std::array<Case, 9> cases{{{0, 4, "exportRate", 4},
                                     {0, 0, "exportRate", 0},
                                     {1, 0, "exportBits", 16},
                                     {1, 1, "exportBits", 24},
                                     {1, 2, "exportBits", 32},
                                     {2, 1, "exportDry", true},
                                     {2, 0, "exportDry", false},
                                     {3, 1, "theme", "lcd"},
                                     {3, 0, "theme", "color"}}};
    ui::ChoiceStepper* steppers[]{&panel->rateStepper, &panel->bitsStepper, &panel->fxStepper,
                                  &panel->screenStepper};
    for (const auto& c : cases)
    {
        steppers[c.stepper]->setIndex (c.index, juce::sendNotification);
        EXPECT_EQ (ui[c.property], c.stored) << c.property << " " << c.index;
    }
    // Storing a setting must add nothing to the undo history, or an undo would take back a display
    // choice.
    EXPECT_EQ (processor.getUndoManager().getNumActionsInCurrentTransaction(), 0);
}

TEST_F (ProjectPanelSettings, DisplaySettingsCallTheEditorsHooks)
{
    juce::StringArray heard;
    panel->onThemeChange = [&heard] (bool lcd) { heard.add ("theme " + juce::String ((int)lcd)); };
    panel->onScaleChange = [&heard] (float s) { heard.add ("scale " + juce::String (s)); };
    panel->onPadLightChange = [&heard] (int mode) { heard.add ("light " + juce::String (mode)); };
    panel->screenStepper.setIndex (1, juce::sendNotification);
    panel->sizeStepper.setIndex (5, juce::sendNotification);
    panel->padLightStepper.setIndex (2, juce::sendNotification);
    // Comparing the whole list proves one call per hook, in the order of the steps. Size index 5
    // is 115%, passed on as the factor 1.15.
    EXPECT_EQ (heard, juce::StringArray ({"theme 1", "scale 1.15", "light 2"}));
    EXPECT_FLOAT_EQ ((float)processor.getUiState()["scale"], 1.15f);
    EXPECT_EQ (ui::padLightMode(), 2);
    // The mode is read through a free function and not from this panel, so it is put back for the
    // tests that follow.
    ui::setPadLightMode (0);
}

TEST_F (ProjectPanelSettings, PadLightFollowsAChangeMadeElsewhere)
{
    processor.getUiState().setProperty ("padLight", 1, nullptr);
    panel->refresh();
    EXPECT_EQ (panel->padLightStepper.getIndex(), 1);
}

TEST_F (ProjectPanelSettings, ToggleKeysStoreTheirState)
{
    auto& ui = processor.getUiState();
    const std::pair<ui::HardwareButton*, const char*> keys[]{{&panel->keyboardKey, "keyboard"},
                                                            {&panel->hitSelectsKey, "selectOnHit"},
                                                            {&panel->idleLightsKey, "idleLights"}};
    for (const auto& [key, property] : keys)
    {
        EXPECT_TRUE (key->getToggleState()) << property; // absent reads as on
        click (*key);
        EXPECT_FALSE ((bool)ui[property]) << property;
        EXPECT_FALSE (key->isLedLit()) << property;
        click (*key);
        EXPECT_TRUE ((bool)ui[property]) << property;
    }
}

TEST_F (ProjectPanelSettings, MacroKeysUnassignTheirMacro)
{
    processor.setMacroTarget (5, 0, 0);
    // Without this check the last one would also pass if the macro had never been assigned.
    EXPECT_NE (processor.macroTargetName (5), "unassigned");
    click (*panel->macroKeys[5]);
    EXPECT_EQ (processor.macroTargetName (5), "unassigned");
}

} // namespace tsr::test
