// A host loads a project or recalls a preset on a thread of its own and reads the host
// parameters and the state back right away, before the plug-in's message thread has run:
//
//   host thread:     setStateInformation ──► getParameters()[i]->getValue(), getStateInformation
//   message thread:  (busy, or not running at all)
//
// What it reads must already be what it set.

#include "EditFixture.h"

#include "engine/model/PadParamRules.h"

#include <array>
#include <thread>

namespace tsr::test
{
namespace
{

// Normalised values for the 14 host parameters, in host order; none is a default.
constexpr std::array<float, numHostParams> savedValues{0.8126f, 0.0f, 0.0f, 0.64f, 0.375f, 0.9f, 0.1f,
                                                       0.2f,    0.3f, 0.4f, 0.5f,  0.6f,   0.7f, 0.85f};

class HostThreadRestore : public EditFixture
{
protected:
    static juce::MemoryBlock save (TSRProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static std::array<float, numHostParams> hostValues (TSRProcessor& p)
    {
        std::array<float, numHostParams> values{};
        for (int i = 0; i < numHostParams; ++i)
            values[(size_t)i] = p.getParameters()[i]->getValue();
        return values;
    }

    // A project whose host parameters, a pad and the editor settings differ from a new one's.
    juce::MemoryBlock savedProject()
    {
        TSRProcessor source;
        for (int i = 0; i < numHostParams; ++i)
            source.getParameters()[i]->setValueNotifyingHost (savedValues[(size_t)i]);
        source.padTable.setParam (3, paramIndexForId ("pan"), 0.5f);
        source.getUiState().setProperty ("theme", "lcd", nullptr);
        return save (source);
    }

    // The fixture's processor with every host parameter somewhere else.
    void scramble()
    {
        for (int i = 0; i < numHostParams; ++i)
            processor->getParameters()[i]->setValueNotifyingHost (1.0f - savedValues[(size_t)i] * 0.5f);
    }
};

// Every test here crosses threads: the ThreadSanitizer build runs them too.
using HostThreadRestoreThreading = HostThreadRestore;

TEST_F (HostThreadRestoreThreading, ParametersAndStateReadBackAtOnceOnTheHostThread)
{
    const auto block = savedProject();
    scramble();

    std::array<float, numHostParams> read{};
    juce::MemoryBlock readBack;
    std::thread host (
        [&]
        {
            processor->setStateInformation (block.getData(), (int)block.getSize());
            read = hostValues (*processor);
            processor->getStateInformation (readBack);
        });
    host.join();

    for (int i = 0; i < numHostParams; ++i)
        EXPECT_NEAR (read[(size_t)i], savedValues[(size_t)i], 1e-4f) << hostParamId (i);
    EXPECT_TRUE (readBack == block) << "the state read back differs from the one set";
}

// The same reads from the message thread, while the model's part of the restore may not
// have run yet; once it has, the state is still the one set.
TEST_F (HostThreadRestoreThreading, ParametersAndStateReadBackAtOnceOnTheMessageThread)
{
    const auto block = savedProject();
    scramble();

    std::thread host ([&] { processor->setStateInformation (block.getData(), (int)block.getSize()); });
    host.join();

    const auto read = hostValues (*processor);
    for (int i = 0; i < numHostParams; ++i)
        EXPECT_NEAR (read[(size_t)i], savedValues[(size_t)i], 1e-4f) << hostParamId (i);
    EXPECT_TRUE (save (*processor) == block) << "the state read back differs from the one set";

    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (processor->getUiState()["theme"].toString(), "lcd");
    EXPECT_EQ (processor->padTable.param (3, paramIndexForId ("pan")), 0.5f);
    EXPECT_TRUE (save (*processor) == block)
        << "the state after the model's restore differs from the one set";
    const auto after = hostValues (*processor);
    for (int i = 0; i < numHostParams; ++i)
        EXPECT_NEAR (after[(size_t)i], savedValues[(size_t)i], 1e-4f) << hostParamId (i);
}

// Two restores in a row on the host thread: the later one is what reads back, then and
// after the message thread has caught up.
TEST_F (HostThreadRestoreThreading, TheLaterOfTwoRestoresHolds)
{
    const auto later = savedProject();
    scramble();
    const auto earlier = save (*processor);

    std::thread host (
        [&]
        {
            processor->setStateInformation (later.getData(), (int)later.getSize());
            processor->setStateInformation (earlier.getData(), (int)earlier.getSize());
            processor->setStateInformation (later.getData(), (int)later.getSize());
        });
    host.join();
    EXPECT_TRUE (save (*processor) == later);

    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (processor->getUiState()["theme"].toString(), "lcd");
    EXPECT_TRUE (save (*processor) == later);
    EXPECT_EQ (processor->padTable.param (3, paramIndexForId ("pan")), 0.5f);
}

// Assigned macros take their targets' restored values (a pad's and a sample slot's effect
// row), even where the saved macro value says otherwise: the host reads those at once, and they
// hold once the model is in.
TEST_F (HostThreadRestoreThreading, AssignedMacrosReadTheirTargetsAtOnce)
{
    const int pan = paramIndexForId ("pan"), reverbMix = paramIndexForId ("rev_mix");
    juce::MemoryBlock block;
    {
        TSRProcessor source;
        source.setMacroTarget (0, 3, pan);
        source.setMacroTarget (1, PadTable::firstSlotRow + 4, reverbMix);
        source.poolEdits.loadPoolSlot (4, writeTone ("kick.wav"), false);
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                const juce::ScopedLock sl (source.sampleBanks.getLock());
                return source.sampleBanks.slot (4).state == LoadState::loaded;
            },
            30000));
        // The targets move after the assignment, with no block to carry the macros along.
        source.padTable.setParam (3, pan, 0.5f);
        source.padTable.setParam (PadTable::firstSlotRow + 4, reverbMix, 0.8f);
        block = save (source);
    }
    const std::array<float, 2> expected{paramValueToNormalised (pan, 0.5f),
                                        paramValueToNormalised (reverbMix, 0.8f)};

    std::array<float, 2> read{};
    std::thread host (
        [&]
        {
            processor->setStateInformation (block.getData(), (int)block.getSize());
            for (int m = 0; m < 2; ++m)
                read[(size_t)m] = processor->getParameters()[firstMacroParam + m]->getValue();
        });
    host.join();
    ASSERT_TRUE (runPostedMessages());
    for (int m = 0; m < 2; ++m)
    {
        EXPECT_NEAR (read[(size_t)m], expected[(size_t)m], 1e-6f) << "macro " << m;
        EXPECT_NEAR (processor->getParameters()[firstMacroParam + m]->getValue(), expected[(size_t)m], 1e-6f)
            << "macro " << m;
    }
}

} // namespace
} // namespace tsr::test
