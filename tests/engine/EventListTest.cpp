#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

// Events arrive in producer order (commands at frame 0, then MIDI, sequencer and note
// repeat at their frames) and are walked in frame order; among equal frames the producer
// order holds. The sort runs on the audio thread, so it must not allocate.
TEST (EventList, SortsByFrameKeepingTheOrderOfEqualFrames)
{
    constexpr std::array<int, 12> frames{0, 300, 0, 17, 300, 5, 17, 511, 0, 5, 300, 1};
    EventList list;
    for (int i = 0; i < (int)frames.size(); ++i)
    {
        EngineEvent e;
        e.frame = frames[(size_t)i];
        e.noteId = i;
        ASSERT_TRUE (list.append (e));
    }
    runOnAudioThread ([&] { list.sortByFrame(); });

    ASSERT_EQ (list.size(), (int)frames.size());
    for (int i = 1; i < list.size(); ++i)
    {
        EXPECT_LE (list[i - 1].frame, list[i].frame);
        if (list[i - 1].frame == list[i].frame)
        {
            EXPECT_LT (list[i - 1].noteId, list[i].noteId) << "frame " << list[i].frame;
        }
    }
}

// A full list in reverse order still sorts in place, and the 1025th event is dropped.
TEST (EventList, FullListSortsAndRefusesMore)
{
    EventList list;
    for (int i = 0; i < EventList::capacity; ++i)
    {
        EngineEvent e;
        e.frame = (EventList::capacity - 1 - i) / 3;
        e.noteId = i;
        ASSERT_TRUE (list.append (e));
    }
    EXPECT_TRUE (list.isFull());
    EXPECT_FALSE (list.append ({}));
    runOnAudioThread ([&] { list.sortByFrame(); });
    for (int i = 1; i < list.size(); ++i)
    {
        EXPECT_LE (list[i - 1].frame, list[i].frame);
        if (list[i - 1].frame == list[i].frame)
        {
            EXPECT_LT (list[i - 1].noteId, list[i].noteId);
        }
    }
}

} // namespace
} // namespace tsr::test::engine
