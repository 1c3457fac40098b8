// The user manual's tables of computer-keyboard keys, read from its source, agree with the
// editor: every key a table lists is one this test knows how to reach, every key the test
// knows is still listed, and each is taken by the editor where the table says it works.
//
//     manual.html  <table data-keys="sample-editor"> ... <kbd>Space</kbd> ...
//                        |
//     here         {"sample-editor", "Space", trim}  ->  keyPressed (Space) in TRIM is used
#include "EditorTestSupport.h"
#include "PadTestSupport.h"
#include "SampleEditorSupport.h"

#include <array>
#include <regex>
#include <set>
#include <string>

namespace
{
namespace LoadState = tsr::LoadState;
using tsr::TSREditor;
using tsr::ui::SampleEditor;

/** Where a key is pressed: the situation each table speaks of. */
enum class Scene
{
    plain,         // the face, nothing open
    question,      // a question on the question overlay
    trim,          // the sample editor open in TRIM on a loaded pad
    chop,          // the same in CHOP
    chopPlan,      // CHOP with ALL SLICES TO PADS showing its plan
    grid,          // the large sequencer editor
    gridSelection, // the same with a note selected
};

struct Listed
{
    const char* table;
    const char* key;
    Scene scene;
};

constexpr std::array<Listed, 33> listed{{
    {"everywhere", "[", Scene::plain},
    {"everywhere", "]", Scene::plain},
    {"everywhere", "Ctrl+[", Scene::plain},
    {"everywhere", "Ctrl+]", Scene::plain},
    {"everywhere", "Ctrl+Z", Scene::plain},
    {"everywhere", "Ctrl+Shift+Z", Scene::plain},
    {"everywhere", "Ctrl+Y", Scene::plain},
    {"everywhere", "Delete", Scene::plain},
    {"everywhere", "Backspace", Scene::plain},
    {"everywhere", "Esc", Scene::question},
    {"everywhere", "Return", Scene::question},
    {"sample-editor", "Esc", Scene::trim},
    {"sample-editor", "+", Scene::trim},
    {"sample-editor", "-", Scene::chop},
    {"sample-editor", "Space", Scene::trim},
    {"sample-editor", "Left", Scene::trim},
    {"sample-editor", "Right", Scene::chop},
    {"sample-editor", "Up", Scene::chop},
    {"sample-editor", "Down", Scene::chop},
    {"sample-editor", "Delete", Scene::chop},
    {"sample-editor", "Backspace", Scene::chop},
    {"sample-editor", "Return", Scene::chopPlan},
    {"sample-editor", "Ctrl+Z", Scene::trim},
    {"sample-editor", "Ctrl+Y", Scene::chop},
    {"note-grid", "Delete", Scene::gridSelection},
    {"note-grid", "Backspace", Scene::grid},
    {"note-grid", "Ctrl+A", Scene::grid},
    {"note-grid", "Ctrl+D", Scene::gridSelection},
    {"note-grid", "Left", Scene::gridSelection},
    {"note-grid", "Right", Scene::gridSelection},
    {"note-grid", "Up", Scene::gridSelection},
    {"note-grid", "Down", Scene::gridSelection},
    {"note-grid", "Esc", Scene::gridSelection},
}};

/** The keys of each table of the manual's source, as "table key", the arrows by name. */
std::set<std::string> keysInTheManual()
{
    const auto source = juce::File (TSR_MANUAL_SOURCE).loadFileAsString().toStdString();
    std::set<std::string> keys;
    const std::regex table (R"re(<table[^>]*data-keys="([a-z-]+)"[^>]*>([\s\S]*?)</table>)re");
    const std::regex key (R"re(<kbd>([^<]+)</kbd>)re");
    for (std::sregex_iterator t (source.begin(), source.end(), table), end; t != end; ++t)
    {
        const std::string body = (*t)[2];
        for (std::sregex_iterator k (body.begin(), body.end(), key); k != end; ++k)
        {
            auto name = juce::String ((*k)[1].str())
                            .replace ("&larr;", "Left")
                            .replace ("&rarr;", "Right")
                            .replace ("&uarr;", "Up")
                            .replace ("&darr;", "Down");
            keys.insert ((*t)[1].str() + " " + name.toStdString());
        }
    }
    return keys;
}

/** The key press a name stands for: modifiers joined by "+", then the key. */
juce::KeyPress pressFor (const juce::String& name)
{
    auto parts = juce::StringArray::fromTokens (name, "+", "");
    juce::String key = parts[parts.size() - 1];
    if (name.endsWith ("++") || name == "+")
        key = "+";
    int mods = 0;
    for (const auto& part : parts)
    {
        if (part == "Ctrl")
            mods |= juce::ModifierKeys::ctrlModifier;
        else if (part == "Shift")
            mods |= juce::ModifierKeys::shiftModifier;
    }
    using K = juce::KeyPress;
    static const std::array<std::pair<const char*, int>, 8> named{{{"Esc", K::escapeKey},
                                                                   {"Return", K::returnKey},
                                                                   {"Space", K::spaceKey},
                                                                   {"Delete", K::deleteKey},
                                                                   {"Backspace", K::backspaceKey},
                                                                   {"Left", K::leftKey},
                                                                   {"Right", K::rightKey},
                                                                   {"Up", K::upKey}}};
    for (const auto& [text, code] : named)
        if (key == text)
            return K (code, mods, 0);
    if (key == "Down")
        return K (K::downKey, mods, 0);
    // A character key: the code of its upper-case letter, typing what Shift makes of it.
    const auto c = key[0];
    const bool shift = (mods & juce::ModifierKeys::shiftModifier) != 0;
    return K ((int)juce::CharacterFunctions::toUpperCase (c), mods,
              shift ? juce::CharacterFunctions::toUpperCase (c) : juce::CharacterFunctions::toLowerCase (c));
}

class ManualKeys : public tsr::test::EditorFixture
{
protected:
    void SetUp() override { processor->prepareToPlay (44100.0, 512); }
    void TearDown() override
    {
        editor.reset();
        processor->releaseResources();
    }

    /** A new editor in the scene, pad A01 holding four beats of clicks (again: an earlier
        case's Delete may have taken them off). */
    TSREditor& openIn (Scene scene)
    {
        editor.reset();
        processor->padTable.setPadSample (0, tsr::test::clickTrack (2.0), 0, 0);
        {
            const juce::ScopedLock lock (processor->padTable.getLock());
            processor->padTable.pad (0).state = LoadState::loaded;
        }
        auto& e = open();
        auto& sampleEditor = e.getSampleEditor();
        switch (scene)
        {
            case Scene::plain:
                break;
            case Scene::question:
                e.ask ("CLEAR", "Take the sample off A01?", {"CLEAR", "CANCEL"}, [] (int) {});
                break;
            case Scene::trim:
            case Scene::chop:
            case Scene::chopPlan:
                sampleEditor.openPad (0, scene == Scene::trim ? SampleEditor::trim : SampleEditor::chop);
                e.showSampleEditor();
                if (scene == Scene::chopPlan)
                    if (auto* allToPads = dynamic_cast<juce::Button*> (sampleEditor.findControl ("ALL SLICES TO PADS")))
                        allToPads->onClick();
                break;
            case Scene::grid:
            case Scene::gridSelection:
                e.showSeqEditor (true);
                if (scene == Scene::gridSelection)
                {
                    auto& model = processor->sequencerModel;
                    const int slot = model.getPattern (model.current.load()).addEvent (0, {0, 240, 100, false});
                    auto& grid = e.getSeqPanel().getGrid();
                    grid.refresh();
                    grid.addToSelection (0, slot);
                }
                break;
        }
        return e;
    }
};

TEST_F (ManualKeys, TheManualListsTheKeysThisTestReaches)
{
    std::set<std::string> known;
    for (const auto& l : listed)
        known.insert (std::string (l.table) + " " + l.key);
    const auto written = keysInTheManual();
    for (const auto& key : written)
        EXPECT_TRUE (known.count (key)) << "the manual lists " << key << ", which no case here presses";
    for (const auto& key : known)
        EXPECT_TRUE (written.count (key)) << "the manual no longer lists " << key;
}

TEST_F (ManualKeys, EveryListedKeyIsTakenWhereTheManualSaysItWorks)
{
    for (const auto& l : listed)
    {
        auto& e = openIn (l.scene);
        if (l.scene == Scene::chopPlan)
            ASSERT_EQ (e.getSampleEditor().getAssignMode(), 2) << "ALL SLICES TO PADS shows its plan";
        EXPECT_TRUE (e.keyPressed (pressFor (l.key))) << l.table << ": " << l.key;
    }
}

} // namespace
