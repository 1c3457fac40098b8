// The texts that identify what an internal drag carries, read back by each kind's parser: a
// case-sensitive prefix, a decimal number read as far as it goes, held within its kind's range.
#include "ui/look/DragDescriptions.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace tsr::ui;

struct Case
{
    const char* description;
    int pad, sample, slice;
};

TEST (DragDescription, EachParserReadsOnlyItsOwnKindWithinItsRange)
{
    // -1: not of that kind. Pads run 0..415, sample-bank slots 0..127, slices from 0.
    constexpr std::array<Case, 22> cases{{
        {"tsr-pad:18", 18, -1, -1},
        {"tsr-pad:0", 0, -1, -1},
        {"tsr-pad:415", 415, -1, -1},
        {"tsr-pad:416", 415, -1, -1},
        {"tsr-pad:999", 415, -1, -1},
        {"tsr-pad:99999999999999999999", 415, -1, -1},
        {"tsr-pad:-5", 0, -1, -1},
        {"tsr-pad:+7", 7, -1, -1},
        {"tsr-pad:", 0, -1, -1},
        {"tsr-pad:7x", 7, -1, -1},
        {"tsr-pad:7:9", 7, -1, -1},
        {"tsr-pad: 7", 0, -1, -1},
        {"TSR-PAD:7", -1, -1, -1},
        {"tsr-sample:0", -1, 0, -1},
        {"tsr-sample:200", -1, 127, -1},
        {"tsr-sample:-5", -1, 0, -1},
        {"tsr-sample:12abc", -1, 12, -1},
        {"tsr-slice:0", -1, -1, 0},
        {"tsr-slice:31", -1, -1, 31},
        {"tsr-slice:-2", -1, -1, 0},
        {"tsr-slice:99999999999", -1, -1, 2147483647},
        {"x tsr-pad:3", -1, -1, -1},
    }};
    for (const auto& c : cases)
    {
        const juce::var description (c.description);
        EXPECT_EQ (parsePadDragId (description), c.pad) << c.description;
        EXPECT_EQ (parseSampleDragId (description), c.sample) << c.description;
        EXPECT_EQ (parseSliceDragId (description), c.slice) << c.description;
    }
}

TEST (DragDescription, FileDragsAndOtherValuesAreNoneOfOurs)
{
    juce::Array<juce::var> files;
    files.add ("/home/someone/kick.wav");
    const std::array<juce::var, 5> others{{juce::var(), juce::var (18), juce::var (files),
                                           juce::var ("/home/someone/tsr-pad:3.wav"), juce::var ("")}};
    for (const auto& other : others)
    {
        EXPECT_EQ (parsePadDragId (other), -1) << other.toString();
        EXPECT_EQ (parseSampleDragId (other), -1) << other.toString();
        EXPECT_EQ (parseSliceDragId (other), -1) << other.toString();
    }
}

TEST (DragDescription, WhatStartPadDragWritesReadsBack)
{
    for (const int pad : {0, 18, 415})
        EXPECT_EQ (parsePadDragId (padDragDescription (pad)), pad);
}

TEST (DragDescription, FuzzedDescriptionsNeverCrashAndStayInRange)
{
    // Every prefix followed by random bytes of every kind: each result is -1 or in range.
    juce::Random random (4217);
    const std::array<const char*, 4> prefixes{{padDragPrefix, sampleDragPrefix, sliceDragPrefix, ""}};
    for (int i = 0; i < 4000; ++i)
    {
        juce::String text (prefixes[(size_t)random.nextInt (4)]);
        const int length = random.nextInt (24);
        for (int k = 0; k < length; ++k)
            text += juce::String::charToString ((juce::juce_wchar) (
                random.nextBool() ? '0' + random.nextInt (12) : 1 + random.nextInt (0x2fff)));
        const int pad = parsePadDragId (text), sample = parseSampleDragId (text),
                  slice = parseSliceDragId (text);
        EXPECT_TRUE (pad == -1 || (pad >= 0 && pad <= 415)) << text;
        EXPECT_TRUE (sample == -1 || (sample >= 0 && sample <= 127)) << text;
        EXPECT_GE (slice, -1) << text;
    }
}

TEST (DragDescription, PadDragStartsNowhereWithoutSourceOrContainer)
{
    startPadDrag (nullptr, 3, "A04");
    juce::Component lone;
    startPadDrag (&lone, 3, "A04"); // no container above: nothing to start, nothing to break

    // Inside a container but with no mouse dragging, no drag may begin either.
    struct Container : juce::Component, juce::DragAndDropContainer
    {
    } container;
    juce::Component pad;
    container.addAndMakeVisible (pad);
    startPadDrag (&pad, 3, "A04");
    EXPECT_FALSE (container.isDragAndDropActive());
}

TEST (DragDescription, PadDragImageIsAScreenCardWithTwoLines)
{
    const auto image = makePadDragImage ("KICK 808 LONG NAME");
    ASSERT_EQ (image.getWidth(), 300);
    ASSERT_EQ (image.getHeight(), 88);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the card is inset by 1 px and rounded";
    // Inside the card, away from the text: screen colour 0 at alpha 0.94.
    const auto inside = image.getPixelAt (290, 80);
    EXPECT_NEAR (inside.getAlpha(), 240, 2);
    // Some pixel of the "PAD SOUND" line is the accent, screen colour 5.
    bool accent = false;
    for (int y = 10; y < 38 && !accent; ++y)
        for (int x = 18; x < 100 && !accent; ++x)
            accent = image.getPixelAt (x, y).getGreen() > 180;
    EXPECT_TRUE (accent);
}

} // namespace
