#pragma once

// A processor with a folder of sample files made at test time, and the waits and records the
// edit tests share. Loads answer on the message thread, so every wait pumps the message loop
// and gives up after a bounded time.

#include "processor/TSRProcessor.h"
#include "sample/AudioFileFixtures.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tsr::test
{

class EditFixture : public ::testing::Test
{
protected:
    EditFixture()
    {
        processor->getStatusLine().setObserverForTesting ([this] (const StatusLine::Message& m) { statuses.push_back (m); });
    }

    ~EditFixture() override
    {
        processor.reset();
        pumpMessages();
    }

    /** A mono tone of this many frames at 44.1 kHz, 16-bit, in the format of its extension. */
    juce::File writeTone (const juce::String& relativePath, int frames = 4410) const
    {
        auto file = folder.file (relativePath);
        file.getParentDirectory().createDirectory();
        AudioFileFixtures::write (file, AudioFileFixtures::tones (1, frames, 44100.0), 44100.0);
        return file;
    }

    juce::File writeBytes (const juce::String& relativePath, const std::vector<juce::uint8>& bytes) const
    {
        auto file = folder.file (relativePath);
        file.getParentDirectory().createDirectory();
        AudioFileFixtures::writeBytes (file, bytes);
        return file;
    }

    /** A sample made in memory (no file), as a render is: frames of a known ramp. */
    static SampleAsset::Ptr memoryAsset (int frames, const juce::String& name = "render")
    {
        juce::AudioBuffer<float> audio (1, frames);
        for (int i = 0; i < frames; ++i)
            audio.setSample (0, i, (float)(i % 100) / 200.0f);
        return new SampleAsset (audio, 44100.0, name, juce::File());
    }

    bool awaitNoPendingPads (int timeoutMs = 30000)
    {
        return pumpMessagesUntil (
            [this]
            {
                for (int p = 0; p < PadTable::numPads; ++p)
                    if (processor->padLoader.isLoadPending (p))
                        return false;
                return true;
            },
            timeoutMs);
    }

    bool awaitNoLoadingSlots (int timeoutMs = 30000)
    {
        return pumpMessagesUntil (
            [this]
            {
                const juce::ScopedLock sl (processor->sampleBanks.getLock());
                for (int s = 0; s < SampleBankTable::numSlots; ++s)
                    if (processor->sampleBanks.slot (s).state == LoadState::loading)
                        return false;
                return true;
            },
            timeoutMs);
    }

    PadRecord record (int pad) const
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        return processor->padTable.pad (pad);
    }

    SampleSlot slot (int index) const
    {
        const juce::ScopedLock sl (processor->sampleBanks.getLock());
        return processor->sampleBanks.slot (index);
    }

    juce::UndoManager& history() { return processor->getUndoManager(); }

    juce::StringArray statusTexts (std::uint8_t level) const
    {
        juce::StringArray texts;
        for (const auto& m : statuses)
            if (m.level == level)
                texts.add (m.text);
        return texts;
    }

    TempFolder folder;
    std::unique_ptr<TSRProcessor> processor = std::make_unique<TSRProcessor>();
    std::vector<StatusLine::Message> statuses;
};

} // namespace tsr::test
