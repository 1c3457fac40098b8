/*
 * Opens, shows and closes the sample editor, for a pad or for a sample of the pool. Each way in
 * first gives the editor its pad or sample and then calls showSampleEditor, which brings it up and
 * takes the keyboard focus. followOpenRequest polls a numbered request in poolEdits and opens its
 * slot once per new serial.
 */
#include "TSREditor.h"

namespace tsr
{

void TSREditor::connectSampleEditor()
{
    sampleEditor.onClose = [this] { closeSampleEditor(); };
    sampleEditor.onLoad = [this] { chooseFilesToPool (-1); };
    // The chassis' TRIM key trims the selected pad.
    auto trimSelected = [this]
    {
        sampleEditor.openPad (selectedPad(), ui::SampleEditor::trim);
        showSampleEditor();
    };
    trimKey.onClick = trimSelected;
}

void TSREditor::editPadSample (int pad)
{
    if (!tsrProcessor.padTable.hasSample (PadTable::clampPad (pad)))
        return;
    // With the instrument on, the selection stays as it is, and the selected pad is what opens,
    // not necessarily the pad passed in.
    if (!tsrProcessor.samplerEngine.instrument.load())
        selectPad (pad);
    sampleEditor.openPad (selectedPad(), ui::SampleEditor::trim);
    showSampleEditor();
    tsrProcessor.setStatus (
        "Editing " + padCode (selectedPad()) + ": trim it here, the FX key (mode 2) has its effects.", 0);
}

void TSREditor::openSampleEditor (int mode)
{
    auto& banks = tsrProcessor.sampleBanks;
    int slot = -1;
    // Chopping from a pad without a sample turns to the current pool slot if that is loaded;
    // otherwise slot stays -1 and the pad opens.
    if (mode == ui::SampleEditor::chop && !tsrProcessor.padTable.hasSample (selectedPad()))
    {
        const juce::ScopedLock sl (banks.getLock());
        const int current = banks.getCurrentSlot();
        if (current >= 0 && banks.slot (current).state == LoadState::loaded &&
            banks.slot (current).asset != nullptr)
            slot = current;
    }
    if (slot >= 0)
    {
        openSampleInEditor (slot);
        return;
    }
    sampleEditor.openPad (selectedPad(), mode);
    showSampleEditor();
}

void TSREditor::openSampleInEditor (int slot)
{
    auto& banks = tsrProcessor.sampleBanks;
    SampleAsset::Ptr asset;
    {
        // The lock covers only the read of the slot; asset carries the sample out, so the editor
        // opens with the lock released.
        const juce::ScopedLock sl (banks.getLock());
        const auto& s = banks.slot (SampleBankTable::clampSlot (slot));
        if (s.state == LoadState::loaded)
            asset = s.asset;
    }
    if (asset == nullptr)
        return;
    tsrProcessor.poolEdits.selectSampleSlot (slot);
    sampleEditor.openSample (asset);
    showSampleEditor();
}

void TSREditor::showSampleEditor()
{
    if (seqLayer.isVisible())
        showSeqEditor (false);
    sampleEditor.setVisible (true);
    // Directly behind the logo hotspot, so the overlays built after it stay in front.
    sampleEditor.toBehind (&logoHotspot);
    repaint();
    if (isShowing())
        grabKeyboardFocus();
}

void TSREditor::closeSampleEditor()
{
    pushEngineCommand (EngineCommand::auditionStop);
    sampleEditor.setVisible (false);
    chassis.repaint();
    padGrid.repaint();
    if (isShowing())
        grabKeyboardFocus();
}

void TSREditor::followOpenRequest()
{
    const auto request = tsrProcessor.poolEdits.openSlotRequest;
    if (request.serial == bankView.lastOpenRequest)
        return;
    // Noted before the tap chop check, so a request that comes during tap chop is dropped, not
    // opened later.
    bankView.lastOpenRequest = request.serial;
    if (!sampleEditor.isTapChopRunning())
        openSampleInEditor (request.slot);
}

} // namespace tsr
