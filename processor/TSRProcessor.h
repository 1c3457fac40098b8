#pragma once

#include "EditHistory.h"
#include "HostParameters.h"
#include "JobRunner.h"
#include "MidiHandOver.h"
#include "PadEdits.h"
#include "PadLoader.h"
#include "PoolEdits.h"
#include "ProjectJobs.h"
#include "ProjectState.h"
#include "RegionGesture.h"
#include "RestoreHandOver.h"
#include "SequenceEdits.h"
#include "StatusLine.h"
#include "UiStateCopy.h"
#include "UndoHistory.h"
#include "engine/SamplerEngine.h"
#include "engine/midi/MidiMapping.h"
#include "engine/model/PadTable.h"
#include "engine/model/SampleBankTable.h"
#include "engine/model/SequencerModel.h"
#include "engine/model/SliceStore.h"
#include "engine/sample/AssetPool.h"
#include "update/UpdateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace tsr
{

/** The instrument's audio processor: the one object that owns the whole model, the loader,
    the host parameters, the undo history and the editor settings, created once per plug-in
    instance (or standalone window) through createPluginFilter.

    Threads: construction, destruction, edits and state restore run on the message thread;
    processBlock runs on the audio thread and takes no lock: it reads the host parameters'
    atomic raw values, the atomic macro targets, and writes pad parameters through the
    lock-free PadTable::setParam. */
class TSRProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    TSRProcessor();
    ~TSRProcessor() override;

    const juce::String getName() const override { return "ovrix Tessara"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Points macro 0..7 at one parameter of one row; a negative row or index clears it. */
    void setMacroTarget (int macro, int row, int paramIndex);

    /** "A01 Pad Volume", or "unassigned". */
    juce::String macroTargetName (int macro) const;

    /** Moves host parameter index by a MIDI binding's request (audio thread): a negative or NaN
        value toggles, relative adds delta to the normalised value. The engine takes the new
        value in the same block; the host hears of it from the message thread: see
        publishHostParamRequests. */
    void hostParamCallback (int index, float value, bool relative, float delta) noexcept;

    /** RESAMPLE, EXPORT and COLLECT, each one background job (see ProjectJobs). */
    void resamplePad (int sourcePad, int targetPad) { projectJobs.resamplePad (sourcePad, targetPad); }
    void exportPad (int pad, const juce::File& target, double sampleRate, int bits, bool dry)
    {
        projectJobs.exportPad (pad, target, sampleRate, bits, dry);
    }
    void collectSamples (const juce::File& folder) { projectJobs.collectSamples (folder); }
    void relinkMissing (const juce::File& folder) { projectJobs.relinkMissing (folder); }

    /** The running job's busy flag, progress and cancel request, for the job strip. */
    JobState& getJobState() noexcept { return jobs.state; }
    juce::String getJobName() const { return jobs.jobName(); }

    juce::AudioProcessorValueTreeState& getParamState() noexcept { return paramState; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    juce::ValueTree& getUiState() noexcept { return uiState; }

    /** Sets the status line's message and announces it; the serial counts every call. */
    void setStatus (const juce::String& text, std::uint8_t level = StatusLine::normal);
    StatusLine::Message getStatus() const { return statusLine.get(); }
    StatusLine& getStatusLine() noexcept { return statusLine; }

    /** The whole project as one tree: the model, then "APVTS", "Macros", "SampleBanks" and
        "UI". Any thread: a host may save on its own; every part is read under the lock or
        through the atomics its owner provides, and the editor settings from a copy the
        message thread keeps current. */
    juce::ValueTree buildStateTree();

    /** Applies a project tree (message thread): silences the engine, reads the model, the
        host parameters, macros, editor settings and, unless kept, the sample banks, then
        loads the sample files. A restore a host made on its own thread and whose model has
        not been applied yet is dropped: this one is later. */
    void restoreStateTree (const juce::ValueTree& tree, bool clearUndo, bool keepSampleBanks);

    /** A weak copy for answers that may arrive after the processor is gone. */
    std::weak_ptr<bool> getAliveToken() const { return aliveToken; }

    // The model and the engine, in construction order.
    PadTable padTable;
    SequencerModel sequencerModel;
    MidiMapping midiMapping;
    SliceStore sliceStore;
    SamplerEngine samplerEngine{padTable, sequencerModel, midiMapping};
    AssetPool assetPool;
    SampleBankTable sampleBanks;

    // The edits of pads, the sample pool and patterns, and loading files onto pads; message
    // thread only. What they change is recorded as named steps on the undo manager.
    PadEdits padEdits{*this};
    PoolEdits poolEdits{*this};
    SequenceEdits sequenceEdits{*this};
    PadLoader padLoader{*this};

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    float hostParamValue (int index) const noexcept;
    void applyHostParam (int index, float value) noexcept;
    void applyMacro (int macro, float t) noexcept;
    /** Tells the host of the moves the audio thread asked for; false when there were none. */
    bool publishHostParamRequests();
    void loadRestoredPads (const std::vector<ProjectState::PendingLoad>& loads);
    // The host parameters of a project tree (any thread; non-finite values become defaults),
    // the values its assigned macros will take from their targets (any thread), and the whole
    // restore, with or without the host parameters (message thread).
    void restoreHostParameters (const juce::ValueTree& tree);
    void restoreMacroValues (const juce::ValueTree& tree);
    void applyStateTree (const juce::ValueTree& tree, bool clearUndo, bool keepSampleBanks,
                         bool withHostParameters);
    ProjectState::Context modelContext() noexcept
    {
        return {padTable, sequencerModel, midiMapping, sliceStore, samplerEngine};
    }

    juce::AudioProcessorValueTreeState paramState;
    UndoHistory undoManager{assetPool};

public:
    // The one region gesture of every panel, so that two never overlap; an open edit of the
    // history above, which it is built after and goes before.
    RegionGesture regionGesture{*this};

private:
    juce::ValueTree uiState{"UI"};
    std::shared_ptr<UpdateManager> updateManager = UpdateManager::getInstance();

    std::array<std::atomic<float>*, numMacros> macroValues{};
    // Written by the audio thread's mapping and by setMacroTarget on the message thread.
    std::array<std::atomic<float>, numMacros> lastMacroValues{};
    std::array<std::atomic<uint32_t>, numMacros> macroTargets{};
    std::array<std::atomic<float>*, 6> globalParamValues{};

    MidiHandOver midiHandOver;

    std::array<juce::RangedAudioParameter*, numHostParams> hostParams{};

    // Host-parameter moves asked for on the audio thread (MIDI bindings), one normalised value
    // per parameter (NaN: none). The engine follows them at once; the host hears of them on the
    // message thread so no host callback (which may lock) runs in the block.
    std::array<std::atomic<float>, numHostParams> requestedHostValues{};
    std::atomic<bool> hostRequestsPending{false};
    struct HostRequestPublisher;
    std::unique_ptr<HostRequestPublisher> hostRequestPublisher;

    StatusLine statusLine;
    std::unique_ptr<UiStateCopy> uiStateCopy;
    RestoreHandOver restoreHandOver;
    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);

    // The one background job; the job name shares the status line's lock.
    friend class ProjectJobs;
    JobRunner jobs{statusLine.getLock(),
                   [this] (const juce::String& text, int level) { setStatus (text, (std::uint8_t)level); },
                   [this] { sendChangeMessage(); }, aliveToken};

public:
    /** Resample, export and collect; message thread only. */
    ProjectJobs projectJobs{*this};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TSRProcessor)
};

} // namespace tsr
