/*
 * Shows and edits the MIDI mapping that the processor owns: play mode and channel, the note of
 * each pad in a bank, the learn keys, the controller bindings and the saved profiles. Controls
 * write straight into the mapping, the sampler engine or the UI state, and refresh() reads those
 * values back, so changes made elsewhere show up too. The binding list works on a snapshot:
 * replaceRows() copies the slots into rowWords and rows, and refresh() compares the live slots
 * with it to decide on a rebuild. resized() must have set the section rectangles before painting,
 * clicks and the wheel can find a pad cell. Questions and the save dialog answer later through
 * callbacks that first check that the panel still exists.
 */
#include "MidiPanel.h"

#include "processor/TSRProcessor.h"
#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{
namespace
{
// Placeholder of the profile chooser, not one of its items: while it shows, the chooser's text is
// empty, which loadProfile() and deleteProfile() take as "nothing chosen".
const juce::String noProfile ("Controller profiles...");

// The position in this list is the stored channel plus one: OMNI at index 0 is stored as -1, "1"
// at index 1 as 0, "16" at index 16 as 15.
juce::StringArray channelChoices()
{
    juce::StringArray choices{"OMNI"};
    for (int c = 1; c <= 16; ++c)
        choices.add (juce::String (c));
    return choices;
}
} // namespace

// One learn key per entry, with the action and its argument; for bankSelect the argument is the
// bank, 0 for A. The order is also the layout, two keys to a row from the top left. resized()
// divides the height by four rows, so a ninth entry would land on the cancel key.
const std::array<MidiPanel::LearnKey, 8> MidiPanel::learnKeyTable{{
    {"BANK NEXT", MidiMapping::Action::bankNext, 0},
    {"BANK PREV", MidiMapping::Action::bankPrevious, 0},
    {"BANK A", MidiMapping::Action::bankSelect, 0},
    {"BANK B", MidiMapping::Action::bankSelect, 1},
    {"BANK C", MidiMapping::Action::bankSelect, 2},
    {"BANK D", MidiMapping::Action::bankSelect, 3},
    {"SEQ PLAY", MidiMapping::Action::sequencerPlayStop, 0},
    {"NOTE REPEAT", MidiMapping::Action::noteRepeat, 0},
}};

// Wires the controls before the panel registers for refreshes, then fills them once with a direct
// refresh().
MidiPanel::MidiPanel (EditorServices& s) : services (s)
{
    inputChannelStepper.setChoices (channelChoices());
    midiModeStepper.setTooltip (
        "PADS: every pad plays its own note (PAD NOTES; bank A 36-51, B 52-67, C 68-83 ... by default), "
        "whatever bank is on screen; another note plays the keys pad when its KEYS switch is on and the "
        "note lies within its LOW KEY - HI KEY, else a pad of the bank on screen (CH = BANK: the channel's) "
        "whose KEYS switch is on and whose range holds it. KEYS: every note plays the keys pad "
        "chromatically, within its range; outside it, a pad with KEYS on whose range holds it, in the bank "
        "the note plays in as a pad note: its own pad's bank, or the bank on screen for a note that no pad "
        "has (CH = BANK: the channel's bank; FOLLOW BANK: the bank on screen for bank A's notes). SPLIT: the "
        "pads' notes play pads, all other notes play as in KEYS.");
    keysPadStepper.setTooltip ("The keys pad. SELECTED: the selected pad. LOCKED: the pad that was selected "
                               "when locking, whichever pad is selected later (in PADS mode it is tried "
                               "first).");
    channelBankKey.setTooltip (
        "MIDI channel chooses the bank: channel 1 = A, 2 = B, ... - the notes of bank A pick the pad in it.");
    followBankKey.setTooltip ("FOLLOW BANK: the notes of bank A (a 16-pad controller's) play the bank on screen, so "
                              "the controller follows the bank keys; the notes of banks B, C, D ... still play their "
                              "own pads. Off (default): every note plays its own pad.");
    autoBankKey.setTooltip ("AUTO BANK: while the DAW or the sequencer plays, the screen shows the bank that plays - "
                            "when only one bank plays and not right after you clicked something. The bank keys "
                            "blink with the banks that play either way.");
    midiOutKey.setTooltip ("Send pad hits (mouse, computer keyboard) and sequencer notes to the plug-in's "
                           "MIDI output. Whether the host records it depends on the host's MIDI routing.");
    midiThruKey.setTooltip ("Pass incoming MIDI notes through to the MIDI output.");
    defaultsKey.setTooltip ("Every pad on its own note (bank A 36-51, B 52-67 ...), MIDI MODE PADS, omni, "
                            "KEYS PAD SELECTED, CH = BANK, FOLLOW BANK and MIDI THRU off, no controller "
                            "bindings. Cannot be undone.");

    midiModeStepper.onChange = [this] (int index) { mapping().playMode.store (index); };
    // Undoes the offset of the OMNI entry; refresh() adds the one again.
    inputChannelStepper.onChange = [this] (int index) { mapping().inputChannel.store (index - 1); };
    // Locking stores the number of the pad selected at this moment, so a later selection does not
    // move it. -1 means that the keys pad follows the selection.
    keysPadStepper.onChange = [this] (int index)
    { mapping().keysPad.store (index == 0 ? -1 : PadTable::clampPad (services.selectedPad())); };

    // Each LED shows the value its key edits, wherever that was last changed.
    auto& engine = services.processor().samplerEngine;
    // Pairs each switch with a reader of the live value. The LED asks the mapping, engine or UI
    // state itself, not the button, so it is right even before the next refresh().
    const std::pair<HardwareButton*, std::function<bool()>> toggles[]{
        {&channelBankKey, [this] { return mapping().channelSelectsBank.load(); }},
        {&followBankKey, [this] { return mapping().followBank.load(); }},
        {&autoBankKey, [this] { return (bool)services.processor().getUiState().getProperty ("autoBank", true); }},
        {&midiOutKey, [&engine] { return engine.midiOut.load(); }},
        {&midiThruKey, [this] { return mapping().midiThru.load(); }}};
    for (const auto& [key, lit] : toggles)
    {
        // The button flips its own state before onClick runs, so the handlers below read the new
        // state from getToggleState().
        key->setClickingTogglesState (true);
        key->setLed (ThemePalette::get()[ThemePalette::ledGreen], lit);
    }
    channelBankKey.onClick = [this]
    {
        mapping().channelSelectsBank.store (channelBankKey.getToggleState());
        // cellPad() depends on this switch: the grid changes between bank A's pads and those of
        // the bank on screen, and its title gains or loses the bank letter.
        repaint (sections[padNotes]);
    };
    midiThruKey.onClick = [this] { mapping().midiThru.store (midiThruKey.getToggleState()); };
    midiOutKey.onClick = [this, &engine] { engine.midiOut.store (midiOutKey.getToggleState()); };
    followBankKey.onClick = [this]
    {
        const bool on = followBankKey.getToggleState();
        mapping().followBank.store (on);
        services.processor().setStatus (
            on ? "FOLLOW BANK on: the controller's 16 pads (bank A's notes) play the bank on screen; notes of the "
                 "other banks keep their pads."
               : "FOLLOW BANK off: every pad has its own note - bank A 36-51, B 52-67, C 68-83 ... (PAD NOTES).");
    };
    autoBankKey.onClick = [this]
    {
        const bool on = autoBankKey.getToggleState();
        // Kept as a property of the UI state rather than in the mapping, so resetting the mapping
        // or loading a profile from this panel does not go through it. The null argument means no
        // undo step.
        services.processor().getUiState().setProperty ("autoBank", on, nullptr);
        services.processor().setStatus (on ? "AUTO BANK on: the screen follows the bank the DAW plays."
                                           : "AUTO BANK off: the screen stays on the bank you choose.");
    };

    for (const auto& learn : learnKeyTable)
    {
        auto* key = learnKeys.add (new HardwareButton (learn.name, HardwareButton::grey, HardwareButton::onCap));
        key->setTooltip ("Learn: press, then move / press the controller button, pad, knob or program change that "
                         "should do this.");
        // The table entry is captured by value, so each key keeps its own action and argument
        // after the loop has moved on.
        key->onClick = [this, learn]
        {
            const MidiMapping::Target target{MidiMapping::TargetKind::action, (int)learn.action, learn.argument};
            mapping().startBindingLearn (target, MidiMapping::Mode::absolute);
            services.processor().setStatus ("MIDI LEARN: " + target.name() + " - move / press a control now.");
        };
    }
    cancelLearnKey.onClick = [this] { mapping().cancelLearn(); };
    // Shares the path of the Delete key in the list. With no row selected, getSelectedRow() gives
    // -1 and nothing happens.
    removeKey.onClick = [this]
    {
        if (const int row = bindingList.getSelectedRow(); row >= 0)
            deleteKeyPressed (row);
    };
    defaultsKey.onClick = [this] { askDefaults(); };
    loadKey.onClick = [this] { loadProfile(); };
    // Opens the name dialog without blocking. It is prefilled with the chosen profile's name, so
    // saving again under that name takes one key press.
    saveAsKey.onClick = [this]
    {
        saveDialog = std::make_unique<juce::AlertWindow> ("Save controller profile",
                                                          "Name for this MIDI mapping profile:",
                                                          juce::MessageBoxIconType::NoIcon, this);
        const auto shown = profileChooser.getText();
        saveDialog->addTextEditor ("name", shown.isEmpty() ? juce::String ("My controller") : shown);
        saveDialog->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
        saveDialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The final false keeps JUCE from deleting the dialog when it closes, because saveDialog
        // owns it; deleting it in both places would free it twice. The callback may arrive after
        // the panel has gone, hence the SafePointer.
        saveDialog->enterModalState (true,
                                     juce::ModalCallbackFunction::create (
                                         [safe = juce::Component::SafePointer<MidiPanel> (this)] (int result)
                                         {
                                             if (safe != nullptr)
                                                 safe->saveMidiProfile (result);
                                         }),
                                     false);
    };
    deleteKey.onClick = [this] { deleteProfile(); };

    bindingList.setRowHeight (20);
    bindingList.setColour (juce::ListBox::backgroundColourId, ThemePalette::screen()[0]);
    bindingList.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff2a3742));
    bindingList.setOutlineThickness (1);
    profileChooser.setEditableText (false);
    profileChooser.setTextWhenNothingSelected (noProfile);

    for (auto* c : std::initializer_list<juce::Component*>{
             &midiModeStepper, &inputChannelStepper, &keysPadStepper, &channelBankKey, &followBankKey, &autoBankKey,
             &midiOutKey, &midiThruKey, &removeKey, &cancelLearnKey, &bindingList, &profileChooser, &loadKey,
             &saveAsKey, &deleteKey, &defaultsKey})
        addAndMakeVisible (c);
    for (auto* key : learnKeys)
        addAndMakeVisible (key);

    // Must come before the list is read, or newly installed factory profiles would not appear in
    // the chooser.
    MidiMapping::installFactoryProfiles();
    refreshProfileList();
    // The destructor has to undo this registration, since the services call the panel through it.
    services.addRefreshable (this);
    refresh();
}

MidiPanel::~MidiPanel()
{
    // Unregister first, so that no refresh can reach a panel whose dialog and rows are already
    // being torn down.
    services.removeRefreshable (this);
    saveDialog.reset();
    rows.clear();
}

MidiMapping& MidiPanel::mapping()
{
    return services.processor().midiMapping;
}

// Sharps, with middle C (60) named C5, so 36 reads C3. A number outside 0..127, such as the -1 of
// a pad without a note, gives "-".
juce::String MidiPanel::noteName (int note)
{
    return note < 0 || note > 127 ? juce::String ("-") : juce::MidiMessage::getMidiNoteName (note, true, true, 5);
}

//==============================================================================
void MidiPanel::refresh()
{
    // Takes the mapping's current values into the controls. It works by polling, so a learn, a
    // profile load or a reset needs no call to this panel.
    auto& m = mapping();
    auto& processor = services.processor();

    // Moves a stepper only when its value differs, which spares a repaint on the refreshes where
    // nothing changed.
    const auto follow = [] (ChoiceStepper& stepper, int index)
    {
        if (stepper.getIndex() != index)
        {
            // Without notification, because onChange would write back what was just read. For the
            // keys pad that would replace the locked pad with whichever pad is selected now.
            stepper.setIndex (index, juce::dontSendNotification);
            stepper.repaint();
        }
    };
    // The limits keep a stored value outside the choices from becoming an index the stepper does
    // not have.
    follow (midiModeStepper, juce::jlimit (0, 2, m.playMode.load()));
    follow (inputChannelStepper, juce::jlimit (0, 16, m.inputChannel.load() + 1));
    // Any stored pad number counts as LOCKED; the stepper does not tell which pad it is.
    follow (keysPadStepper, m.keysPad.load() < 0 ? 0 : 1);

    // The switches are set silently as well, so a refresh is not taken for a click and does not
    // put the handlers' messages in the status line.
    channelBankKey.setToggleState (m.channelSelectsBank.load(), juce::dontSendNotification);
    followBankKey.setToggleState (m.followBank.load(), juce::dontSendNotification);
    autoBankKey.setToggleState ((bool)processor.getUiState().getProperty ("autoBank", true),
                                juce::dontSendNotification);
    midiOutKey.setToggleState (processor.samplerEngine.midiOut.load(), juce::dontSendNotification);
    midiThruKey.setToggleState (m.midiThru.load(), juce::dontSendNotification);

    cancelLearnKey.setEnabled (m.isLearning());

    // Read once and handed on to replaceRows(). If another control is learned while the rows are
    // being copied, the count differs again at the next refresh and the rows are rebuilt then.
    const int count = m.learnEventCount.load();
    if (count != learnCountSeen)
    {
        // With -1 as the last count, the rows are filled without announcing a learn that did not
        // just happen.
        if (learnCountSeen != -1)
            processor.setStatus ("MIDI learned.");
        replaceRows (count);
    }
    else
    {
        // A profile or project can replace the bindings with as many others: the words tell.
        bool changed = false;
        for (size_t i = 0; i < rowWords.size() && !changed; ++i)
            changed = m.bindingSlots[i].load() != rowWords[i];
        // The row count is a second test beside the words. deleteKeyPressed() uses it to force a
        // rebuild by setting rowCountSeen to -1, which no size can equal.
        if (changed || (int)m.bindings().size() != rowCountSeen)
            replaceRows (count);
    }

    // Notes, the bank on screen and the pad being learned can change elsewhere, and no copy of
    // them is kept to compare with, so the grid is redrawn at each refresh.
    repaint (sections[padNotes]);
}

// Rebuilds the list from the live slots and records what it was built from: the words, the learn
// count and the row count that refresh() compares with.
void MidiPanel::replaceRows (int learnCount)
{
    auto& m = mapping();
    // All slots are copied first and the rows are unpacked from the copy, not from the slots. A
    // slot that changes in between then still differs from its word, and the next refresh()
    // notices it.
    for (size_t i = 0; i < rowWords.size(); ++i)
        rowWords[i] = m.bindingSlots[i].load();
    rows.clear();
    // Empty slots give no row, so a row number is not a slot number, and each row carries its
    // slot. With bindings in slots 0 and 3, row 1 holds slot 3.
    for (size_t i = 0; i < rowWords.size(); ++i)
        if (const auto binding = MidiMapping::unpackBinding (rowWords[i]); binding.source != MidiMapping::Source::none)
            rows.emplace_back ((int)i, binding);
    learnCountSeen = learnCount;
    rowCountSeen = (int)rows.size();
    bindingList.updateContent();
    bindingList.repaint();
    repaint(); // the empty list's hint is painted over the children
}

//==============================================================================
void MidiPanel::deleteKeyPressed (int row)
{
    // Also reached from the remove key. The row must exist in the current snapshot, because the
    // slot number is taken from it.
    if (row < 0 || row >= (int)rows.size())
        return;
    // Clears the word in place; the other bindings keep their slots, and nothing is moved up.
    if (const int slot = rows[(size_t)row].first; slot >= 0 && slot < MidiMapping::numBindingSlots)
        mapping().bindingSlots[(size_t)slot].exchange (0);
    // Makes the refresh() that follows rebuild the list at once, instead of leaving the removed
    // binding visible until the next regular refresh.
    rowCountSeen = -1;
    refresh();
}

// The answer is the index of the button, so 0 is RESET. The handler changes the mapping alone; the
// controls and the list follow at the panel's next refresh().
void MidiPanel::askDefaults()
{
    services.ask (
        "RESET MIDI MAPPING?",
        "Every pad back on its default note, MIDI MODE PADS, INPUT CH OMNI, KEYS PAD SELECTED, CH = "
        "BANK, FOLLOW BANK and MIDI THRU off, and every controller binding removed? This cannot be "
        "undone.",
        {"RESET", "CANCEL"},
        [safe = juce::Component::SafePointer<MidiPanel> (this)] (int choice)
        {
            if (safe != nullptr && choice == 0)
                safe->mapping().reset();
        });
}

//==============================================================================
int MidiPanel::cellPad (int cell) const
{
    // Lets the -1 of cellAt() pass through, so callers can chain the two and test the result once.
    if (cell < 0 || cell >= MidiMapping::padsPerBank)
        return -1;
    // With CH = BANK on, the channel chooses the bank and the notes of bank A choose the pad, so
    // the grid edits bank A whatever bank is on screen. Otherwise it edits the bank on screen:
    // with 16 pads to a bank, cell 5 of bank C is pad 2 * 16 + 5 = 37.
    auto& processor = services.processor();
    if (processor.midiMapping.channelSelectsBank.load())
        return cell;
    return processor.padTable.getActiveBank() * MidiMapping::padsPerBank + cell;
}

// Cell 0 is at the bottom left and the numbers run right, then up. In a section 184 wide and 222
// high a cell is 42 by 50, so cell 5 starts 8 + 42 = 50 from the left edge and 17 + 2 * 50 = 117
// from the top, below the title.
juce::Rectangle<int> MidiPanel::cellBounds (int cell) const
{
    const auto r = sections[padNotes];
    const int w = std::max ((r.getWidth() - 16) / 4, 0);
    const int h = r.getHeight() < 23 ? 0 : (r.getHeight() - 22) / 4;
    return {r.getX() + 8 + (cell % 4) * w, r.getY() + 17 + (3 - cell / 4) * h, w, h};
}

int MidiPanel::cellAt (juce::Point<int> p) const
{
    // Tests the full cells, not the smaller boxes that paint() draws, so a click in the gap
    // between two boxes still finds a pad. Cells without width or height contain no point.
    for (int cell = 0; cell < MidiMapping::padsPerBank; ++cell)
        if (cellBounds (cell).contains (p))
            return cell;
    return -1;
}

// Common end of the right-click and wheel edits, with a repaint so that the new note shows without
// waiting for a refresh.
void MidiPanel::setCellNote (int pad, int note)
{
    mapping().setPadNote (pad, note);
    repaint (sections[padNotes]);
}

void MidiPanel::mouseDown (const juce::MouseEvent& e)
{
    const int pad = cellPad (cellAt (e.getPosition()));
    if (pad < 0)
        return;
    if (e.mods.isPopupMenu())
    {
        // Default notes start at 36 for pad 0 and MIDI ends at 127, so pad 91 is the last with a
        // default of its own. A right-click on pad 92 or above takes its note away (-1).
        constexpr int lastPadWithNote = 127 - 36;
        setCellNote (pad, pad <= lastPadWithNote ? 36 + pad : -1);
        return;
    }
    // The mapping waits for the note; until it arrives, paint() shows LEARN in the cell of this
    // pad.
    mapping().startPadNoteLearn (pad);
    services.processor().setStatus ("Play the MIDI note for pad " + padCode (pad)
                                    + " (wheel = change, right-click = default).");
    repaint (sections[padNotes]);
}

void MidiPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int pad = cellPad (cellAt (e.getPosition()));
    // An upward turn raises the note; any other movement, a sideways scroll too, lowers it.
    if (pad < 0 || (wheel.deltaY == 0.0f && wheel.deltaX == 0.0f))
        return;
    const int note = mapping().padNotes[(size_t)pad].load();
    // Only the direction counts: each wheel event moves the note by one semitone, however large
    // the turn.
    const bool up = wheel.deltaY > 0.0f;
    // A pad without a note starts at 0 on an upward turn and stays without one on a downward turn.
    if (note < 0)
    {
        if (up)
            setCellNote (pad, 0);
        return;
    }
    // Stops at 127 at the top. Going down from 0 gives -1, which is "no note", so the wheel can
    // also silence a pad's own note.
    setCellNote (pad, up ? std::min (note + 1, 127) : note - 1);
}

//==============================================================================
void MidiPanel::refreshProfileList()
{
    // Clearing the chooser also drops its selection, so the name is remembered and looked up again
    // in the new list. If that profile has gone, nothing is selected and the placeholder returns.
    const auto shown = profileChooser.getText();
    profileChooser.clear (juce::dontSendNotification);
    // Item ids start at 1 because JUCE's ComboBox keeps 0 for "nothing selected".
    int id = 1;
    for (const auto& name : MidiMapping::listProfiles())
        if (name.isNotEmpty())
            profileChooser.addItem (name, id++);
    for (int i = 0; i < profileChooser.getNumItems(); ++i)
        if (profileChooser.getItemText (i) == shown)
            profileChooser.setSelectedItemIndex (i, juce::dontSendNotification);
}

// The controls and binding rows are not touched here; refresh() finds the replaced values, even
// when the new profile has as many bindings as the old one.
void MidiPanel::loadProfile()
{
    const auto name = profileChooser.getText();
    if (name.isEmpty())
        return;
    if (mapping().applyProfile (name))
        services.processor().setStatus ("Profile loaded: " + name);
    else
        services.processor().setStatus ("Profile not found or damaged: "
                                            + juce::File::createLegalFileName (name) + ".ovrixmap",
                                        StatusLine::warning);
}

void MidiPanel::saveMidiProfile (int result)
{
    // 1 is the SAVE button's result. The typed name has to be read before the dialog is released
    // below, which happens on CANCEL too.
    if (result == 1 && saveDialog != nullptr)
        saveProfileAs (saveDialog->getTextEditorContents ("name"));
    saveDialog.reset();
}

void MidiPanel::saveProfileAs (const juce::String& typed)
{
    auto& processor = services.processor();
    const auto folder = MidiMapping::profilesFolder();
    const auto file = MidiMapping::profileFile (typed.trim());
    // A name made up entirely of characters that file names cannot hold, such as "///", ends up
    // empty and is refused here. The folder test keeps the blame off the name when there is no
    // profiles folder at all; that case goes on to the next branch.
    if (juce::File::createLegalFileName (typed.trim()).isEmpty() || (folder != juce::File() && file == juce::File()))
        processor.setStatus ("Enter a profile name.", StatusLine::warning);
    else if (folder == juce::File() || !folder.createDirectory().wasOk())
        processor.setStatus ("Cannot create " + folder.getFullPathName(), StatusLine::warning);
    else if (mapping().saveProfile (typed))
        processor.setStatus ("Profile saved: " + typed);
    else
        processor.setStatus ("Could not write the profile file.", StatusLine::warning);
    // Runs after failures as well, so the chooser matches what is on disk either way.
    refreshProfileList();
}

void MidiPanel::deleteProfile()
{
    const auto name = profileChooser.getText();
    if (name.isEmpty())
        return;
    // The name is captured by value, so the profile named in the question is the one deleted, even
    // if the chooser has moved on by the time of the answer. The file goes, while the bindings in
    // use stay as they are.
    services.ask ("DELETE PROFILE?", "Delete the profile \"" + name + "\" from disk?", {"DELETE", "CANCEL"},
                  [safe = juce::Component::SafePointer<MidiPanel> (this), name] (int choice)
                  {
                      if (safe == nullptr || choice != 0)
                          return;
                      if (const auto file = MidiMapping::profileFile (name); file.existsAsFile())
                          file.deleteFile();
                      safe->refreshProfileList();
                  });
}

//==============================================================================
void MidiPanel::resized()
{
    // Lays out four columns from left to right and then fills them. Sizes are clamped to the room
    // left, so a small panel gives empty rectangles instead of negative ones.
    const int x0 = 4, y0 = 2;
    const int w = std::max (getWidth() - 8, 0), h = std::max (getHeight() - 4, 0);
    int x = x0, left = w;
    // Takes the gap and then the column from the remaining width. At a panel width of 308 there
    // are 300 to share: 200 for the first column, a gap of 10, 90 for the second and nothing for
    // the others.
    const auto column = [&x, &left, y0, h] (int width, int gap)
    {
        const int g = std::min (gap, left);
        x += g;
        left -= g;
        const int cw = std::min (width, left);
        juce::Rectangle<int> r (x, y0, cw, h);
        x += cw;
        left -= cw;
        return r;
    };
    sections[inputOutput] = column (200, 0);
    sections[padNotes] = column (184, 10);
    sections[learnButtons] = column (204, 10);
    // Asks for all the remaining width; the gap is taken off first and the clamp does the rest. At
    // a panel width of 808, 192 remain, so the column gets 182 and ends at 804, inside the margin
    // of 4.
    sections[controllerBindings] = column (left, 10);

    // The part of a section below its title: 10 in from each side, 16 from the top and 6 from the
    // bottom.
    const auto content = [this] (int section)
    {
        const auto r = sections[(size_t)section];
        return juce::Rectangle<int> (r.getX() + 10, r.getY() + 16, std::max (r.getWidth() - 20, 0),
                                     std::max (r.getHeight() - 22, 0));
    };
    // Puts two components side by side with 6 between them. Callers pass half the width less 3 for
    // equal halves: a row of 180 gives 87, 6 and 87.
    const auto split = [] (juce::Rectangle<int> row, int firstWidth, juce::Component& a, juce::Component& b)
    {
        firstWidth = juce::jlimit (0, row.getWidth(), firstWidth);
        a.setBounds (row.withWidth (firstWidth));
        b.setBounds (row.withLeft (std::min (row.getX() + firstWidth + 6, row.getRight())));
    };

    {
        auto area = content (inputOutput);
        const int r = area.getWidth();
        split (area.removeFromTop (std::min (46, area.getHeight())), r / 2 - 3, midiModeStepper, inputChannelStepper);
        keysPadStepper.setBounds (area.removeFromTop (std::min (46, area.getHeight())));
        // Three rows of keys share what the steppers leave, after 8 for the two gaps, up to 36
        // each: 110 left gives (110 - 8) / 3 = 34.
        const int c = std::max (std::min ((area.getHeight() - 8) / 3, 36), 0);
        split (area.removeFromTop (std::min (c, area.getHeight())), (int)(0.45f * (float)r) - 3, channelBankKey,
               followBankKey);
        area.removeFromTop (std::min (4, area.getHeight()));
        autoBankKey.setBounds (area.removeFromTop (std::min (c, area.getHeight())));
        area.removeFromTop (std::min (4, area.getHeight()));
        split (area.removeFromTop (std::min (c, area.getHeight())), r / 2 - 3, midiOutKey, midiThruKey);
    }
    {
        auto area = content (learnButtons);
        const int cw = area.getWidth();
        cancelLearnKey.setBounds (area.removeFromBottom (std::min (34, area.getHeight())));
        area.removeFromBottom (std::min (6, area.getHeight()));
        const int top = sections[learnButtons].getY() + 17;
        const int pitch = std::max (area.getBottom() - top, 0) / 4;
        // Keys that would be lower than 12 get no height at all: a pitch of 14 still gives keys of
        // 12, a pitch of 13 hides them.
        const int keyH = pitch - 2 < 12 ? 0 : pitch - 2;
        for (int i = 0; i < learnKeys.size(); ++i)
            learnKeys[i]->setBounds (area.getX() + (i % 2) * (cw / 2), top + (i / 2) * pitch, std::max (cw / 2 - 4, 0),
                                     keyH);
    }
    {
        auto area = content (controllerBindings);
        const int X = area.getWidth();
        // Rows are taken from the bottom upwards, so their order here is the reverse of the screen
        // and the binding list gets whatever height remains.
        auto bottom = area.removeFromBottom (std::min (34, area.getHeight()));
        const int third = std::max ((X - 8) / 3, 0);
        saveAsKey.setBounds (bottom.removeFromLeft (std::min (third, bottom.getWidth())));
        bottom.removeFromLeft (std::min (4, bottom.getWidth()));
        deleteKey.setBounds (bottom.removeFromLeft (std::min (third, bottom.getWidth())));
        bottom.removeFromLeft (std::min (4, bottom.getWidth()));
        // Takes the rest of the row, including what the division by three left over: of 162, the
        // first two keys get 51 each and this one 52.
        defaultsKey.setBounds (bottom);
        area.removeFromBottom (std::min (4, area.getHeight()));
        auto profileRow = area.removeFromBottom (std::min (30, area.getHeight()));
        loadKey.setBounds (profileRow.removeFromRight (std::min (70, profileRow.getWidth())));
        profileRow.removeFromRight (std::min (6, profileRow.getWidth()));
        profileChooser.setBounds (profileRow.getX(), profileRow.getY() + 1, profileRow.getWidth(),
                                  std::max (profileRow.getHeight() - 2, 0));
        area.removeFromBottom (std::min (6, area.getHeight()));
        auto removeRow = area.removeFromBottom (std::min (32, area.getHeight()));
        removeKey.setBounds (removeRow.removeFromRight (std::min (104, removeRow.getWidth())));
        area.removeFromBottom (std::min (4, area.getHeight()));
        bindingList.setBounds (area);
    }
}

// Draws the section frames and the pad grid; the notes are read live from the mapping, not from a
// copy.
void MidiPanel::paint (juce::Graphics& g)
{
    auto& processor = services.processor();
    const bool channelBank = processor.midiMapping.channelSelectsBank.load();
    const juce::String padTitle =
        channelBank ? juce::String ("PAD NOTES")
                    : "PAD NOTES  BANK "
                          + juce::String::charToString ((juce::juce_wchar)('A' + processor.padTable.getActiveBank() % 26));
    // Indexed by the section constants, so the order must match those and not the columns on
    // screen, where INPUT / OUTPUT comes first.
    const juce::String titles[]{padTitle, "INPUT / OUTPUT", "LEARN BUTTONS", "CONTROLLER BINDINGS"};
    for (int i = 0; i < numSections; ++i)
        drawSectionTitle (g, sections[(size_t)i].toFloat().reduced (0.5f), titles[i]);

    const auto& palette = ThemePalette::get();
    const auto& screen = ThemePalette::screen();
    auto& m = processor.midiMapping;
    // A single-pad learn takes precedence over a bulk learn. If neither runs, the value stays
    // negative and matches no cell, since cells have pad numbers from 0.
    int learning = m.padLearnPad.load();
    if (learning < 0)
        learning = m.bulkLearnPad.load();
    for (int cell = 0; cell < MidiMapping::padsPerBank; ++cell)
    {
        const int pad = cellPad (cell);
        const auto box = cellBounds (cell).toFloat().reduced (3.0f, 2.0f);
        if (box.isEmpty())
            continue;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)20));
        g.fillRoundedRectangle (box, 3.0f);
        const bool learnt = pad == learning;
        drawInsetField (g, box, 3.0f, learnt ? palette[39].withAlpha ((juce::uint8)153) : screen[0], false);
        g.setColour (screen[4]);
        g.setFont (FontSet::font (1, 10.0f));
        // The position within the bank, counted from 1, so it stays the same when the grid shows
        // another bank.
        g.drawText (juce::String (cell + 1), box.withTrimmedLeft (4.0f).withHeight (12.0f),
                    juce::Justification::topLeft, false);
        g.setColour (screen[3]);
        g.setFont (FontSet::font (4, 13.0f));
        g.drawFittedText (learnt ? juce::String ("LEARN") : noteName (m.padNotes[(size_t)pad].load()),
                          box.withTrimmedTop (6.0f).toNearestInt(), juce::Justification::centred, 1, 0.7f);
    }
}

void MidiPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE's ListBox may ask for rows past the end of the content, so the index is checked before
    // use.
    if (row < 0 || row >= (int)rows.size())
        return;
    const auto& binding = rows[(size_t)row].second;
    const auto& screen = ThemePalette::screen();
    if (selected)
        g.fillAll (ThemePalette::get()[30].withAlpha ((juce::uint8)89));
    // The control's name goes in the left half and its target in the right: at a width of 300 the
    // name spans 6 to 142 and the target 150 to 294.
    const int middle = width / 2;
    g.setColour (screen[5]);
    g.setFont (FontSet::font (3, 12.0f));
    g.drawText (binding.sourceName(), 6, 0, std::max (middle - 8 - 6, 0), height, juce::Justification::centredLeft,
                true);
    g.setColour (screen[3]);
    g.setFont (FontSet::font (0, 13.0f));
    g.drawText (binding.target.name(), middle, 0, std::max (width - 6 - middle, 0), height,
                juce::Justification::centredLeft, true);
}

// The hint has to be drawn here because the list is a child and would cover anything from paint().
// That is why replaceRows() repaints the whole panel and not just the list.
void MidiPanel::paintOverChildren (juce::Graphics& g)
{
    if (!rows.empty())
        return;
    g.setColour (ThemePalette::screen()[4]);
    g.setFont (FontSet::font (0, 13.0f));
    g.drawFittedText ("No controller bindings yet.\nRight-click a knob > MIDI Learn,\nor use the LEARN keys.",
                      bindingList.getBounds().reduced (10), juce::Justification::centred, 3, 0.9f);
}

} // namespace tsr::ui
