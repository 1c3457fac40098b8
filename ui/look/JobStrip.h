#pragma once

#include "ui/editor/EditorServices.h"
#include "ui/look/HardwareButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The strip shown while the processor runs a background job (render, resample, export,
    collect): the job's name, a progress bar and a CANCEL key that asks the job to stop. It
    follows the processor's job record on every refresh and is visible exactly while a job
    runs. Message thread only; it reads the job's atomics and writes only its cancel flag. */
class JobStrip : public juce::Component, public Refreshable
{
public:
    explicit JobStrip (EditorServices& services);
    ~JobStrip() override;

    void refresh() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    HardwareButton& getCancelKey() noexcept { return cancelKey; }
    float getProgress() const noexcept { return progress; }
    const juce::String& getJobName() const noexcept { return jobName; }

    /** The job's name as the strip prints it: upper case, ending in an ellipsis when it is
        wider than width px in the strip's font. */
    static juce::String fitName (const juce::String& name, float width);

    /** Paints a strip of these bounds with a job's name and progress (held within 0..1). */
    static void paintStrip (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& name,
                            float progress);

    /** Where the CANCEL key lies in a strip of this size. */
    static juce::Rectangle<int> cancelKeyBounds (int width, int height);

    /** Where the progress bar's track lies in a strip of these bounds. */
    static juce::Rectangle<float> trackArea (juce::Rectangle<float> bounds);

private:
    EditorServices& services;
    HardwareButton cancelKey{"CANCEL", HardwareButton::grey, HardwareButton::onCap};
    float progress = 0.0f;
    juce::String jobName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobStrip)
};

} // namespace tsr::ui
