#pragma once

#include "engine/sample/SampleAsset.h"
#include "snapshot/SnapshotSubject.h"

#include <functional>

namespace tsr
{
class TSREditor;
}

namespace tsr::snapshot
{

/** "editor": the instrument's whole editor, 1400 x 900, opened on a fresh processor in the
    screen theme being drawn. */
SnapshotSubject editorSubject();

/** "editor-windows-window": the editor of "editor" as the Windows window shows it, painted
    into a back buffer laid out as that window's is. */
SnapshotSubject windowsWindowSubject();

/** "question": the editor asking a four-choice question on its question overlay. */
SnapshotSubject questionSubject();

/** "question-midi-defaults": the MIDI page's DEFAULTS key asking its question. */
SnapshotSubject midiDefaultsQuestionSubject();

/** The whole editor on a fresh processor as editorSubject draws it, with prepare called on the
    editor once it is built (to open an overlay, say). */
std::unique_ptr<juce::Component> makeEditorPicture (std::function<void (TSREditor&)> prepare);

/** Two seconds of a made-up loop at 120 BPM: a low thump on the beats and a short bright hit
    on the off-beats, each decaying, so the waveform and the automatic slices have a shape. */
SampleAsset::Ptr madeUpLoop();

/** "sample-chop", "sample-trim", "sample-trim-editing", "sample-empty": the editor with its
    sample editor open on a made-up drum loop in CHOP and in TRIM (once with the region's end
    being nudged, its edit still open), and on an empty pad, cut to the sample editor. */
std::vector<SnapshotSubject> sampleEditorSubjects();

} // namespace tsr::snapshot
