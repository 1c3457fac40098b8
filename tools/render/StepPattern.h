#pragma once

#include "engine/model/PatternStore.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tsr::render
{

/** A drum pattern written as text, one lane per line: a pad and its sixteenth steps.

        # comment
        swing 62
        A01 x---x---x---x---
        A02 ----x-------x--o

    'x' plays the step at velocity 127, 'o' at 64, '-' or '.' is a rest; spaces and '|'
    between steps are ignored. A pad is its code (A01 … Z16) or its index (0 … 415). Every
    note lasts one step. The pattern is as many 4/4 bars long as its longest lane needs. */
class StepPattern
{
public:
    static constexpr int stepsPerBar = 16;
    static constexpr int ticksPerStep = 4 * ticksPerBeat / stepsPerBar;

    struct Step
    {
        int pad = 0;
        int step = 0;
        int velocity = 127;
    };

    /** Adds the lines of a pattern text; an empty text means success, else the sentence
        that names the line and what is wrong with it. */
    juce::String addText (const juce::String& text, const juce::String& source);

    /** Adds one lane line ("A01 x---x---"). */
    juce::String addLane (const juce::String& line);

    int numBars() const noexcept { return (numSteps + stepsPerBar - 1) / stepsPerBar; }
    bool isEmpty() const noexcept { return steps.empty(); }
    const std::vector<Step>& getSteps() const noexcept { return steps; }

    /** The swing the text asked for, or a negative value when it named none. */
    float getSwing() const noexcept { return swing; }

    /** Writes the pattern into the store, passes times one after the other, and makes the
        store totalBars long. False when a lane would need more notes than a lane holds. */
    bool writeInto (PatternStore& store, int passes, int totalBars) const;

private:
    std::vector<Step> steps;
    int numSteps = 0;
    float swing = -1.0f;
};

/** The pad of a code ("A01" … "Z16", any case) or of an index ("0" … "415"); -1 when the text
    names no pad. */
int parsePad (const juce::String& text);

} // namespace tsr::render
