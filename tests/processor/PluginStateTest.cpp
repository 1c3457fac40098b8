// The plug-in state block and the restore of a whole project into a running processor.

#include "EditFixture.h"

#include "engine/model/PadParamRules.h"
#include "processor/ProjectResetAction.h"
#include "support/CanonicalXml.h"

#include <atomic>
#include <thread>

namespace tsr::test
{
namespace
{

// Saves the instrument to a state block, restores it into the same or a new processor, and
// compares what comes back. A state goes in either as bytes through setStateInformation, as a host
// hands it over, or as a short XML project through restoreXml. Parameters and macro targets can be
// read straight after a restore on this thread, but sample files load in the background, so a test
// pumps messages until pads and slots are in before it checks them. The last test saves on a
// second thread while this one edits.
class PluginState : public EditFixture
{
protected:
    // Takes the processor as an argument so that the fixture's own and a freshly made one can be
    // saved the same way.
    juce::MemoryBlock save (TSRProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Cuts the text out of a block: 8 bytes of header in front and one zero behind, so a block of
    // 109 bytes holds 100 bytes of text. The block must have at least 9 bytes, or the length turns
    // negative.
    static juce::String xmlOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int)block.getSize() - 9);
    }

    // Canonical XML puts attributes in a fixed order, so two documents that differ only in
    // attribute order compare equal.
    juce::String canonical (const juce::String& xml, const juce::String& name) const
    {
        return canonicalXml (xml, folder.file (name));
    }

    // Skips the binary block and hands the parsed tree to the processor directly, on the calling
    // thread. Callers read macro targets right after it returns; only the sample files need
    // waiting for.
    void restoreXml (TSRProcessor& p, const juce::String& xml)
    {
        p.restoreStateTree (juce::ValueTree::fromXml (xml), true, false);
    }

    // Row numbers cover pads and sample slots in one table: pads count from 0, slot n sits at
    // PadTable::firstSlotRow + n. The id is turned into a column first, so tests don't depend on
    // the order of the parameters.
    float paramOf (TSRProcessor& p, int row, const char* id) { return p.padTable.param (row, paramIndexForId (id)); }
};

// The block: magic, the length of the text, the text (one line, with its declaration), a zero.
TEST_F (PluginState, BlockLayout)
{
    const auto block = save (*processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // Stops the test here if the block is too short, because the byte checks below index into it.
    // Nine bytes is a header and a closing zero with no text.
    ASSERT_GT (block.getSize(), 9u);
    // The four bytes spell "VC2!", the marker JUCE's copyXmlToBinary puts in front of its XML.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length counts the text alone, neither the 8 header bytes nor the closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (block.getSize() - 9));
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const auto xml = xmlOf (block);
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (xml.containsChar ('\n'));

    juce::StringArray types;
    for (const auto& child : juce::ValueTree::fromXml (xml))
        types.add (child.getType().toString());
    // Pins both the set of sections and their order, so adding, dropping or moving a section in
    // the saved tree has to be matched here.
    EXPECT_EQ (types.joinIntoString (","), "Global,Pads,Sequencer,MidiMap,Slices,APVTS,Macros,SampleBanks,UI");
}

// Broken blocks leave the instrument as it is; a length beyond the data uses what is there.
TEST_F (PluginState, BrokenBlocksAreIgnored)
{
    // The good block carries 5 while the running instrument is put back to 0. A broken block that
    // got restored after all would show up as a 5.
    processor->padTable.setParam (0, 0, 5.0f);
    auto good = save (*processor);
    processor->padTable.setParam (0, 0, 0.0f);

    // Copies the good block and overwrites its length field, lowest byte first. 0x80000000 becomes
    // 00 00 00 80, which is negative when read as a signed int.
    auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock b (good);
        auto* bytes = static_cast<juce::uint8*> (b.getData()) + 4;
        for (int i = 0; i < 4; ++i)
            bytes[i] = (juce::uint8) (length >> (8 * i));
        return b;
    };
    // Spoils the first byte only, so the length and the text are still valid and the marker alone
    // can give the block away.
    auto withMagic = [&]
    {
        juce::MemoryBlock b (good);
        static_cast<char*> (b.getData())[0] = 'X';
        return b;
    };
    // Marker and length are in order here: 8 bytes are announced and 8 follow, the closing zero
    // among them. The block can only be turned down when its text is parsed.
    juce::MemoryBlock notXml;
    notXml.append ("VC2!", 4);
    notXml.append ("\x08\0\0\0", 4);
    notXml.append ("not xml\0", 8);

    // The first entry is cut off after the header, so it announces a text of which no byte is
    // there.
    const std::vector<juce::MemoryBlock> broken{juce::MemoryBlock (good.getData(), 8), withMagic(), withLength (0),
                                                withLength (0x80000000u), notXml};
    for (const auto& b : broken)
    {
        processor->setStateInformation (b.getData(), (int)b.getSize());
        EXPECT_EQ (processor->padTable.param (0, 0), 0.0f);
    }

    // Announces four times the size of the whole block but adds no bytes. Unlike the entries
    // above, this one has to be restored, with the reader stopping at the end of the data.
    const auto longer = withLength ((juce::uint32)good.getSize() * 4);
    processor->setStateInformation (longer.getData(), (int)longer.getSize());
    EXPECT_EQ (processor->padTable.param (0, 0), 5.0f) << "only the bytes present are read";
}

// What a new processor gets back: host parameters, macros (one aimed at a sample slot's
// effect), editor settings, slot effects for slots that hold a sample, defaults elsewhere.
TEST_F (PluginState, RestoreIntoANewProcessor)
{
    auto& p = *processor;
    p.getParamState().getParameter ("seq_swing")->setValueNotifyingHost (0.75f);
    // Macro 0 aims at a pad row and macro 5 at a slot row, so both kinds of target go through the
    // save.
    p.setMacroTarget (0, 3, paramIndexForId ("pan"));
    p.setMacroTarget (5, PadTable::firstSlotRow + 4, paramIndexForId ("rev_mix"));
    p.getUiState().setProperty ("theme", "mono", nullptr);
    p.getUiState().setProperty ("scale", 1.25, nullptr);

    const auto kick = writeTone ("kick.wav");
    p.poolEdits.loadPoolSlot (4, kick, true);
    // The slot has to hold its sample before the save, since effects are kept only for slots that
    // do.
    ASSERT_TRUE (awaitNoLoadingSlots());
    p.padTable.setParam (PadTable::firstSlotRow + 4, paramIndexForId ("rev_on"), 1.0f);
    auto order = ChainOrder{};
    // Any swap will do, as long as the order differs from the default; an order that was lost on
    // the way would otherwise go unnoticed.
    std::swap (order.slots[2], order.slots[7]);
    p.padTable.setChainOrder (PadTable::firstSlotRow + 4, order);
    p.padTable.setParam (PadTable::firstSlotRow + 9, paramIndexForId ("dly_on"), 1.0f); // an empty slot

    const auto block = save (p);
    TSRProcessor fresh;
    fresh.setStateInformation (block.getData(), (int)block.getSize());
    // The fixture's wait helpers take no processor, so the wait on the new one is written out. The
    // slot is read under the lock of the new processor's own sample banks.
    EXPECT_TRUE (pumpMessagesUntil (
        [&]
        {
            const juce::ScopedLock sl (fresh.sampleBanks.getLock());
            return fresh.sampleBanks.slot (4).state == LoadState::loaded;
        },
        30000));

    EXPECT_NEAR (fresh.getParamState().getParameter ("seq_swing")->getValue(), 0.75f, 1e-4f);
    EXPECT_EQ (fresh.macroTargetName (0), p.macroTargetName (0));
    EXPECT_EQ (fresh.macroTargetName (5), p.macroTargetName (5));
    EXPECT_TRUE (fresh.macroTargetName (5).startsWith ("Slot ")) << fresh.macroTargetName (5);
    EXPECT_EQ (fresh.getUiState()["theme"].toString(), "mono");
    EXPECT_EQ ((double)fresh.getUiState()["scale"], 1.25);
    EXPECT_EQ (paramOf (fresh, PadTable::firstSlotRow + 4, "rev_on"), 1.0f);
    EXPECT_EQ (fresh.padTable.chainOrder (PadTable::firstSlotRow + 4), order);
    EXPECT_EQ (paramOf (fresh, PadTable::firstSlotRow + 9, "dly_on"), 0.0f) << "an empty slot's row is not saved";
}

// Macro entries the reader cannot use are dropped; one without "pad" aims at pad 0.
TEST_F (PluginState, MacroEntriesAreCheckedOneByOne)
{
    // Three entries fall away: i="8" lies past the last macro, 7; "nothing" is no parameter id;
    // and the third has no i at all. The other three are kept, even the one whose pad is negative.
    restoreXml (*processor, R"(<TSRTessara formatVersion="3"><Macros>
        <M i="8" pad="1" param="pan"/><M i="1" pad="1" param="nothing"/><M pad="1" param="pan"/>
        <M i="2" param="pan"/><M i="3" pad="430" param="rev_mix"/><M i="4" pad="-5" param="pan"/>
      </Macros></TSRTessara>)");
    // Macro 0 is in the list because the entry without an i must not count as i="0", and macro 1
    // because its parameter is unknown.
    for (int i : {0, 1, 5, 6, 7})
        EXPECT_EQ (processor->macroTargetName (i), "unassigned") << i;
    // A missing pad and the pad -5 both end at A01, while 430 lies among the slot rows and so
    // names a sample slot.
    EXPECT_TRUE (processor->macroTargetName (2).startsWith ("A01")) << processor->macroTargetName (2);
    EXPECT_TRUE (processor->macroTargetName (3).startsWith ("Slot ")) << processor->macroTargetName (3);
    EXPECT_TRUE (processor->macroTargetName (4).startsWith ("A01")) << processor->macroTargetName (4);
}

// A project without sample banks puts each pad's file in the first empty slot, once per file;
// the pads themselves load their files.
TEST_F (PluginState, PadsFillThePoolWhenTheProjectHasNoSampleBanks)
{
    // Pads 0 and 2 share a file. It takes slot 0 once, b.wav takes slot 1, and the third pad adds
    // nothing, which leaves slot 2 empty.
    const auto a = writeTone ("a.wav").getFullPathName();
    const auto b = writeTone ("b.wav").getFullPathName();
    restoreXml (*processor, "<TSRTessara formatVersion=\"3\"><Pads><Pad g=\"0\" file=\"" + a + "\"/><Pad g=\"1\" file=\""
                                + b + "\"/><Pad g=\"2\" file=\"" + a + "\"/></Pads></TSRTessara>");
    // Pads and slots load separately, so both have to be waited for.
    ASSERT_TRUE (awaitNoPendingPads());
    ASSERT_TRUE (awaitNoLoadingSlots());
    for (int pad : {0, 1, 2})
        EXPECT_EQ (record (pad).state, LoadState::loaded) << pad;
    EXPECT_EQ (processor->sampleBanks.findSlotByPath (a), 0);
    EXPECT_EQ (processor->sampleBanks.findSlotByPath (b), 1);
    const juce::ScopedLock sl (processor->sampleBanks.getLock());
    EXPECT_EQ (processor->sampleBanks.slot (2).state, LoadState::empty);
}

// A second restore while the first one's loads are in flight wins, whatever finishes last.
TEST_F (PluginState, ALaterRestoreWinsOverLoadsInFlight)
{
    // 882000 samples against 441, so that the load started first is likely to finish last.
    const auto slow = writeTone ("slow.wav", 44100 * 20).getFullPathName();
    const auto quick = writeTone ("quick.wav", 441).getFullPathName();
    restoreXml (*processor, "<TSRTessara formatVersion=\"3\"><Pads><Pad g=\"0\" file=\"" + slow + "\"/></Pads></TSRTessara>");
    restoreXml (*processor, "<TSRTessara formatVersion=\"3\"><Pads><Pad g=\"0\" file=\"" + quick + "\"/></Pads></TSRTessara>");
    ASSERT_TRUE (awaitNoPendingPads());
    pumpMessages (300); // time for the slow answer to arrive, too
    EXPECT_EQ (record (0).filePath, quick);
    ASSERT_NE (record (0).asset, nullptr);
    // The path alone could be right while the wrong audio sits behind it; the length of 441 shows
    // that the asset is the short file's.
    EXPECT_EQ (record (0).asset->length, 441);
}

// Restoring on a host's thread happens later on the message thread, and not at all once the
// processor has gone.
TEST_F (PluginState, RestoreFromAnotherThread)
{
    processor->padTable.setParam (0, 0, 4.0f);
    const auto block = save (*processor);
    processor->padTable.setParam (0, 0, 0.0f);

    std::thread host ([&] { processor->setStateInformation (block.getData(), (int)block.getSize()); });
    host.join();
    // The call has returned on the other thread, but this thread has not pumped a message since,
    // so the restore is still waiting and the old value stands.
    EXPECT_EQ (processor->padTable.param (0, 0), 0.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return processor->padTable.param (0, 0) == 4.0f; }, 5000));

    // Held by pointer so that it can be destroyed while its restore is still queued. The thread
    // must be joined before the reset, since it works on the same object.
    auto doomed = std::make_unique<TSRProcessor>();
    std::thread other ([&] { doomed->setStateInformation (block.getData(), (int)block.getSize()); });
    other.join();
    doomed.reset();
    // Nothing is checked after this; a restore that touched the destroyed processor would show as
    // a crash or a sanitizer report.
    pumpMessages (100); // the posted restore finds its processor gone and does nothing
}

// "New project" empties the project but keeps the MIDI map, the editor settings, the slices
// and (unless full) the sample banks; undo brings everything back.
TEST_F (PluginState, ResetAndItsUndo)
{
    auto& p = *processor;
    const auto kick = writeTone ("kick.wav");
    p.poolEdits.loadPoolSlot (0, kick, false);
    ASSERT_TRUE (awaitNoLoadingSlots());
    p.padLoader.loadFileToPad (kick, 5);
    ASSERT_TRUE (awaitNoPendingPads());
    p.padTable.setParam (5, paramIndexForId ("pan"), 0.5f);
    p.setMacroTarget (1, 5, paramIndexForId ("pan"));
    p.getParamState().getParameter ("seq_swing")->setValueNotifyingHost (0.9f);
    p.midiMapping.padNotes[0].store (20);
    p.getUiState().setProperty ("theme", "mono", nullptr);
    p.sliceStore.setTune (kick.getFullPathName(), 3.0f, 0.0f);

    // The set-up above runs only once, so the second round depends on the undo of the first having
    // brought everything back.
    for (const bool full : {false, true})
    {
        SCOPED_TRACE (full ? "full" : "keeping the sample banks");
        const auto before = canonical (p.buildStateTree().toXmlString(), "before.xml");
        // Opens a step of its own, so that the undo below takes back the reset and none of the
        // set-up. The undo manager owns the action handed to it.
        p.getUndoManager().beginNewTransaction ("New project");
        p.getUndoManager().perform (new ProjectResetAction (p, p.buildStateTree(), full));

        // The reset has to be complete when perform returns; no messages are pumped before these
        // checks.
        EXPECT_EQ (record (5).filePath, "");
        EXPECT_EQ (paramOf (p, 5, "pan"), 0.0f);
        EXPECT_EQ (p.macroTargetName (1), "unassigned");
        EXPECT_NEAR (p.getParamState().getParameter ("seq_swing")->getValue(), 0.0f, 1e-6f);
        EXPECT_EQ (p.midiMapping.padNotes[0].load(), 20);
        EXPECT_EQ (p.getUiState()["theme"].toString(), "mono");
        // A full reset drops the slice tuning together with the sample banks, so the tune falls
        // from 3 back to 0 and the file is no longer found in a slot.
        EXPECT_EQ (p.sliceStore.tuneFor (kick.getFullPathName()).first, full ? 0.0f : 3.0f);
        EXPECT_EQ (p.sampleBanks.findSlotByPath (kick.getFullPathName()), full ? -1 : 0);

        ASSERT_TRUE (p.getUndoManager().undo());
        // Undo starts the sample files loading again, and a tree built before they are in could
        // differ from the one taken before the reset.
        ASSERT_TRUE (awaitNoPendingPads());
        ASSERT_TRUE (awaitNoLoadingSlots());
        EXPECT_EQ (canonical (p.buildStateTree().toXmlString(), "after.xml"), before);
    }
}

// Save, restore into a fresh processor once the samples are in, save again: the same
// document, in xmllint's canonical form, for a project using every part of the model.
TEST_F (PluginState, SaveRestoreSaveIsTheSameDocument)
{
    auto& p = *processor;
    const auto kick = writeTone ("kit/kick.wav");
    const auto snare = writeTone ("kit/snare.wav", 8000);
    // The snare sits in a slot and on a pad, the kick on a pad only, so the document has to keep
    // both cases apart.
    p.poolEdits.loadPoolSlot (2, snare, true);
    ASSERT_TRUE (awaitNoLoadingSlots());
    p.padLoader.loadFileToPad (kick, 0);
    p.padLoader.loadFileToPad (snare, 17);
    ASSERT_TRUE (awaitNoPendingPads());
    // The region lies inside the snare's 8000 samples and covers only part of it, so it differs
    // from the whole file.
    p.padTable.setRegion (17, 100, 4000);
    p.padTable.setParam (17, paramIndexForId ("rev_on"), 1.0f);
    p.padTable.setParam (PadTable::firstSlotRow + 2, paramIndexForId ("cmp_on"), 1.0f);
    p.padTable.setNumBanks (3);
    p.padTable.setBankTune (1, 2.0f, 10.0f);
    p.samplerEngine.keyTune[2].store (-1.0f);
    p.sequencerModel.getPattern (0).addEvent (0, {0, 480, 100, false});
    p.sequencerModel.getPattern (5).addEvent (17, {960, 480, 90, true});
    p.midiMapping.padNotes[1].store (22);
    p.sliceStore.setTune (snare.getFullPathName(), -2.0f, 5.0f);
    p.setMacroTarget (7, 17, paramIndexForId ("pan"));
    p.getParamState().getParameter ("seq_human_time")->setValueNotifyingHost (0.3f);
    p.getUiState().setProperty ("panel", 3, nullptr);

    const auto block = save (p);
    const auto first = xmlOf (block);
    TSRProcessor fresh;
    fresh.setStateInformation (block.getData(), (int)block.getSize());
    // Waits for all three files: pads 0 and 17, then slot 2. Each pad's lock is released at the
    // end of its turn of the loop, so the pad lock and the sample bank lock are not held together.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            for (int pad : {0, 17})
            {
                const juce::ScopedLock sl (fresh.padTable.getLock());
                if (fresh.padTable.pad (pad).state != LoadState::loaded)
                    return false;
            }
            const juce::ScopedLock sl (fresh.sampleBanks.getLock());
            return fresh.sampleBanks.slot (2).state == LoadState::loaded;
        },
        30000));
    // Saved only now, because a document written while files were still loading might not match
    // the first.
    const auto second = xmlOf (save (fresh));
    EXPECT_EQ (canonical (first, "first.xml"), canonical (second, "second.xml"));
}

// A host saves on its own thread while the message thread edits pads, slices and the editor
// settings; under ThreadSanitizer this shows every read is guarded.
using PluginStateThreading = PluginState;

TEST_F (PluginStateThreading, SavingOnAHostThreadWhileEditing)
{
    auto& p = *processor;
    std::atomic<bool> done{false};
    // Counted by the host thread and read by the loop below, which uses it to be sure the saves
    // really overlap the edits.
    std::atomic<int> saves{0};
    std::thread host (
        [&]
        {
            while (!done.load())
            {
                juce::MemoryBlock block;
                p.getStateInformation (block);
                EXPECT_GT (block.getSize(), 9u);
                saves.fetch_add (1);
            }
        });
    // Runs at least 400 edits and then goes on until five saves are done, so a host thread that
    // starts late still meets a thread that is editing.
    for (int i = 0; i < 400 || saves.load() < 5; ++i)
    {
        const int pad = i % 20;
        {
            // The label is a string, which a save on the other thread could read halfway through
            // the assignment, so it is written under the table's lock. The calls below are made
            // without taking it here.
            const juce::ScopedLock sl (p.padTable.getLock());
            p.padTable.pad (pad).label = "L" + juce::String (i);
        }
        p.padTable.setParam (pad, i % numPadParams, (float)(i % 3));
        p.sliceStore.setTune ("/s/" + juce::String (i % 30), 1.0f, 0.0f);
        p.getUiState().setProperty ("scale", 1.0 + (i % 4) * 0.25, nullptr);
        p.setMacroTarget (i % 8, pad, i % numPadParams);
        // Clears alternate between two pads: i = 0 and 100 give pad 0, i = 50 and 150 give pad 10.
        if (i % 50 == 0)
            p.padTable.clearPad (pad);
    }
    // Must come before the join, as the host thread loops until it sees the flag. The join in turn
    // keeps the captured locals alive until the thread has finished.
    done.store (true);
    host.join();
    EXPECT_GE (saves.load(), 5);
}

} // namespace
} // namespace tsr::test
