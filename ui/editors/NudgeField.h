#pragma once

#include "ui/look/EditorEnvironment.h"
#include "ui/look/HardwareButton.h"
#include "ui/look/ValueField.h"

#include <functional>
#include <memory>

namespace tsr::ui
{

/** A value field between a - key and a + key, with a printed label above. Each key nudges once
    when pressed, again 420 ms later while still held and then every 55 ms; SHIFT at the moment
    of each nudge makes it coarse. The repeats run on the editor environment's one-shot calls,
    so they end with the press and with the field. */
class NudgeField : public juce::Component
{
public:
    static constexpr int firstRepeatMs = 420;
    static constexpr int repeatMs = 55;

    explicit NudgeField (const juce::String& label);
    ~NudgeField() override;

    ValueField& field() noexcept { return valueField; }
    HardwareButton& minusKey() noexcept { return minus; }
    HardwareButton& plusKey() noexcept { return plus; }
    const juce::String& getLabel() const noexcept { return label; }

    std::function<void (int direction, bool coarse)> onNudge;
    /** A hand pressed a key, before its first nudge, and let go of it: the nudges between are
        the movement of one hand. */
    std::function<void()> onPress, onRelease;

    void paint (juce::Graphics& g) override;
    /** Its face shows whether it is enabled, which the framework does not repaint for. */
    void enablementChanged() override { repaint(); }
    void resized() override;

private:
    /** A key that acts on its press and repeats while held. */
    class RepeatKey : public HardwareButton
    {
    public:
        RepeatKey (NudgeField& owner, int glyph, int direction);

    protected:
        void buttonStateChanged() override;

    private:
        void nudgeAndWait (int delayMs);

        NudgeField& owner;
        const int direction;
        bool held = false;
        std::unique_ptr<EditorEnvironment::Ticker> next;
    };

    ValueField valueField;
    RepeatKey minus{*this, HardwareButton::arrowLeft, -1};
    RepeatKey plus{*this, HardwareButton::arrowRight, 1};
    juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NudgeField)
};

} // namespace tsr::ui
