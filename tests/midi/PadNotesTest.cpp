/*
 * Changes a new mapping through setPadNote or reset and reads padNotes back. The pads checked
 * include the one addressed, the note's previous holder and a few neighbours, so that a side
 * effect on another pad shows up. The reset test also covers the options, the bindings and a
 * pending learn.
 */
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

// The pad-note map: one note per pad, 36 + pad on a fresh mapping, and a note given to a pad
// is taken from the pad that held it, which receives the giver's old note.

namespace tsr
{
namespace pad_notes_test
{

// A pad and the note it should hold, with -1 for none.
struct NoteCase
{
    int pad;
    int note;
};

TEST (PadNotes, AFreshMappingStartsBankAOnNote36AndEndsWithPad91OnNote127)
{
    MidiMapping mapping;

    constexpr NoteCase expected[]{{0, 36},   {15, 51}, {16, 52},  {90, 126},
                                  {91, 127}, {92, -1}, {200, -1}, {415, -1}};
    for (const auto& c : expected)
        EXPECT_EQ (mapping.padNotes[(size_t)c.pad].load(), c.note) << "pad " << c.pad;

    // Covers the whole unassigned range, where the table above only samples it.
    for (int pad = 92; pad < MidiMapping::numPads; ++pad)
        ASSERT_EQ (mapping.padNotes[(size_t)pad].load(), -1) << "pad " << pad;
}

struct SetCase
{
    const char* what;
    int pad;
    int note;
    NoteCase after[3];
};

// In the first row pad 5 holds 41 and asks for pad 0's 36, so pad 0 ends with 41. Pad 100 has
// nothing to give, so pad 4 is left with none. Note 300 is limited to 127 before the swap, and pad
// 91 therefore receives 36. For the two invalid pads, note 50 must stay with pad 14, its default
// holder.
constexpr SetCase setCases[]{
    {"two pads swap", 5, 36, {{5, 36}, {0, 41}, {1, 37}}},
    {"a pad without a note hands over none", 100, 40, {{100, 40}, {4, -1}, {99, -1}}},
    {"a negative note clears", 3, -7, {{3, -1}, {2, 38}, {4, 40}}},
    {"a note above 127 is limited", 0, 300, {{0, 127}, {91, 36}, {1, 37}}},
    {"a free note is simply taken", 200, 20, {{200, 20}, {0, 36}, {199, -1}}},
    {"a pad below 0 is ignored", -1, 50, {{14, 50}, {0, 36}, {415, -1}}},
    {"a pad above 415 is ignored", 416, 50, {{14, 50}, {0, 36}, {415, -1}}},
};

TEST (PadNotes, SetPadNoteSwapsClearsLimitsAndIgnores)
{
    for (const auto& c : setCases)
    {
        // A new mapping per row keeps the swaps of one case out of the next.
        MidiMapping mapping;
        mapping.setPadNote (c.pad, c.note);
        for (const auto& a : c.after)
            EXPECT_EQ (mapping.padNotes[(size_t)a.pad].load(), a.note) << c.what << ", pad " << a.pad;
    }
}

TEST (PadNotes, ResetRestoresNotesAndOptions)
{
    MidiMapping mapping;
    // Note 100 was pad 64's, so two pads differ from the defaults. Each option below is also moved
    // off its default, as otherwise a field that reset forgets would go unnoticed.
    mapping.setPadNote (7, 100);
    mapping.inputChannel = 4;
    mapping.playMode = 2;
    mapping.keysPad = 9;
    mapping.channelSelectsBank = true;
    mapping.followBank = true;
    mapping.midiThru = true;
    mapping.addBinding (test::padParamBinding (test::Source::controlChange, -1, 1, 0));
    mapping.startPadNoteLearn (3);

    mapping.reset();

    const MidiMapping fresh;
    for (int pad = 0; pad < MidiMapping::numPads; ++pad)
        ASSERT_EQ (mapping.padNotes[(size_t)pad].load(), fresh.padNotes[(size_t)pad].load());
    EXPECT_EQ (mapping.inputChannel.load(), -1);
    EXPECT_EQ (mapping.playMode.load(), 0);
    EXPECT_EQ (mapping.keysPad.load(), -1);
    EXPECT_FALSE (mapping.channelSelectsBank.load());
    EXPECT_FALSE (mapping.followBank.load());
    EXPECT_FALSE (mapping.midiThru.load());
    EXPECT_TRUE (mapping.bindings().empty());
    EXPECT_FALSE (mapping.isLearning());
}

} // namespace pad_notes_test
} // namespace tsr
