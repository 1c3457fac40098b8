/*
 * Lists three page pictures, two of them made through pageSubject(), which runs the given function
 * on a fresh processor before it builds the page. Bindings, pad states and the folder redirection
 * are therefore in place when the page first reads them. The help page needs no preparation and
 * has a small holder of its own.
 */
#include "MidiProjectGallery.h"
#include "PageOnProcessor.h"

#include "platform/PlatformPaths.h"
#include "ui/editor/HelpPanel.h"
#include "ui/panels/MidiPanel.h"
#include "ui/panels/ProjectPanel.h"

namespace tsr::snapshot
{
namespace
{
/** The MIDI page writes its built-in profiles when built: into a folder of the tool's, never
    into the user's own. */
void privateUserFolders()
{
    struct Root
    {
        juce::TemporaryFile folder{"tsr_snapshot"};
        Root() { platform::setFolderRootForTesting (folder.getFile()); }
        // The folder may have been filled by then, so it is removed with its contents, before the
        // TemporaryFile member is destroyed.
        ~Root() { folder.getFile().deleteRecursively(); }
    };
    // Built on the first call and kept until the program ends, so later calls change nothing and
    // all later pages share one folder.
    static const Root root;
}

// The page holds on to the services it is given, so `services` is declared first: built before the
// page and destroyed after it.
struct HelpOnProcessor : juce::Component
{
    HelpOnProcessor() { addAndMakeVisible (page); }
    void resized() override { page.setBounds (getLocalBounds()); }

    PageServices services;
    ui::HelpPanel page{services};
};
} // namespace

std::vector<SnapshotSubject> midiProjectGallery()
{
    using Binding = MidiMapping::Binding;
    return {pageSubject<ui::MidiPanel> (
                "midipage",
                [] (TSRProcessor& p)
                {
                    // Has to run before the page exists, as building the page is what writes the
                    // profiles.
                    privateUserFolders();
                    auto& m = p.midiMapping;
                    m.addBinding (Binding{MidiMapping::Source::controlChange, -1, 74, MidiMapping::Mode::absolute,
                                          {MidiMapping::TargetKind::padParam, 40, -1}});
                    m.addBinding (Binding{MidiMapping::Source::note, 9, 60, MidiMapping::Mode::absolute,
                                          {MidiMapping::TargetKind::action, 3, 2}});
                    m.setPadNote (5, 70);
                    m.followBank.store (true);
                    // Nothing completes this learn, so the page is drawn while it still waits for
                    // a note.
                    m.startPadNoteLearn (9);
                }),
            pageSubject<ui::ProjectPanel> ("projectpage",
                                           [] (TSRProcessor& p)
                                           {
                                               p.padTable.setNumBanks (2);
                                               {
                                                   const juce::ScopedLock sl (p.padTable.getLock());
                                                   p.padTable.pad (3).filePath = "/gone/kick.wav";
                                                   // The state is set by hand; no load is attempted for
                                                   // this path.
                                                   p.padTable.pad (3).state = LoadState::fileMissing;
                                               }
                                               p.setMacroTarget (0, 0, 0);
                                           }),
            {"helppage", pageWidth, pageHeight, []
             {
                 auto shown = std::make_unique<HelpOnProcessor>();
                 shown->setBounds (0, 0, pageWidth, pageHeight);
                 return shown;
             }}};
}

} // namespace tsr::snapshot
