#include "EditorSubject.h"

#include "processor/TSRProcessor.h"
#include "support/PixelLayouts.h"
#include "ui/editor/Refreshable.h"
#include "ui/editor/TSREditor.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/LookSettings.h"
#include "ui/panels/MidiPanel.h"
#include "update/UpdateManager.h"

#include <cmath>
#include <memory>

namespace tsr::snapshot
{
namespace
{
/** The environment in force, except that the editor's periodic tick is kept to be run by
    hand: a picture is taken before any timer could fire, yet must show what the editor shows
    once it has run (keys a page brings in, fields that follow the model). */
struct HeldTicker : ui::EditorEnvironment
{
    double highResolutionMillis() const override { return outer.highResolutionMillis(); }
    juce::uint32 systemMillis() const override { return outer.systemMillis(); }
    std::optional<juce::Rectangle<int>> mainDisplayArea() const override { return outer.mainDisplayArea(); }
    std::unique_ptr<Ticker> startTicker (int, std::function<void()> onTick) const override
    {
        tick = std::move (onTick);
        return std::make_unique<Ticker>();
    }

    const ui::EditorEnvironment& outer = ui::EditorEnvironment::current();
    mutable std::function<void()> tick;
};

/** The refresh the tick gives everything showing, for a component that is not on the screen
    and so never counts as showing: every refreshable visible within it. */
void refreshVisible (juce::Component& c)
{
    if (!c.isVisible())
        return;
    if (auto* refreshable = dynamic_cast<ui::Refreshable*> (&c))
        refreshable->refresh();
    for (auto* child : c.getChildren())
        refreshVisible (*child);
}

/** A processor and the editor on it, kept together for one picture. */
struct EditorOnProcessor : juce::Component
{
    explicit EditorOnProcessor (const std::function<void (TSREditor&)>& prepare)
    {
        // The editor takes its theme from the project's settings: give it the one being drawn.
        processor.getUiState().setProperty ("theme", ui::screenThemeIsLcd ? "lcd" : "color", nullptr);
        processor.getUiState().setProperty ("scale", 1.0f, nullptr);
        HeldTicker held;
        const ui::EditorEnvironment::ScopedEnvironment installed (held);
        editor = std::make_unique<TSREditor> (processor);
        addAndMakeVisible (*editor);
        if (prepare != nullptr)
            prepare (*editor);
        // One tick, then the refresh it gives what shows, as the first 33 ms on screen would;
        // the automatic update check counts as started, so no picture reaches for the network.
        UpdateManager::getInstance()->checkStarted = true;
        if (held.tick != nullptr)
            held.tick();
        refreshVisible (*editor);
    }

    ~EditorOnProcessor() override { editor.reset(); }

    void resized() override { editor->setBounds (getLocalBounds()); }

    TSRProcessor processor;
    std::unique_ptr<TSREditor> editor;
};
} // namespace

SampleAsset::Ptr madeUpLoop()
{
    constexpr double rate = 44100.0;
    const int frames = (int)(2.0 * rate);
    juce::AudioBuffer<float> audio (2, frames);
    audio.clear();
    const int half = (int)(rate * 0.25);
    for (int start = 0, hit = 0; start < frames; start += half, ++hit)
        for (int i = 0; i < half && start + i < frames; ++i)
        {
            const double t = i / rate;
            const float v = hit % 2 == 0 ? (float)(0.9 * std::exp (-t * 9.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t))
                                         : (float)(0.5 * std::exp (-t * 40.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 1800.0 * t + i % 7));
            audio.setSample (0, start + i, v);
            audio.setSample (1, start + i, v * 0.9f);
        }
    SampleAsset::Ptr asset = new SampleAsset (audio, rate, "made-up loop", {});
    asset->analyse();
    return asset;
}

SnapshotSubject editorSubject()
{
    return {"editor", TSREditor::chassisWidth, TSREditor::chassisHeight, [] { return makeEditorPicture ({}); }};
}

namespace
{
/** The editor as the Windows window shows it: painted the way the window's peer paints it,
    twice (the face keeps its picture from its second whole paint on), into a back buffer of
    that window's layout, RGB pixels four bytes apart in rows bottom up, then copied out. */
struct OnWindowsWindow : juce::Component
{
    std::unique_ptr<juce::Component> face = makeEditorPicture ({});

    void resized() override { face->setBounds (getLocalBounds()); }

    void paint (juce::Graphics& g) override
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        auto back = test::windowsWindowImage ((int)std::ceil ((float)getWidth() * scale),
                                              (int)std::ceil ((float)getHeight() * scale));
        for (int paints = 0; paints < 2; ++paints)
        {
            juce::Graphics window (back);
            window.addTransform (juce::AffineTransform::scale (scale));
            face->paintEntireComponent (window, true);
        }
        g.drawImageTransformed (back, juce::AffineTransform::scale (1.0f / scale));
    }
};
} // namespace

SnapshotSubject windowsWindowSubject()
{
    return {"editor-windows-window", TSREditor::chassisWidth, TSREditor::chassisHeight,
            [] { return std::make_unique<OnWindowsWindow>(); }};
}

std::unique_ptr<juce::Component> makeEditorPicture (std::function<void (TSREditor&)> prepare)
{
    return std::make_unique<EditorOnProcessor> (prepare);
}

SnapshotSubject questionSubject()
{
    return {"question", TSREditor::chassisWidth, TSREditor::chassisHeight,
            []
            {
                return makeEditorPicture ([] (TSREditor& editor) { editor.ask (
                    "REPLACE THE SOUND ON A01?",
                    "Pad A01 already plays \"Kick 808\". REPLACE puts the dropped sample on it, "
                    "NEXT FREE PAD leaves A01 as it is and loads the sample onto the next empty "
                    "pad, BOTH BANKS also keeps the sample in the sample banks. Ctrl+Z undoes any "
                    "of them.",
                    {"REPLACE", "NEXT FREE PAD", "BOTH BANKS", "CANCEL"}, nullptr); });
            }};
}

SnapshotSubject midiDefaultsQuestionSubject()
{
    return {"question-midi-defaults", TSREditor::chassisWidth, TSREditor::chassisHeight,
            []
            {
                return makeEditorPicture (
                    [] (TSREditor& editor)
                    {
                        editor.showPage (3);
                        // The key's own question, the longest the instrument asks.
                        if (auto* midi = dynamic_cast<ui::MidiPanel*> (editor.getPage (3)))
                            midi->defaultsKey.onClick();
                    });
            }};
}

std::vector<SnapshotSubject> sampleEditorSubjects()
{
    std::vector<SnapshotSubject> subjects;
    for (auto [name, mode, loaded, editing] :
         {std::tuple{"sample-chop", (int)ui::SampleEditor::chop, true, false},
          std::tuple{"sample-trim", (int)ui::SampleEditor::trim, true, false},
          std::tuple{"sample-trim-editing", (int)ui::SampleEditor::trim, true, true},
          std::tuple{"sample-empty", (int)ui::SampleEditor::chop, false, false}})
        subjects.push_back (
            {name, TSREditor::chassisWidth, TSREditor::chassisHeight,
             [mode = mode, loaded = loaded, editing = editing]
             {
                 return makeEditorPicture (
                     [mode, loaded, editing] (TSREditor& editor)
                     {
                         if (loaded)
                         {
                             // Region and loop inside the file, so TRIM opens on them.
                             auto& processor = dynamic_cast<TSRProcessor&> (*editor.getAudioProcessor());
                             processor.padTable.setPadSample (0, madeUpLoop(), 11025, 77175);
                             processor.padTable.setParam (0, 12, 1.0f);
                         }
                         auto& sampleEditor = editor.getSampleEditor();
                         sampleEditor.openPad (0, mode);
                         if (loaded && mode == ui::SampleEditor::chop)
                             sampleEditor.selectMarker (1); // a selected marker and its colour
                         // The region's end nudged in and the edit still open: UNDO offers it
                         // before it is recorded, and REDO is dark, as the keys show from the
                         // editor's next slow look on.
                         if (editing)
                         {
                             for (int i = 0; i < 3; ++i)
                                 sampleEditor.nudgeRegionValue (1, -1, true);
                             sampleEditor.updateControls();
                         }
                         editor.showSampleEditor();
                     });
             },
             // The sample editor alone, where it lies over the face.
             [] (juce::Component& picture)
             {
                 auto& editor = *dynamic_cast<TSREditor*> (picture.getChildComponent (0));
                 auto& sampleEditor = editor.getSampleEditor();
                 return picture.getLocalArea (&sampleEditor, sampleEditor.getLocalBounds());
             }});
    return subjects;
}

} // namespace tsr::snapshot
