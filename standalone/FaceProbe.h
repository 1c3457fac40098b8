#pragma once

#include "ui/look/EditorEnvironment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tsr
{

/** What a test of the real window asks of the running program, when the environment variable
    TSR_FACE_PROBE names a folder: the test writes a request into the file "ask" there, the
    program carries it out on the message thread and answers in the file "answer". Requests:

      hold            the editor's tick, its one-shot calls and its clocks stand still, so the
                      face stops changing and the window comes to show all that was asked of it
      release         they go on from where they stood
      advance MS      the editor's clocks move MS milliseconds on (to reach the idle show)
      picture NAME    the editor painted into an image as the window holds it, in the screen's
                      pixels, written as PNG to the file of that plain name in the probe's folder,
                      and the window repainted whole (show); the answer is where the pixels the
                      editor covers whole lie on the screen, and the screen's pixels per unit of
                      the editor: "x y width height scale"
      show            the window repainted whole at once, as when it is uncovered: on Windows the
                      framework's own repaints wait for the display's vertical blank, which wine
                      on a virtual X display never gives

    The test reads the window back from the screen and compares it with the picture: what the
    window shows must be what the program paints. Without the variable nothing of this runs.

    The folder may be one that another account can write to, so the probe trusts nothing in
    it: "ask" is read only as a small plain file (no link, FIFO or device), a request that is
    not plain text, or a number that is not a plain one of sane size, is refused and never
    repeated in the answer, and the answer and the pictures are new files only this user may
    read, put in place without writing through whatever had their names. */
class FaceProbe : private ui::EditorEnvironment, private juce::Timer
{
public:
    /** editor finds the editor shown now, or nothing. */
    FaceProbe (const juce::File& folder, std::function<juce::AudioProcessorEditor*()> editor);
    ~FaceProbe() override;

    /** The probe for the folder TSR_FACE_PROBE names; nothing when it is not set. */
    static std::unique_ptr<FaceProbe> fromEnvironment (std::function<juce::AudioProcessorEditor*()> editor);

    /** Carries out the request waiting in "ask", if there is one, and answers it; the probe's
        timer calls this. */
    void answerRequest();

    /** The longest request read; a longer "ask" is refused unread. */
    static constexpr size_t maxRequestBytes = 256;
    /** The most the clocks move on at one "advance": a day. */
    static constexpr double maxAdvanceMs = 86400000.0;

private:
    double highResolutionMillis() const override;
    juce::uint32 systemMillis() const override;
    std::unique_ptr<Ticker> startTicker (int periodMs, std::function<void()> onTick) const override;
    std::unique_ptr<Ticker> callAfter (int delayMs, std::function<void()> onTime) const override;

    void timerCallback() override;
    juce::String carryOut (const juce::String& request);
    bool writePicture (const juce::String& name, const juce::Image& picture) const;
    void showWholeWindow();

    struct OnScreen
    {
        juce::Image picture;
        juce::Rectangle<int> box; // on the screen, in its pixels
        float scale;
    };
    static OnScreen paintAsOnScreen (juce::Component& editor);

    class HeldCall;

    juce::File folder;
    std::function<juce::AudioProcessorEditor*()> findEditor;
    bool held = false;
    double heldAt = 0.0;
    double offset = 0.0;
    ScopedEnvironment installed{*this};
};

} // namespace tsr
