#pragma once

// A processor whose user folders lie in a test folder, with the files its jobs work on.

#include "engine/model/PadParamRules.h"
#include "platform/PlatformPaths.h"
#include "processor/TSRProcessor.h"
#include "processor/WavFileWriter.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tsr::test
{

inline int row (const char* id)
{
    return paramIndexForId (id);
}

/** A mono sine file of the given length, 16-bit, so two files of one length have one size. */
inline juce::File writeSine (const juce::File& file, double hz, double seconds, float level = 0.5f)
{
    const int frames = (int)(seconds * 44100.0);
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, level * (float)std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0));
    juce::String error;
    EXPECT_TRUE (writeWavFile (file, audio, 44100.0, 16, error)) << error;
    return file;
}

/** A processor whose user folders lie in a test folder, with helpers to put files on pads
    and pool slots the way a finished load leaves them. */
class ProcessorJobFixture : public ::testing::Test
{
protected:
    ProcessorJobFixture()
    {
        platform::setFolderRootForTesting (root.folder());
        processor->prepareToPlay (44100.0, 512);
    }

    ~ProcessorJobFixture() override
    {
        processor.reset();
        platform::setFolderRootForTesting ({});
    }

    SampleAsset::Ptr putOnPad (int pad, const juce::File& file)
    {
        auto loaded = AssetPool::loadJob (file);
        EXPECT_NE (loaded.asset, nullptr) << loaded.error;
        processor->assetPool.addAsset (loaded.asset);
        processor->padTable.setPadSample (pad, loaded.asset, 0, 0);
        {
            const juce::ScopedLock sl (processor->padTable.getLock());
            auto& record = processor->padTable.pad (pad);
            record.filePath = record.samplePath = file.getFullPathName();
        }
        processor->samplerEngine.ensurePadChains (pad);
        return loaded.asset;
    }

    void putInSlot (int slot, const juce::File& file, SampleAsset::Ptr asset)
    {
        SampleSlot s;
        s.asset = asset;
        s.filePath = file.getFullPathName();
        s.name = file.getFileNameWithoutExtension();
        s.state = LoadState::loaded;
        processor->sampleBanks.setSlot (slot, s);
    }

    /** Waits for the running job and the status it ends with. */
    StatusLine::Message waitForJob (int timeoutMs = 30000)
    {
        const int before = processor->getStatus().serial;
        EXPECT_TRUE (pumpMessagesUntil (
            [&] { return ! processor->getJobState().busy.load() && processor->getStatus().serial != before; },
            timeoutMs));
        test::pumpMessages (20);
        return processor->getStatus();
    }

    juce::String padFile (int pad)
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        return processor->padTable.pad (pad).filePath;
    }

    TempFolder root;
    std::unique_ptr<TSRProcessor> processor = std::make_unique<TSRProcessor>();
};

} // namespace tsr::test
