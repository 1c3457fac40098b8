/*
 * Draws the sampler's main screen as a header, an info line, a waveform and a status line, and
 * lets the mouse trim the selected pad's region. The panel registers with its services, and
 * refresh() compares the pad table with what was last shown and repaints the parts that differ.
 * The text bands use the same string builders for that comparison and for painting, so the two
 * must stay in step. WaveMouse turns a press into a flag trim, a pad drag or a click through the
 * shared dragEdge and dragging; a trim writes to the pad table and keeps refresh() from reloading
 * the waveform until it ends.
 */
#include "DisplayPanel.h"

#include "engine/analysis/KeyDetection.h"
#include "engine/model/PadParamRules.h"
#include "processor/TSRProcessor.h"
#include "ui/look/DragDescriptions.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/FontSet.h"
#include "ui/look/LookSettings.h"
#include "ui/look/ThemePalette.h"
#include "ui/panels/DisplayText.h"
#include "ui/panels/DotMatrixText.h"

#include <cmath>

namespace tsr::ui
{
namespace
{
constexpr int shortestRegion = 32; // frames a flag drag keeps between S and E
constexpr float flagReach = 7.0f;  // px around a flag that grab it
constexpr int dragStartDistance = 11;

juce::Colour screen (int n)
{
    return ThemePalette::screen()[n];
}

int param (const char* id)
{
    return paramIndexForId (id);
}

/** The loop the waveform shows for a row: none unless the pad loops. */
std::pair<int, int> shownLoop (const ParamRow& row)
{
    static const int loopMode = param ("loopmode");
    if (std::lround (row.value (loopMode)) == 0)
        return {0, 0};
    const int start = row.loopStart.load();
    // The two ends are loaded one after the other, so the maximum keeps the loop from running
    // backwards if they change in between.
    return {start, std::max (start, row.loopEnd.load())};
}
} // namespace

void drawScreenText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                     juce::Justification justification, float height, juce::Colour colour, bool bold)
{
    if (screenThemeIsLcd)
    {
        // bold has no effect on the LCD. The cast picks the 0 to 255 form of withAlpha, and the
        // last argument scales with the height: 17 gives 2.0.
        drawDotMatrixText (g, text, box, justification, colour, colour.withAlpha ((juce::uint8)18),
                           height * 0.11764706f);
        return;
    }
    g.setColour (colour);
    g.setFont (FontSet::font (bold ? 1 : 0, height));
    g.drawFittedText (text, box.getSmallestIntegerContainer(), justification, 1, 0.75f);
}

DisplayPanel::DisplayPanel (EditorServices& s)
    : services (s), flagHold (s.processor().getUndoManager(),
                              [this] { services.processor().regionGesture.endFrom (this, "Trim"); })
{
    waveform.compact = true;
    waveform.showFlags = true;
    waveform.emptyTitle = "DROP AUDIO ON THE SCREEN OR ON A PAD";
    waveform.emptyHint = "or press LOAD   /   WAV  AIFF  FLAC  MP3  OGG";
    waveform.setTooltip ("Click: open the Sample Editor. Drag the S / E flags to trim the start and end.");
    waveform.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (waveform);
    waveform.addMouseListener (&waveMouse, false);
    // The background fills every pixel, so nothing behind the screen is painted with it.
    setOpaque (true);
    services.addRefreshable (this);
}

DisplayPanel::~DisplayPanel()
{
    waveform.removeMouseListener (&waveMouse);
    services.removeRefreshable (this);
}

void DisplayPanel::resized()
{
    const int w = std::max (0, getWidth() - 20);
    const int h = std::max (0, getHeight() - 14);
    const int hh = std::min (h, 28);
    const int ih = std::min (h - hh, 20);
    const int r = h - hh - ih;
    const int sh = std::min (r, 24);
    const int g1 = std::min (r - sh, 3);
    const int g2 = std::min (r - sh - g1, 3);
    headerArea = {10, 7, w, hh};
    infoArea = {10, 7 + hh, w, ih};
    statusArea = {10, 7 + h - sh, w, sh};
    waveArea = {10, 7 + hh + ih + g1, w, r - sh - g1 - g2};
    waveform.setBounds (waveArea);
}

//==============================================================================
void DisplayPanel::refresh()
{
    auto& table = services.processor().padTable;
    const int pad = PadTable::clampPad (services.selectedPad());
    const auto& row = table.row (PadTable::clampRow (pad));
    const auto* sample = row.sample.load();
    const int s = row.regionStart.load();
    const int e = row.regionEnd.load();

    // While a flag is held the drag owns the displayed region, so a reload here would fight the
    // pointer.
    if (dragEdge < 0 &&
        (pad != lastPad || sample != lastSample || s != lastRegionStart || e != lastRegionEnd))
    {
        SampleAsset::Ptr asset;
        {
            // The lock covers just the copy of the asset pointer; the copy keeps the sample alive
            // while the view is set up outside the lock.
            const juce::ScopedLock lock (table.getLock());
            asset = table.pad (pad).asset;
        }
        if (asset != nullptr)
        {
            waveform.setSource (asset);
            if (s > 0 || e < asset->length)
            {
                // A trimmed region is shown with 4% of its length on each side, at least 64
                // frames: 10000 to 20000 shows 9600 to 20400. The lower bound can fall below 0 for
                // a region near the start.
                const double margin = std::max ((e - s) * 0.04, 64.0);
                waveform.setVisibleRange (s - margin, e + margin);
            }
            else
                waveform.setVisibleRange (s, e);
            waveform.regionStart = s;
            waveform.regionEnd = std::max (s, e);
            std::tie (waveform.loopStart, waveform.loopEnd) = shownLoop (row);
        }
        else
            waveform.setSource (nullptr);
        // Recorded for an empty pad too, so that it is not set again on each refresh.
        lastPad = pad;
        lastSample = sample;
        lastRegionStart = s;
        lastRegionEnd = e;
        // The view renders its waveform again itself when the sample or the range changed;
        // the region flags are overlays.
        waveform.repaint();
    }

    followLoopAndPlayhead();

    const auto status = services.processor().getStatus();
    // The serial and not the text is compared, so a repeated message with a new serial starts its
    // display time afresh.
    if (status.serial != statusSerial)
    {
        statusSerial = status.serial;
        statusText = status.text;
        statusLevel = status.level;
        statusTime = EditorEnvironment::current().highResolutionMillis();
    }

    // Comes last so that the status key already sees a new message; it also notices when the old
    // one has run out.
    followTexts();
}

void DisplayPanel::followTexts()
{
    const int pad = PadTable::clampPad (services.selectedPad());
    const auto record = selectedRecord (pad);
    const auto [infoLeft, infoRight] = infoTexts (record, pad);
    const auto line = statusLine();
    // Each key holds what its band draws, and a difference repaints that band alone. In the status
    // key the colour number also stands for height and weight, since statusLine() gives each
    // colour one fixed pair of them.
    const std::pair<const juce::String, juce::Rectangle<int>> bands[] = {
        {headerKey (record, pad), headerArea},
        {infoLeft + "\n" + infoRight, infoArea},
        {line.left + "\n" + line.right + "\n" + juce::String (line.colour), statusArea}};
    juce::String* shown[] = {&shownHeader, &shownInfo, &shownStatusLine};
    for (size_t i = 0; i < std::size (bands); ++i)
        if (*shown[i] != bands[i].first)
        {
            *shown[i] = bands[i].first;
            repaint (bands[i].second);
        }
}

PadRecord DisplayPanel::selectedRecord (int pad) const
{
    auto& table = services.processor().padTable;
    // The return value is copied before the lock is released, so callers work on a record of their
    // own.
    const juce::ScopedLock lock (table.getLock());
    return table.pad (pad);
}

void DisplayPanel::followLoopAndPlayhead()
{
    const auto& row = services.processor().padTable.row (PadTable::clampRow (services.selectedPad()));
    const auto [loopStart, loopEnd] = waveform.asset != nullptr ? shownLoop (row) : std::pair{0, 0};
    const float playhead = row.playhead.load();
    const float shownPlayhead = playhead >= 0.0f ? playhead : -1.0f;
    if (loopStart != waveform.loopStart || loopEnd != waveform.loopEnd)
    {
        waveform.loopStart = loopStart;
        waveform.loopEnd = loopEnd;
        waveform.playhead = shownPlayhead;
        waveform.repaint();
    }
    else if (shownPlayhead != waveform.playhead)
    {
        // Only the playhead moved: the strips it leaves and enters.
        waveform.repaint (waveform.playheadArea());
        // playheadArea() follows waveform.playhead, so the call above marks the old strip and the
        // one below the new strip; the assignment has to stay between them.
        waveform.playhead = shownPlayhead;
        waveform.repaint (waveform.playheadArea());
    }
}

juce::String DisplayPanel::shownStatus() const
{
    return statusLineShowing (statusText, statusTime, EditorEnvironment::current().highResolutionMillis())
               ? statusText
               : juce::String();
}

//==============================================================================
void DisplayPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto from = screen (0).brighter (0.06f), to = screen (1);
    background.draw (
        g, *this, bounds, layerKey (layerKey (0, (std::uint64_t)from.getARGB()), (std::uint64_t)to.getARGB()),
        [&] (juce::Graphics& picture)
        {
            // Every pixel the panel touches, edge pixels whole, as a fill of its clip fills them.
            picture.setGradientFill (juce::ColourGradient (from, bounds.getCentre(), to, bounds.getTopLeft(), true));
            picture.fillAll();
        },
        true);

    // Each band is drawn only where the repaint reaches it: a moving playhead asks for a strip.
    const int pad = PadTable::clampPad (services.selectedPad());
    // One copy serves the header and the info line, so a paint does not mix two states of the pad
    // record.
    const auto record = selectedRecord (pad);
    if (g.clipRegionIntersects (headerArea))
        paintHeader (g, record, pad);
    if (g.clipRegionIntersects (infoArea))
        paintInfo (g, record, pad);
    if (g.clipRegionIntersects (statusArea))
        paintStatus (g);
}

void DisplayPanel::paintHeader (juce::Graphics& g, const PadRecord& record, int pad)
{
    auto header = headerArea.toFloat();
    const float right = std::min (header.getWidth(), 220.0f);
    const auto rightBox = header.removeFromRight (right);

    const auto chip = juce::Rectangle<float> (header.getX(), header.getY(),
                                              std::min (headerArea.getWidth(), 54), header.getHeight());
    g.setColour (screen (3));
    g.fillRoundedRectangle (chip.reduced (0.0f, 2.0f), 1.6f);
    drawScreenText (g, padCode (pad), chip.reduced (3.0f), juce::Justification::centred, 17.0f, screen (0),
                    true);

    bool alert = false;
    const auto name = padHeaderText (record, services.processor().padLoader.isLoadPending (pad), alert);
    auto nameBox = header.withTrimmedLeft (chip.getWidth() + 10.0f);
    drawScreenText (g, name, nameBox, juce::Justification::centredLeft, 18.0f, screen (alert ? 12 : 3), true);

    const auto& pads = services.processor().padTable;
    // The letter is that of the bank in play, which need not hold the selected pad. The remainder
    // keeps it within A to Z: bank 27 shows B.
    const auto bank = juce::String::charToString ((juce::juce_wchar) ('A' + pads.getActiveBank() % 26));
    const bool poly = services.processor().samplerEngine.globalPoly.load();
    drawScreenText (g, "PLAY BANK " + bank + "  " + (poly ? "POLY" : "MONO"), rightBox,
                    juce::Justification::centredRight, 14.5f, screen (5), true);
}

// followTexts() compares this key. Something new drawn by paintHeader() has to be added here too,
// or the band keeps its old picture when that value changes.
juce::String DisplayPanel::headerKey (const PadRecord& record, int pad) const
{
    // What paintHeader reads: the pad, its name line and state, the loading flag, the play
    // bank and the global voice mode.
    auto& processor = services.processor();
    bool alert = false;
    const auto name = padHeaderText (record, processor.padLoader.isLoadPending (pad), alert);
    return padCode (pad) + "\n" + name + "\n" + (alert ? "!" : "") + "\n" +
           juce::String (processor.padTable.getActiveBank() % 26) +
           (processor.samplerEngine.globalPoly.load() ? "P" : "M");
}

std::pair<juce::String, juce::String> DisplayPanel::infoTexts (const PadRecord& record, int pad) const
{
    static const int srcBpm = param ("srcbpm"), tune = param ("tune"), fine = param ("fine"),
                     engine = param ("engine"), timeMode = param ("timemode");
    const auto& table = services.processor().padTable;
    const auto& row = table.row (pad);

    juce::String text = "WAV  AIFF  FLAC  MP3  OGG";
    if (const auto* sample = record.asset.get())
    {
        SampleFacts facts;
        facts.sampleRate = sample->sampleRate;
        facts.channels = sample->numChannels;
        facts.bits = sample->bitsPerSample;
        facts.regionFrames = row.regionEnd.load() - row.regionStart.load();
        facts.sourceBpm = row.value (srcBpm);
        facts.detectedBpm = sample->bpm * sample->tempoFactor.load();
        facts.slice = record.slice;
        const int bank = pad / PadTable::padsPerBank;
        // A key is named when either a tonic or a note is known. Its shift adds the pad's tune,
        // the sample's tune, fine in hundredths and the bank's tune: with a fine of 50, 2 - 1 +
        // 0.5 + 0 = 1.5.
        if (sample->key.tonic >= 0 || sample->key.noteNumber >= 0)
            facts.keyText =
                keyDisplayText (sample->key, row.value (tune) + sample->tune.load() +
                                                 row.value (fine) * 0.01f + table.bankTune (bank));
        if (std::abs (table.bankTune (bank)) > 0.0001f)
            facts.bankTuneText = table.bankTuneText (bank);
        text = sampleInfoLine (facts);
    }
    return {text, paramValueToText (engine, row.value (engine)) + " / " +
                      paramValueToText (timeMode, row.value (timeMode))};
}

void DisplayPanel::paintInfo (juce::Graphics& g, const PadRecord& record, int pad)
{
    auto info = infoArea.toFloat();
    const auto rightBox = info.removeFromRight (std::min (info.getWidth(), 220.0f));
    const auto [left, right] = infoTexts (record, pad);
    drawScreenText (g, left, info, juce::Justification::centredLeft, 14.0f, screen (4), false);
    drawScreenText (g, right, rightBox, juce::Justification::centredRight, 14.0f, screen (4), false);
}

DisplayPanel::StatusLine DisplayPanel::statusLine() const
{
    // A live message comes first, then the focused control, then the hint. A focus counts when
    // both get and set are present, even though neither is called here.
    if (const auto shown = shownStatus(); shown.isNotEmpty())
        return {shown, {}, statusLevel == 1 ? 12 : 5, 14.5f, true};
    if (focus.get != nullptr && focus.set != nullptr)
        return {"> " + focus.label.toUpperCase(), focus.text != nullptr ? focus.text() : juce::String(), 3, 14.5f,
                true};
    return {"TOUCH A CONTROL, THEN TURN THE DATA WHEEL OR USE CURSOR", {}, 4, 13.5f, false};
}

void DisplayPanel::paintStatus (juce::Graphics& g)
{
    const auto area = statusArea.toFloat();
    g.setColour (screen (2));
    g.fillRect (area.withHeight (1.0f));
    const auto box = area.withTrimmedTop (2.0f);

    const auto line = statusLine();
    drawScreenText (g, line.left, box, juce::Justification::centredLeft, line.height, screen (line.colour),
                    line.bold);
    // The focused control's value, flush right in the value colour.
    if (line.right.isNotEmpty())
        drawScreenText (g, line.right, box, juce::Justification::centredRight, line.height, screen (5), line.bold);
}

void DisplayPanel::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, since the waveform would cover a highlight made in paint(). The
    // glass goes on last, over the highlight as well.
    if (dropHighlight)
    {
        g.setColour (screen (5).withAlpha ((juce::uint8)46));
        g.fillRect (waveArea);
        g.setColour (screen (5));
        g.drawRect (waveArea, 2);
    }
    drawScreenGlass (g, getLocalBounds().toFloat(), glass);
}

//==============================================================================
int DisplayPanel::flagNear (float x) const
{
    if (waveform.asset == nullptr)
        return -1;
    // The start is tested first and wins where both flags are in reach: with flags at 100 and 104,
    // a press at 103 takes the start.
    if (std::abs (x - waveform.frameToX (waveform.regionStart)) < flagReach)
        return 0;
    if (std::abs (x - waveform.frameToX (waveform.regionEnd)) < flagReach)
        return 1;
    return -1;
}

void DisplayPanel::WaveMouse::mouseDown (const juce::MouseEvent& e)
{
    panel.dragging = false;
    panel.dragEdge = -1;
    if (!e.mods.isRightButtonDown())
        panel.dragEdge = panel.flagNear (e.getEventRelativeTo (&panel.waveform).position.x);
    const auto target = panel.shownTarget();
    if (panel.dragEdge >= 0 && target.sample == nullptr)
    {
        // The screen has not caught up with the pad's sample: the press takes no flag, and
        // drags nothing.
        panel.dragEdge = -1;
        // With dragEdge at -1, this makes mouseDrag() return at once and mouseUp() skip the click.
        panel.dragging = true;
    }
    if (panel.dragEdge >= 0)
    {
        // A flag in hand is a gesture of its own until the button comes up.
        auto& gesture = panel.services.processor().regionGesture;
        gesture.open (&panel, target.pad, EditorEnvironment::current().highResolutionMillis());
        gesture.hold();
        panel.flagHold.take (target);
    }
}

HeldTarget DisplayPanel::shownTarget()
{
    // A null sample in the result means that the pad is empty or that the waveform still shows
    // something other than what the pad holds now.
    auto target = HeldTarget::of (services.processor(), PadTable::clampPad (services.selectedPad()));
    if (waveform.asset.get() != target.sample)
        target.sample = nullptr;
    return target;
}

void DisplayPanel::WaveMouse::mouseDrag (const juce::MouseEvent& e)
{
    if (panel.dragEdge >= 0)
    {
        panel.waveDrag (e);
        return;
    }
    if (panel.dragging || panel.waveform.asset == nullptr)
        return;
    if (e.getDistanceFromDragStart() >= dragStartDistance)
    {
        panel.dragging = true;
        startPadDrag (&panel.waveform, panel.services.selectedPad(), panel.waveform.asset->name);
    }
}

void DisplayPanel::waveDrag (const juce::MouseEvent& e)
{
    if (waveform.asset == nullptr)
        return;
    // Set before the hold is tried, so a press that loses its flag neither starts a pad drag nor
    // counts as a click.
    dragging = true;
    // The pointer's frame is one of the sample the press found on screen. Once another pad is
    // selected or the pad plays another sample, it means nothing to the region; nor does the
    // drag go on once its hold has ended (an undo, a redo, a load). With dragging still
    // set the rest of the press moves nothing.
    if (!flagHold.move (shownTarget(), [this, &e] { moveFlag (e); }))
    {
        dragEdge = -1;
        // The drag wrote its region straight into the waveform. With dragEdge released, a last
        // start of -2 differs from the real one and makes the next refresh() reload from the
        // table.
        lastRegionStart = -2;
    }
}

void DisplayPanel::moveFlag (const juce::MouseEvent& e)
{
    const auto* sample = waveform.asset.get();
    auto& table = services.processor().padTable;
    const int pad = flagHold.target().pad;
    const auto& row = table.row (pad);

    const float x = e.getEventRelativeTo (&waveform).position.x;
    // x as a fraction of the view's width is mapped onto its frames: 250 of 500 px over 9600 to
    // 20400 gives 15000. The maximum prevents a division by zero.
    int f = juce::roundToInt (waveform.viewStart + x / std::max (waveform.getWidth(), 1) *
                                                       (waveform.viewEnd - waveform.viewStart));
    // Snapping is given a distance of 1.5 ms, 66 frames at 44100 Hz; holding Alt keeps the
    // pointer's own frame.
    if (!e.mods.isAltDown())
        f = sample->findZeroCrossing (f, (int)(sample->sampleRate * 0.0015));

    int start = row.regionStart.load();
    int end = row.regionEnd.load();
    // The dragged flag stops 32 frames short of the other: with the end at 1000, a pointer at 990
    // puts the start at 968.
    if (dragEdge == 0)
        start = std::min (f, end - shortestRegion);
    else
        end = std::max (f, start + shortestRegion);
    // A step recorded meanwhile by something else ended the flag's gesture: the move opens the
    // next one, held as the first was.
    auto& gesture = services.processor().regionGesture;
    gesture.touch (this, pad, EditorEnvironment::current().highResolutionMillis());
    gesture.hold();
    table.setRegion (pad, start, end);
    // The table keeps the region inside the sample; a flag dragged past either end with Alt (no
    // snapping) shows, and names, where the region really is, not where the pointer went.
    start = row.regionStart.load();
    end = row.regionEnd.load();

    const bool isEnd = dragEdge == 1;
    const int point = isEnd ? end : start;
    focus = {};
    focus.label = isEnd ? "Region end" : "Region start";
    focus.text = [point] { return juce::String (point) + " smp"; };
    // These stubs satisfy the test in statusLine(), so the position shows there; setting a value
    // through this focus does nothing.
    focus.get = [] { return 0.0f; };
    focus.set = [] (float) {};
    // refresh() leaves the region alone while a flag is held, so the new ends are shown from here.
    waveform.regionStart = start;
    waveform.regionEnd = std::max (start, end);
    waveform.repaint();
}

void DisplayPanel::WaveMouse::mouseUp (const juce::MouseEvent& e)
{
    // A press on a flag is not a click, even if the pointer never moves.
    if (!panel.dragging && panel.dragEdge < 0 && !e.mods.isRightButtonDown() &&
        !e.mouseWasDraggedSinceMouseDown() && panel.onWaveClick != nullptr)
        panel.onWaveClick();
    // Has to read dragEdge and dragging before they are cleared below. The forced mismatch lets
    // refresh() fit the view to the trimmed region.
    if (panel.dragEdge >= 0 && panel.dragging)
        panel.lastRegionStart = -2;
    panel.flagHold.letGo();
    panel.dragEdge = -1;
    panel.dragging = false;
}

void DisplayPanel::WaveMouse::mouseMove (const juce::MouseEvent& e)
{
    if (panel.waveform.asset == nullptr)
        return;
    // Uses the same reach as mouseDown(), so the resize cursor appears where a press would find a
    // flag.
    panel.waveform.setMouseCursor (panel.flagNear (e.getEventRelativeTo (&panel.waveform).position.x) >= 0
                                       ? juce::MouseCursor::LeftRightResizeCursor
                                       : juce::MouseCursor::PointingHandCursor);
}

} // namespace tsr::ui
