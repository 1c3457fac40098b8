/*
 * Connects the project page's keys and steppers to the processor and to the saved UI state. The
 * constructor loads the stored settings silently, and after that each change is written back
 * through setSetting() and, where needed, passed to an optional callback. refresh() brings the
 * controls in line with changes made elsewhere and keeps the missing-file count that paint()
 * shows. Actions that wait for a dialog or question hold a SafePointer, because the panel may be
 * deleted before the answer arrives. resized() computes the section rectangles first, and both the
 * controls and the painted text are placed from them.
 */
#include "ProjectPanel.h"

#include "platform/PlatformPaths.h"
#include "processor/TSRProcessor.h"
#include "ui/look/ColourPicker.h"
#include "ui/look/FontSet.h"
#include "ui/look/LookSettings.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"
#include "ui/panels/ReplaceQuestion.h"

#include <cmath>

namespace tsr::ui
{
namespace
{

// Banks count from 0, so bank 0 gives A and bank 2 gives C; the remainder makes an index of
// maxBanks start again at A.
juce::String bankLetter (int bank)
{
    return juce::String::charToString ((juce::juce_wchar)('A' + (bank % PadTable::maxBanks)));
}

/** Takes up to size from what is left of a row, after a gap of up to gap. */
struct RowCursor
{
    int x, right;
    // Call width() with the returned start before the next take(), because it measures up to the
    // current x. With x 0 and right 100, take (80) returns 0 with width 80, then take (40, 8)
    // returns 88 with width 12, and later calls return 100 with width 0.
    int take (int size, int gap = 0)
    {
        x += std::min (gap, std::max (right - x, 0));
        const int start = x;
        x += std::min (size, std::max (right - x, 0));
        return start;
    }
    int width (int start) const { return x - start; }
};

/** Macro i's row in the HOST MACROS section: two columns of four, 24 px apart. */
juce::Rectangle<int> macroRow (juce::Rectangle<int> section, int i)
{
    // The 48 px are a 12 px margin on each side and the 24 px between the columns. In a section of
    // 448 by 102 at the origin, macro 5 is in column 1, row 1, and its row lies at x 236, y 38 and
    // measures 200 by 18.
    const int w = std::max ((section.getWidth() - 48) / 2, 0);
    const int h = section.getHeight() < 23 ? 0 : (section.getHeight() - 22) / 4;
    return {section.getX() + 12 + (i / 4) * (w + 24), section.getY() + 18 + (i % 4) * h, w, std::max (h - 2, 0)};
}
} // namespace

// The stored value is a position in exportRates, not a rate in hertz. Clamping it means a setting
// out of range still selects an existing entry.
int ProjectPanel::rateIndexFor (const juce::var& exportRate)
{
    return juce::jlimit (0, (int)exportRates.size() - 1, (int)exportRate);
}

// This setting is stored as the number of bits, unlike the rate, which is stored as an index.
// Every value other than 16 and 32 falls back to the middle entry.
int ProjectPanel::bitsIndexFor (const juce::var& exportBits)
{
    const int bits = exportBits;
    return bits == 16 ? 0 : (bits == 32 ? 2 : 1);
}

int ProjectPanel::scaleIndexFor (float scale)
{
    // Of two factors equally near the smaller wins: only a strictly nearer one replaces it.
    int best = 0;
    // The margin of one millionth keeps float rounding from deciding between two factors that are
    // equally near.
    for (int i = 1; i < (int)scaleFactors.size(); ++i)
        if (std::abs (scaleFactors[(size_t)i] - scale) < std::abs (scaleFactors[(size_t)best] - scale) - 1.0e-6f)
            best = i;
    return best;
}

int ProjectPanel::padLightIndexFor (const juce::var& padLight)
{
    return juce::jlimit (0, 3, (int)padLight);
}

// The order matters here: the stored values go into the steppers before the onChange handlers
// exist, and the panel registers for refreshes only when the controls are complete.
ProjectPanel::ProjectPanel (EditorServices& s) : services (s)
{
    auto& settings = services.processor().getUiState();

    addBankKey.setTooltip ("Add the next bank (up to Z). Banks are only created when you ask.");
    collectKey.setTooltip ("Copy every sample used by this project into one folder and point the pads to the "
                           "copies. Originals are never moved.");
    relinkKey.setTooltip (
        "Search a folder (and its sub-folders) for files that are missing and reconnect them by name.");
    exportKey.setTooltip ("Render the selected pad (one hit, with its envelope and effects) to a WAV file. The "
                          "source sample is never changed. The output never clips: a hot render is turned down "
                          "and the change is reported.");
    resampleKey.setTooltip ("Render the selected pad through its effect chain into a new sample on the next free "
                            "pad (neutral settings). The original pad stays as it is; the render is saved in "
                            "Documents/ovrix Tessara/Renders.");
    screenStepper.setTooltip ("COLOR: dark display with an amber waveform. LCD: backlit green dot-matrix display.");
    sizeStepper.setTooltip ("Window size. You can also drag the lower right corner of the window.");
    padLightStepper.setTooltip ("Colour of the pad backlight: BLUE, ORANGE (classic), RAINBOW (a colour per pad) or "
                                "CUSTOM (COLOUR...). A single pad can have its own colour: right-click it > Pad "
                                "colour.");
    colourKey.setTooltip ("Pick the CUSTOM pad colour (switches PAD LIGHT to CUSTOM).");
    keyboardKey.setTooltip ("Play pads from the computer keyboard (1-4 / Q-R / A-F / Z-V like the pad grid, [ ] = "
                            "bank). Only while the plug-in window has focus and no text field is being edited.");
    idleLightsKey.setTooltip ("Idle light show: after 30 s without use the pads play colour patterns, until the "
                              "next click, key, MIDI note or pad hit.");

    for (int i = 0; i < 8; ++i)
    {
        auto* key = macroKeys.add (new HardwareButton ("X", HardwareButton::grey, HardwareButton::onCap));
        key->setTooltip ("Unassign this host macro.");
        // The lambda copies i, so each key keeps its own macro number after the loop has ended.
        key->onClick = [this, i] { services.processor().setMacroTarget (i, -1, -1); };
    }

    // The initial values, none of them announced.
    rateStepper.setIndex (rateIndexFor (settings.getProperty ("exportRate", 0)), juce::dontSendNotification);
    bitsStepper.setIndex (bitsIndexFor (settings.getProperty ("exportBits", 24)), juce::dontSendNotification);
    fxStepper.setIndex ((bool)settings.getProperty ("exportDry", false) ? 1 : 0, juce::dontSendNotification);
    screenStepper.setIndex (settings.getProperty ("theme", "color").toString() == "lcd" ? 1 : 0,
                            juce::dontSendNotification);
    // A saved scale need not equal one of the factors, so the stepper shows the nearest. Without a
    // saved value, 0.9 is looked up.
    sizeStepper.setIndex (scaleIndexFor ((float)settings.getProperty ("scale", 0.9)), juce::dontSendNotification);
    padLightStepper.setIndex (padLightIndexFor (settings.getProperty ("padLight", 0)), juce::dontSendNotification);

    const std::pair<HardwareButton*, const char*> toggles[]{
        {&keyboardKey, "keyboard"}, {&hitSelectsKey, "selectOnHit"}, {&idleLightsKey, "idleLights"}};
    for (const auto& [key, property] : toggles)
    {
        key->setClickingTogglesState (true);
        key->setLed (ThemePalette::get()[ThemePalette::ledGreen], {});
        // A property that has never been saved counts as on for all three keys.
        key->setToggleState ((bool)settings.getProperty (property, true), juce::dontSendNotification);
        // The button flips its toggle state before onClick runs, so the handler reads the new
        // state. The init captures copy the key pointer and the property name, which are
        // structured bindings local to this loop.
        key->onClick = [this, key = key, name = juce::Identifier (property)]
        { setSetting (name, key->getToggleState()); };
    }

    addBankKey.onClick = [this] { services.processor().padEdits.addBank(); };
    clearBankKey.onClick = [this] { clearBank(); };
    collectKey.onClick = [this] { collectSamples(); };
    relinkKey.onClick = [this] { relinkMissing(); };
    exportKey.onClick = [this] { exportPad(); };
    resampleKey.onClick = [this] { resample(); };
    colourKey.onClick = [this] { pickColour(); };

    rateStepper.onChange = [this] (int index) { setSetting ("exportRate", index); };
    // bitsForIndex() turns the position into a bit count before it is saved, which is the form
    // bitsIndexFor() reads back.
    bitsStepper.onChange = [this] (int index) { setSetting ("exportBits", bitsForIndex (index)); };
    fxStepper.onChange = [this] (int index) { setSetting ("exportDry", index == 1); };
    screenStepper.onChange = [this] (int index)
    {
        // The constructor compares the saved text with "lcd", so the spelling here and there must
        // stay the same.
        setSetting ("theme", index == 1 ? "lcd" : "color");
        if (onThemeChange != nullptr)
            onThemeChange (index == 1);
    };
    sizeStepper.onChange = [this] (int index)
    {
        // The index is clamped before the array access, and the factor itself is saved rather than
        // its position.
        const float factor = scaleFactors[(size_t)juce::jlimit (0, (int)scaleFactors.size() - 1, index)];
        setSetting ("scale", factor);
        if (onScaleChange != nullptr)
            onScaleChange (factor);
    };
    padLightStepper.onChange = [this] (int index)
    {
        // The setting and the light mode are both updated before the callback, so whatever it
        // triggers already finds the new mode. pickColour() repeats these steps for CUSTOM.
        setSetting ("padLight", index);
        setPadLightMode (index);
        if (onPadLightChange != nullptr)
            onPadLightChange (index);
    };

    for (auto* c : std::initializer_list<juce::Component*>{
             &addBankKey, &clearBankKey, &collectKey, &relinkKey, &rateStepper, &bitsStepper, &fxStepper, &exportKey,
             &resampleKey, &screenStepper, &sizeStepper, &padLightStepper, &colourKey, &keyboardKey, &hitSelectsKey,
             &idleLightsKey})
        addAndMakeVisible (c);
    for (auto* key : macroKeys)
        addAndMakeVisible (key);

    // Paired with the removal in the destructor, which ends the registration before the controls
    // it updates are destroyed.
    services.addRefreshable (this);
}

ProjectPanel::~ProjectPanel()
{
    services.removeRefreshable (this);
}

void ProjectPanel::setSetting (const juce::Identifier& name, const juce::var& value)
{
    // The null undo manager means that changes to settings do not become undoable steps.
    services.processor().getUiState().setProperty (name, value, nullptr);
}

//==============================================================================
void ProjectPanel::refresh()
{
    auto& processor = services.processor();
    auto& pads = processor.padTable;
    const int numBanks = pads.getNumBanks();

    int missing = 0;
    {
        // Pad states are counted under the table's lock, and the block releases it before any
        // component is touched.
        const juce::ScopedLock sl (pads.getLock());
        for (int p = 0; p < numBanks * PadTable::padsPerBank; ++p)
            missing += pads.pad (p).state == LoadState::fileMissing ? 1 : 0;
    }
    // paint() draws the stored count, so a full repaint is requested only when the number has
    // changed.
    if (missing != missingCount)
    {
        missingCount = missing;
        repaint();
    }
    relinkKey.setEnabled (missingCount > 0);

    const int light = padLightIndexFor (processor.getUiState().getProperty ("padLight", 0));
    // The setting can change without this stepper, for instance through the colour picker. The
    // index is corrected without a notification, as one would run onChange and write the setting
    // again.
    if (light != padLightStepper.getIndex())
        padLightStepper.setIndex (light, juce::dontSendNotification);

    // The window can also be resized by dragging, so the stepper follows the scale really in use,
    // rounded to the nearest factor. The saved scale is not touched here.
    if (scaleInUse != nullptr)
        if (const int size = scaleIndexFor (scaleInUse()); size != sizeStepper.getIndex())
            sizeStepper.setIndex (size, juce::dontSendNotification);

    addBankKey.setEnabled (numBanks < PadTable::maxBanks);
    // Export, resample and collect are disabled together while the processor reports a running
    // job.
    const bool idle = !processor.getJobState().busy.load();
    for (auto* key : {&exportKey, &resampleKey, &collectKey})
        key->setEnabled (idle);

    // Macro names are read afresh in paint() and no copy is kept to compare with, so this section
    // is redrawn on each refresh.
    repaint (sections[hostMacros]);
}

//==============================================================================
void ProjectPanel::clearBank()
{
    // The bank is fixed when the question opens. The answer therefore applies to the bank named in
    // the title, even if another one has become active meanwhile.
    const int bank = services.processor().padTable.getActiveBank();
    services.ask ("CLEAR BANK " + bankLetter (bank) + "?",
                  "Remove the samples of all 16 pads in this bank? (Ctrl+Z in the Sample Editor undoes it.)",
                  {"CLEAR", "CANCEL"},
                  [safe = juce::Component::SafePointer<ProjectPanel> (this), bank] (int choice)
                  {
                      // Choice 0 is CLEAR, the first button in the list; any other answer leaves
                      // the bank as it is.
                      if (safe == nullptr || choice != 0)
                          return;
                      auto& processor = safe->services.processor();
                      auto& pads = processor.padEdits;
                      // With 16 pads to a bank, bank 2 covers pads 32 to 47. The last argument is
                      // true only for the first pad of the run, so the pads have to be handled in
                      // this order.
                      for (int p = bank * PadTable::padsPerBank; p < (bank + 1) * PadTable::padsPerBank; ++p)
                          pads.putPadContent (p, pads.capturePadContent (p).withoutSample(), "Clear bank",
                                              p == bank * PadTable::padsPerBank);
                      // Listeners are notified once, after the last pad has been replaced.
                      processor.sendChangeMessage();
                  });
}

// Serves file choosers as well as folder choosers, depending on flags. onChosen gets the first
// selected entry and is not called when the selection is empty, as after a cancel.
void ProjectPanel::launchFolderChooser (const juce::String& title, const juce::File& start, int flags,
                                        const juce::String& patterns, std::function<void (const juce::File&)> onChosen)
{
    EditorEnvironment::ChooserRequest request;
    request.title = title;
    request.initial = start;
    request.patterns = patterns;
    request.flags = flags;
    // One chooser at a time: the new handle closes the old one, whose answer is then dropped.
    fileChooser.reset();
    fileChooser = EditorEnvironment::current().launchChooser (
        request,
        [safe = juce::Component::SafePointer<ProjectPanel> (this), onChosen] (const juce::Array<juce::File>& files)
        {
            // The callers' onChosen functions capture a plain this, so the SafePointer has to be
            // tested before they are called.
            if (safe != nullptr && !files.isEmpty())
                onChosen (files.getFirst());
        });
}

void ProjectPanel::collectSamples()
{
    launchFolderChooser ("Collect samples into...", platform::userDocumentsFolder(),
                         juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, {},
                         [this] (const juce::File& folder) { services.processor().collectSamples (folder); });
}

void ProjectPanel::relinkMissing()
{
    launchFolderChooser ("Find missing samples in...", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                         juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, {},
                         [this] (const juce::File& folder) { services.processor().relinkMissing (folder); });
}

void ProjectPanel::exportPad()
{
    auto& processor = services.processor();
    const int pad = PadTable::clampPad (services.selectedPad());
    juce::String name;
    {
        // The name is copied under the lock, which is released before the dialog opens. An empty
        // name becomes "pad", so the suggestion is then pad.wav.
        const juce::ScopedLock sl (processor.padTable.getLock());
        name = processor.padTable.pad (pad).displayName();
    }
    const auto suggested = platform::userDocumentsFolder().getChildFile (
        juce::File::createLegalFileName (name.isEmpty() ? juce::String ("pad") : name) + ".wav");

    // No overwrite warning from the dialog: it would ask about the name as typed, before the
    // extension becomes ".wav"; the question comes for the file that will really be written.
    launchFolderChooser (
        "Export pad as WAV", suggested,
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, "*.wav",
        [this, pad] (const juce::File& chosen)
        {
            // exportFileFor() is applied first, so the replace question and the export both deal
            // with the same final file. The pad number was fixed when the dialog opened.
            writeAskingBeforeReplacing (
                services, ProjectJobs::exportFileFor (chosen), "the export of " + padCode (pad),
                [safe = juce::Component::SafePointer<ProjectPanel> (this), pad] (const juce::File& file)
                {
                    // The replace question can outlive the panel too, so it needs a SafePointer of
                    // its own besides the one in launchFolderChooser().
                    if (safe == nullptr)
                        return;
                    // Rate, bits and effects are read only now, so changes made to the steppers
                    // while a dialog was open still count. Index 1 of fxStepper is the same choice
                    // that is saved as exportDry.
                    const double rate = exportRates[(size_t)safe->rateStepper.getIndex()];
                    safe->services.processor().exportPad (pad, file, rate,
                                                          bitsForIndex (safe->bitsStepper.getIndex()),
                                                          safe->fxStepper.getIndex() == 1);
                });
        });
}

void ProjectPanel::resample()
{
    auto& processor = services.processor();
    const int pad = PadTable::clampPad (services.selectedPad());
    // The search begins behind the selected pad, so for pad 5 it starts at 6 and free pads before
    // it are not considered. A negative result means there is none.
    if (const int target = processor.padTable.nextFreePad (pad + 1); target >= 0)
    {
        processor.resamplePad (pad, target);
        return;
    }
    services.ask ("NO FREE PAD",
                  "There is no free pad after " + padCode (pad) + ". Create a new bank for the resampled sound?",
                  {"CREATE BANK", "CANCEL"},
                  [safe = juce::Component::SafePointer<ProjectPanel> (this), pad] (int choice)
                  {
                      if (safe == nullptr || choice != 0)
                          return;
                      auto& p = safe->services.processor();
                      // If no bank could be added there is nowhere to render to, so the action
                      // ends without starting a job.
                      if (!p.padEdits.addBank())
                          return;
                      // The free pad is searched for again, because the pads may have changed
                      // while the question was open.
                      if (const int target = p.padTable.nextFreePad (pad + 1); target >= 0)
                          p.resamplePad (pad, target);
                  });
}

void ProjectPanel::pickColour()
{
    showColourPicker (colourKey, customPadColour,
                      [safe = juce::Component::SafePointer<ProjectPanel> (this)] (juce::Colour colour)
                      {
                          if (safe == nullptr)
                              return;
                          // Opacity is forced to full before saving. The text is eight lower-case
                          // hex digits with alpha first, so pure red is stored as ffff0000.
                          const auto c = colour.withAlpha ((juce::uint8)0xff);
                          safe->setSetting ("padColour", juce::String::toHexString ((juce::int64)c.getARGB())
                                                             .paddedLeft ('0', 8)
                                                             .toLowerCase());
                          safe->setSetting ("padLight", padLightCustom);
                          customPadColour = c;
                          setPadLightMode (padLightCustom);
                          // Setting the index silently skips the stepper's onChange, which is why
                          // the setting, the mode and the callback are handled here one by one.
                          safe->padLightStepper.setIndex (padLightCustom, juce::dontSendNotification);
                          if (safe->onPadLightChange != nullptr)
                              safe->onPadLightChange (padLightCustom);
                      });
}

//==============================================================================
void ProjectPanel::layoutSections()
{
    const int innerX = 4, innerY = 2;
    const int innerW = std::max (getWidth() - 8, 0), innerH = std::max (getHeight() - 4, 0);
    // Half the width less 5 px on the left and a gap of 10 make equal columns for an even width: a
    // panel 808 px wide has 800 inside, giving 395 + 10 + 395.
    const int left = std::min (innerW, innerW / 2 - 5);
    const int gap = std::min (10, std::max (innerW - left, 0));
    const int rightX = innerX + left + gap, rightW = std::max (innerW - left - gap, 0);

    RowCursor column{innerY, innerY + innerH};
    const int banksY = column.take (56);
    sections[banks] = {innerX, banksY, left, column.width (banksY)};
    const int filesY = column.take (56, 6);
    sections[sampleFiles] = {innerX, filesY, left, column.width (filesY)};
    // Asking for the whole inner height takes whatever is left. In a panel 404 px high the banks
    // start at y 2, the files at 64, and this section at 126 with 276 px.
    const int renderY = column.take (innerH, 6);
    sections[render] = {innerX, renderY, left, column.width (renderY)};

    RowCursor right{innerY, innerY + innerH};
    const int displayY = right.take (110);
    sections[displayInput] = {rightX, displayY, rightW, right.width (displayY)};
    const int macrosY = right.take (innerH, 6);
    sections[hostMacros] = {rightX, macrosY, rightW, right.width (macrosY)};
}

void ProjectPanel::resized()
{
    // The rectangles must be current before any control is placed, because the content areas and
    // macro rows below are cut from them.
    layoutSections();

    // Each section's controls start 12 px in and 17 px down; its content is 24 px narrower.
    const auto content = [this] (int section)
    {
        const auto r = sections[(size_t)section];
        return juce::Rectangle<int> (r.getX() + 12, r.getY() + 17, std::max (r.getWidth() - 24, 0),
                                     std::max (r.getHeight() - 17, 0));
    };
    // Places controls left to right in a row of the area, each up to its width, gap apart.
    const auto placeRow = [] (juce::Rectangle<int> area, int height, int gap,
                              std::initializer_list<std::pair<juce::Component*, int>> items)
    {
        RowCursor row{area.getX(), area.getRight()};
        const int h = std::max (0, std::min (height, area.getHeight()));
        // The first control gets no gap before it. When the row runs out, the control at the edge
        // is narrowed and those after it get width 0.
        int g = 0;
        for (const auto& [component, width] : items)
        {
            const int x = row.take (width, g);
            component->setBounds (x, area.getY(), row.width (x), h);
            g = gap;
        }
    };
    // The row of keys below a row of steppers: 4 px down, up to 36 px high.
    const auto belowSteppers = [] (juce::Rectangle<int> area, int top)
    {
        // The area is passed by value, so trimming it here leaves the caller's rectangle
        // unchanged.
        area.removeFromTop (top);
        area.removeFromTop (std::min (4, area.getHeight()));
        return area;
    };

    // The content starts 17 px down, so a height of 22 less than the section's leaves 5 px free
    // below the keys: 34 px keys in a 56 px section.
    placeRow (content (banks), sections[banks].getHeight() - 22, 8, {{&addBankKey, 112}, {&clearBankKey, 120}});
    placeRow (content (sampleFiles), sections[sampleFiles].getHeight() - 22, 8, {{&collectKey, 170}, {&relinkKey, 156}});

    const auto renderArea = content (render);
    const int renderTop = std::min (46, renderArea.getHeight());
    placeRow (renderArea, renderTop, 6, {{&rateStepper, 104}, {&bitsStepper, 84}, {&fxStepper, 104}});
    placeRow (belowSteppers (renderArea, renderTop), 36, 8, {{&exportKey, 146}, {&resampleKey, 124}});

    const auto displayArea = content (displayInput);
    const int displayTop = std::min (46, displayArea.getHeight());
    placeRow (displayArea, displayTop, 6,
              {{&screenStepper, 104}, {&sizeStepper, 96}, {&padLightStepper, 104}, {&colourKey, 72}});
    // Cuts 14 px off the top only, so the key ends level with the steppers beside it and is 32 px
    // high in a full 46 px row.
    colourKey.setBounds (colourKey.getBounds().withTrimmedTop (std::min (14, displayTop)));
    const auto keysArea = belowSteppers (displayArea, displayTop);
    // The 16 px are the two gaps of 8 between three keys. A content width of 371 gives keys of 118
    // px.
    const int keyWidth = std::max ((keysArea.getWidth() - 16) / 3, 0);
    placeRow (keysArea, 36, 8, {{&keyboardKey, keyWidth}, {&hitSelectsKey, keyWidth}, {&idleLightsKey, keyWidth}});

    for (int i = 0; i < macroKeys.size(); ++i)
    {
        const auto row = macroRow (sections[hostMacros], i);
        // The key takes the last 32 px of its row, or the whole row if that is narrower. paint()
        // ends the macro's name 4 px before it, so the keys must be placed before the names are
        // drawn.
        macroKeys[i]->setBounds (row.withLeft (row.getRight() - std::min (row.getWidth(), 32)));
    }
}

void ProjectPanel::paint (juce::Graphics& g)
{
    // Titles are looked up by section number, so their order must follow the numbering used for
    // sections.
    static const char* const titles[]{"BANKS", "SAMPLE FILES", "RENDER (NON-DESTRUCTIVE)", "DISPLAY & INPUT",
                                      "HOST MACROS (AUTOMATION)"};
    for (int i = 0; i < numSections; ++i)
        drawSectionTitle (g, sections[(size_t)i].toFloat().reduced (0.5f).withTrimmedRight (0.0f), titles[i]);

    const auto& palette = ThemePalette::get();
    auto& processor = services.processor();
    const auto textRight = [] (const juce::Rectangle<int>& section, const juce::Component& after)
    {
        // Text starts 8 px after the control and stops 12 px before the section's edge; the width
        // becomes 0 when the control already reaches that far.
        const int x = after.getRight() + 8;
        return juce::Rectangle<int> (x, after.getY(), std::max (section.getRight() - 12 - x, 0), after.getHeight());
    };

    g.setFont (FontSet::font (0, 13.0f));
    g.setColour (palette[7]);
    const int n = processor.padTable.getNumBanks();
    // The last bank's index is one less than the count, so 3 banks read as "3 banks (A-C)".
    g.drawFittedText (juce::String (n) + " banks (A-" + bankLetter (n - 1) + ")",
                      textRight (sections[banks], clearBankKey), juce::Justification::centredLeft, 1, 1.0f);
    // Uses the count kept by refresh(), so drawing this text does not need the pad table's lock.
    if (missingCount == 0)
        g.drawFittedText ("all found", textRight (sections[sampleFiles], relinkKey), juce::Justification::centredLeft,
                          1, 1.0f);
    else
    {
        g.setColour (palette[32]);
        g.drawFittedText (juce::String (missingCount) + " missing", textRight (sections[sampleFiles], relinkKey),
                          juce::Justification::centredLeft, 1, 1.0f);
    }

    for (int i = 0; i < macroKeys.size(); ++i)
    {
        const auto row = macroRow (sections[hostMacros], i);
        // Holding back 40 px leaves room for the 32 px key, so the label shrinks first in a narrow
        // row. In a row 200 px wide the label takes 30, the name runs from 30 to 164 and the key
        // starts at 168.
        const int labelW = std::max (std::min (row.getWidth() - 40, 30), 0);
        g.setFont (FontSet::font (2, 12.5f));
        g.setColour (palette[6]);
        g.drawText ("M" + juce::String (i + 1), row.withWidth (labelW), juce::Justification::centredLeft, false);
        const auto name = processor.macroTargetName (i);
        g.setFont (FontSet::font (0, 12.5f));
        // The colour depends on the exact text "unassigned" from macroTargetName(), so a change of
        // that wording must be made here as well.
        g.setColour (palette[name == "unassigned" ? 8 : 7]);
        const auto nameArea = row.withLeft (row.getX() + labelW).withRight (macroKeys[i]->getX() - 4);
        g.drawFittedText (name, nameArea, juce::Justification::centredLeft, 1, 0.85f);
    }
}

} // namespace tsr::ui
