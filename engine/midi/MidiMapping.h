#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tsr
{

/** What incoming MIDI does before the engine's own note handling: the note of each of the
    416 pads, six MIDI options that the engine's note routing reads, up to 128 controller
    bindings (a MIDI source that drives a pad parameter, a host parameter or an action) and
    the learn states that capture notes and controls from the player's controller.

    Threads
    - The audio thread calls handleMidi for every incoming message and reads the options and
      padNotes. It never blocks and never allocates.
    - The message thread (MIDI panel, editor, project reader, controller profiles) edits pad
      notes and bindings, starts and cancels learning and saves or restores the mapping.
    - There is no lock: every field is an atomic and every change is one atomic store,
      exchange or compare-and-swap. A binding lives in one 64-bit word, so the audio thread
      sees either the old or the new word of a slot. A reset or a state load refills the
      fields one by one; a block that runs meanwhile may see a partly rebuilt mapping.

    A binding word: bit 0 valid, bits 1-2 source, bits 3-7 channel + 1 (0 = any), bits 8-14
    number, bits 15-16 mode, bits 17-18 target kind, bits 19-27 target index, bits 28-37
    target pad + 1 (0 = the selected pad; for actions the action's argument + 1); the other
    bits are 0 and a word of 0 is an empty slot. */
class MidiMapping
{
public:
    static constexpr int numPads = 416;
    static constexpr int padsPerBank = 16;
    static constexpr int numBindingSlots = 128;
    static constexpr int numHostParams = 14;
    static constexpr int numActions = 11;

    enum class PlayMode : int
    {
        pads = 0,
        keys = 1,
        split = 2
    };

    enum class Source : int
    {
        none = 0,
        controlChange = 1,
        note = 2,
        programChange = 3
    };

    /** How a control change moves its target: absolute value / 127, or a step of 0.00625 per
        tick either as an offset from 64 ("REL") or in two's complement ("REL2"). */
    enum class Mode : int
    {
        absolute = 0,
        relative = 1,
        relativeTwosComplement = 2
    };

    enum class TargetKind : int
    {
        none = 0,
        padParam = 1,
        hostParam = 2,
        action = 3
    };

    /** Performance actions, carried out by the Sink; bankSelect takes the bank as argument. */
    enum class Action : int
    {
        none = 0,
        bankNext = 1,
        bankPrevious = 2,
        bankSelect = 3,
        sequencerPlayStop = 4,
        sequencerRec = 5,
        sequencerOverdub = 6,
        noteRepeat = 7,
        maxVelocity = 8,
        sixteenSteps = 9,
        selectNextPad = 10,
        selectPreviousPad = 11
    };

    /** What a binding drives. Pad parameter: index = pad parameter row 0..115, pad 0..415 or
        -1 for the selected pad. Host parameter: index 0..13, pad -1. Action: index = Action,
        pad = the action's argument. */
    struct Target
    {
        TargetKind kind = TargetKind::none;
        int index = 0;
        int pad = -1;

        /** "Selected pad - Filter Cutoff", "Pad B03 - Pad Volume", "master volume",
            "Bank C", ...; "-" for no target. */
        juce::String name() const;

        bool operator== (const Target&) const = default;
    };

    /** One binding unpacked. channel -1 listens on every channel. */
    struct Binding
    {
        Source source = Source::none;
        int channel = -1;
        int number = 0;
        Mode mode = Mode::absolute;
        Target target;

        /** "CC 74 (any ch)", "Note C3 ch2", "PC 1 ch10 REL"; "-" without a source. */
        juce::String sourceName() const;

        bool operator== (const Binding&) const = default;
    };

    /** Carries out what a binding asks for; the engine implements it. Called on the audio
        thread from handleMidi, so implementations must neither block nor allocate. */
    class Sink
    {
    public:
        virtual ~Sink() = default;

        /** pad -1 is the selected pad. value is a normalised 0..1 position of the
            parameter's range, or negative (-1) to toggle or step it; when relative is set
            the sink adds delta to the current normalised position and ignores value. */
        virtual void setPadParam (int pad, int param, float value, bool relative, float delta) = 0;

        /** The same contract for host parameter 0..13. */
        virtual void setHostParam (int index, float value, bool relative, float delta) = 0;

        /** action 1..11 with its argument; pressed false is a release. */
        virtual void triggerAction (int action, int arg, bool pressed) = 0;
    };

    MidiMapping();

    //==============================================================================
    // Message thread

    /** Default pad notes (pad i on 36 + i up to note 127), default options, every binding
        removed and no learn pending. */
    void reset();

    /** Gives the pad a note (limited to 127); a pad that held that note takes this pad's
        previous one, so two pads swap. A negative note clears the pad's note. Pads outside
        0..415 are ignored. */
    void setPadNote (int pad, int note);

    /** Stores the binding in the first free slot after removing every binding of the same
        target. Returns the slot, or -1 when the source or target kind is none or when all
        128 slots are taken. */
    int addBinding (const Binding& binding);

    /** Empties every slot whose target equals this one. */
    void removeBinding (const Target& target);

    /** Every non-empty slot in slot order, unpacked. */
    std::vector<std::pair<int, Binding>> bindings() const;

    /** The binding of the first slot whose target equals this one. */
    std::optional<Binding> findBinding (const Target& target) const;

    /** The binding word, every field masked to its width. */
    static std::uint64_t packBinding (const Binding& binding) noexcept;

    /** The binding a word holds; a word without its valid bit gives the empty binding. */
    static Binding unpackBinding (std::uint64_t word) noexcept;

    //==============================================================================
    // Learning (the only writers of the learn fields)

    /** The next control change below 120, note-on or program change becomes the binding of
        this target, on the channel it arrived on. */
    void startBindingLearn (Target target, Mode mode);

    /** The next note-on becomes the pad's note. With channelSelectsBank the pad is taken to
        its position in bank A. */
    void startPadNoteLearn (int pad);

    /** Note-ons with distinct notes go to the pads from this one to the last pad of its bank. */
    void startBulkPadNoteLearn (int pad);

    void cancelLearn();
    bool isLearning() const noexcept;

    //==============================================================================
    // Audio thread

    /** Learn captures first, then every matching binding is carried out through the sink.
        True when the message was consumed and must not be routed further. */
    bool handleMidi (const juce::MidiMessage& message, Sink& sink) noexcept;

    //==============================================================================
    // State

    /** The element "MidiMap": the options, the pad notes and one "Binding" per slot in use. */
    juce::ValueTree writeState() const;

    /** Resets, then takes what the element holds; unusable values read as defaults or are
        clamped, unusable bindings are dropped. Never fails. */
    void readState (const juce::ValueTree& state);

    //==============================================================================
    // Controller profiles: files holding one "MidiMap" element, in the folder
    // "Controller Profiles" of the user-data folder "ovrix Tessara".

    /** The profiles folder; on the first call, copies the earlier product's ".tsrmap"
        profiles into it. Empty when the system names no application-data folder. */
    static juce::File profilesFolder();

    /** The names of the ".ovrixmap" files directly in the profiles folder, sorted ignoring
        case. */
    static juce::StringArray listProfiles();

    /** The mapping of the built-in "Arturia MiniLab 3 (starter)" profile. */
    static juce::ValueTree starterProfile();

    /** Writes folder / (name + ".ovrixmap") unless that file exists, so a profile the player
        has changed is never replaced. Writes nothing for a name that is not a plain file
        name. */
    static void writeProfileFile (const juce::File& folder, const juce::String& name,
                                  const juce::ValueTree& profile);

    /** Creates the profiles folder and writes the two built-in profiles that are missing. */
    static void installFactoryProfiles();

    /** The file of a named profile: the name made a legal file name, plus ".ovrixmap", in
        the profiles folder. Empty when there is no profiles folder or nothing of the name
        is left. */
    static juce::File profileFile (const juce::String& name);

    /** Replaces this mapping with the named profile. False, with the mapping unchanged, when
        the file is missing or holds no XML. */
    bool applyProfile (const juce::String& name);

    /** Writes this mapping as the named profile, replacing a file of that name. False when
        the name is empty or the folder or file cannot be written. */
    bool saveProfile (const juce::String& name) const;

    //==============================================================================
    // Fields, all atomic

    std::atomic<int> inputChannel{-1}; // -1 every channel (OMNI), else 0..15
    std::atomic<int> playMode{0};      // PlayMode
    std::atomic<int> keysPad{-1};      // -1 the selected pad, else 0..415
    std::atomic<bool> channelSelectsBank{false};
    std::atomic<bool> followBank{false};
    std::atomic<bool> midiThru{false};
    std::atomic<int> learnEventCount{0};                                    // grows after every learn capture
    std::array<std::atomic<int>, numPads> padNotes{};                       // -1 none, else 0..127
    std::array<std::atomic<std::uint64_t>, numBindingSlots> bindingSlots{}; // 0 empty
    std::atomic<std::uint64_t> learnTarget{0}; // the word a binding learn completes
    std::atomic<bool> bindingLearnArmed{false};
    std::atomic<int> padLearnPad{-1};
    std::atomic<int> bulkLearnPad{-1};
    std::atomic<int> bulkLearnStart{-1};
    std::atomic<bool> bulkLearnDone{false};
    std::array<std::atomic<std::uint64_t>, 2> bulkLearnUsedNotes{}; // bit n of word n / 64

private:
    JUCE_DECLARE_NON_COPYABLE (MidiMapping)
};

} // namespace tsr
