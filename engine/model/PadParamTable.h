/*
 * Defines the 116 pad parameters as one compile-time table, with the row numbers and lookups
 * derived from it. A row's position is its parameter index, while its id is the lasting key, so
 * lookups go from id to index and then through padParamInfo to the row. Rows 0 to 30 belong to the
 * voice and rows 31 to 115 to the ten effect modules, each module's rows standing together with
 * its switch first. That order is relied on by moduleOnParams and by the literal row numbers in
 * PadParamRules.cpp, so a row inserted in the middle has to be followed up there.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tsr
{

/** How a pad parameter's value is written for the user (see paramValueToText). */
namespace ParamUnit
{
// A plain enum with int as its base, so its values compare directly with PadParamInfo::unit. The
// table rows spell the unit as a bare number, so renumbering an entry here would change the
// meaning of every row that uses it.
enum : int
{
    // Printed with two decimals. Pan, choke, velocity curve and drive tone carry this unit too,
    // but paramValueToText answers those by index first, so only the EQ mid Q gets this format:
    // 0.9 reads "0.90".
    plain = 0,
    // One decimal, with a plus sign above 0.04 so that a value shown as 0.0 has no sign: 6 reads
    // "+6.0 dB". Pad volume within 0.01 of its minimum reads "-INF", while an EQ gain at its
    // minimum reads "-15.0 dB".
    decibels = 1,
    // Used by tune. The text is a whole number with its sign, such as "+7 st", and the row's step
    // of 1 makes clampParamValue round the value itself too.
    semitones = 2,
    // Used by fine tune. Only the text is rounded: the row has a step of 0, so a value of 12.4 is
    // kept as it is and shown as "+12 ct".
    cents = 3,
    // Values are held in milliseconds throughout; only the text changes scale. From 1000 up it is
    // in seconds and below 1 in microseconds, so a long delay and a very short compressor attack
    // both stay readable.
    milliseconds = 4,
    // Written by formatFrequency, which serves slow modulation rates as well as audio frequencies:
    // 0.5 reads "0.5 Hz", 440 reads "440 Hz", 1200 reads "1.20 kHz" and 20000 reads "20.0 kHz".
    hertz = 5,
    // The value is a fraction, not a percentage: each row with this unit runs from 0 to 1, and the
    // text multiplies by 100, so 0.35 reads "35%". A new row ranging from 0 to 100 would show a
    // hundred times too much.
    percent = 6,
    // A multiplier with two decimals after an "x": 0.5 reads "x0.50", and 1 is the unchanged
    // speed.
    speedFactor = 7,
    // The value picks a name from the row's choices. Such a row counts as discrete whatever its
    // step says, and a value past the end shows the last name, so 7 for the compressor model reads
    // "CHARACTER".
    choice = 8,
    // On from 0.5 upwards. The text, isParamActive and the rounding in clampParamValue agree on
    // that threshold, because halves round away from zero: 0.5 becomes 1 and reads "ON".
    onOff = 9,
    // Two decimals, so 120 reads "120.00 BPM". Anything below 1 reads "AUTO", which is why the
    // source tempo row can start at 0 and have 0 as its default.
    bpm = 10,
    // A MIDI note number from 0 to 127, shown with sharps and with octaves counted from 0. The
    // default root note of 60 therefore reads "C5".
    midiNote = 11,
    // One decimal, because the bit depth rows are continuous: 12 reads "12.0 bit", and 11.5 is a
    // valid setting.
    bitDepth = 12,
    // Used by the reverb decay, whose value is held in seconds, unlike the times under
    // milliseconds. Two decimals below 10 and one from there on: 1.8 reads "1.80 s" and 12.5 reads
    // "12.5 s".
    seconds = 13
};
}

/** One row of padParamTable. The row index is the parameter index used by every
    ParamRow, MIDI binding and macro target; the id is the key in saved projects. */
struct PadParamInfo
{
    // Must be unique and must not change once used: both lookups compare it exactly and return the
    // first match, so a duplicate would hide the later row. A saved MIDI binding whose id no
    // longer finds a row is dropped when it is read.
    const char* id;
    // Short caption. It is not a key, since captions repeat between modules: "MIX", "MODEL" and
    // "DRIVE" each occur on several rows.
    const char* label;
    // Longer name that tells rows with the same caption apart: the three labelled "DRIVE" are
    // "Filter Drive", "Drive On" and "Exciter Drive".
    const char* name;
    // Lowest allowed value, and also what NaN is turned into when a value is clamped. For a choice
    // row it is subtracted before a name is picked; each of those rows has 0 here, so the value
    // equals the name's position.
    float min;
    // Highest allowed value, itself included. On a choice row it must be the number of names less
    // one: the delay division has twelve names and a maximum of 11. A name added without raising
    // it could not be reached, because clampParamValue would stop short of it.
    float max;
    // Given in the row's own unit, not as a position from 0 to 1, and kept between min and max.
    // For a choice row it is the position of a name: 7 for the delay division means "1/8D".
    float defaultValue;
    // Applied only when it lies strictly between min and max. Attack runs from 0 to 5000 with a
    // centre of 80, so half travel gives 80 ms instead of the 2500 a linear range would give,
    // leaving much finer control over short times.
    float centre;       // value at half travel; 0 = linear mapping
    // A step of 1 makes clampParamValue round to whole numbers. paramNormalisedToValue does not
    // snap, so a slider position of 0.6 on the trigger mode gives 0.6 until the value is passed
    // through clampParamValue, which makes it 1.
    float step;         // 0 continuous, 1 integer
    // Chooses the text format in paramValueToText. It also affects the value itself, since choice
    // and onOff rows are rounded to whole numbers.
    int unit;           // ParamUnit
    // The order is the meaning: "OFF|FWD|PING-PONG" stands for 0, 1 and 2. New names belong at the
    // end, because isParamActive compares several of these rows with fixed numbers, and a name put
    // in the middle would shift the ones after it. Rows of other units hold a null pointer, which
    // paramChoices turns into an empty list.
    const char* choices; // names joined by '|', unit 8 only
    // Ties an effect row to its module. The lowest row of a group is taken as the module's on/off
    // switch, so the switch must stay first: the filter has rows 31 to 36, and the EQ starts with
    // its switch at 37.
    int group;          // -1 voice parameter, else effect slot 0..9
    // Explains the parameter to the user. Where it says that a control has no effect in some
    // setting, such as decay at full sustain, isParamActive holds the matching rule, so the two
    // should be changed together.
    const char* help;
};

// Must match the number of rows. One row too many does not compile, but one too few does: the
// array would then end in a zeroed row with a null id, which the id lookups cannot compare.
// isParamActive also takes exactly this many values.
constexpr int numPadParams = 116;
// Index of the filter switch, the first row that has a module. A voice parameter added before it
// moves this number, and the static_assert below moduleOnParams stops the build until it is
// updated.
constexpr int firstEffectParam = 31;

// The table is constant and never written, so any thread may read it without a lock.
constexpr std::array<PadParamInfo, numPadParams> padParamTable {{
    PadParamInfo { "volume", "VOLUME", "Pad Volume", -60.0f, 12.0f, 0.0f, -9.0f, 0.0f, 1, nullptr, -1,
                   "Output level of the pad voice before its effect chain." },
    PadParamInfo { "pan", "PAN", "Pad Pan", -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, nullptr, -1,
                   "Constant-power stereo position of the voice." },
    PadParamInfo { "tune", "TUNE", "Coarse Tune", -36.0f, 36.0f, 0.0f, 0.0f, 1.0f, 2, nullptr, -1,
                   "Pitch in semitones. In RESAMPLE mode length changes with pitch; in STRETCH mode it does not." },
    PadParamInfo { "fine", "FINE", "Fine Tune", -100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 3, nullptr, -1,
                   "Fine pitch in cents." },
    PadParamInfo { "attack", "ATTACK", "Env Attack", 0.0f, 5000.0f, 0.0f, 80.0f, 0.0f, 4, nullptr, -1,
                   "Amplitude envelope attack. Analog-style curve: fast rise that rounds off near the top." },
    PadParamInfo { "decay", "DECAY", "Env Decay", 5.0f, 10000.0f, 400.0f, 400.0f, 0.0f, 4, nullptr, -1,
                   "Time to fall from peak to the sustain level (exponential, RC-like). At SUSTAIN 100% there is nothing to fall to." },
    PadParamInfo { "sustain", "SUSTAIN", "Env Sustain", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 6, nullptr, -1,
                   "Level held while the note (or one-shot) continues." },
    PadParamInfo { "release", "RELEASE", "Env Release", 2.0f, 10000.0f, 40.0f, 300.0f, 0.0f, 4, nullptr, -1,
                   "Fade after note-off in GATE mode or on a looping pad. A ONE SHOT that does not loop always plays to its end, so RELEASE has nothing to do there." },
    PadParamInfo { "fadein", "FADE IN", "Region Fade In", 0.0f, 2000.0f, 0.0f, 50.0f, 0.0f, 4, nullptr, -1,
                   "Fade applied at the region start. A tiny anti-click ramp is always active." },
    PadParamInfo { "fadeout", "FADE OUT", "Region Fade Out", 0.0f, 2000.0f, 0.0f, 50.0f, 0.0f, 4, nullptr, -1,
                   "Fade applied before the region end so slices never end with a click." },
    PadParamInfo { "playmode", "TRIGGER", "Trigger Mode", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 8, "ONE SHOT|GATE", -1,
                   "ONE SHOT plays the whole region. GATE follows note length (note-off starts the release)." },
    PadParamInfo { "reverse", "REVERSE", "Reverse", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, -1,
                   "Plays the region backwards. Fades and loop points are mirrored." },
    PadParamInfo { "loopmode", "LOOP", "Loop Mode", 0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 8, "OFF|FWD|PING-PONG", -1,
                   "Loops between the loop points while the note is held. A looped pad always releases on note-off." },
    PadParamInfo { "voicemode", "VOICE", "Voice Mode", 0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 8, "GLOBAL|MONO|POLY", -1,
                   "GLOBAL follows the MONO/POLY switch. MONO: a retrigger cuts this pad's previous voice. POLY: voices overlap." },
    PadParamInfo { "choke", "CHOKE", "Choke Group", 0.0f, 16.0f, 0.0f, 0.0f, 1.0f, 0, nullptr, -1,
                   "Pads in the same group cut each other (e.g. open / closed hi-hat). OFF = no group." },
    PadParamInfo { "veltovol", "VEL>VOL", "Velocity to Volume", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 6, nullptr, -1,
                   "How much velocity controls loudness. 0% = every hit at full level." },
    PadParamInfo { "velcurve", "CURVE", "Velocity Curve", -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, nullptr, -1,
                   "Shape of the velocity response: negative = soft hits louder, positive = more dynamic." },
    PadParamInfo { "veltofilter", "VEL>FLT", "Velocity to Filter", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, -1,
                   "Softer hits close the FILTER module (up to 5 octaves)." },
    PadParamInfo { "veltostart", "VEL>STRT", "Velocity to Start", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, -1,
                   "Softer hits start later in the sample (up to 60 ms) for a softer transient." },
    PadParamInfo { "timemode", "TIME", "Time Mode", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 8, "RESAMPLE|STRETCH", -1,
                   "RESAMPLE: classic sampler, pitch and length change together. STRETCH: tempo and pitch are independent." },
    PadParamInfo { "speed", "SPEED", "Stretch Speed", 0.25f, 4.0f, 1.0f, 1.0f, 0.0f, 7, nullptr, -1,
                   "Playback speed in STRETCH mode (x0.50 = twice as long, same pitch). Ignored when SYNC is on." },
    PadParamInfo { "sync", "SYNC", "Tempo Sync", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, -1,
                   "Follows host / internal tempo using the source BPM. RESAMPLE = varispeed, STRETCH = pitch kept." },
    PadParamInfo { "srcbpm", "SRC BPM", "Source BPM", 0.0f, 300.0f, 0.0f, 120.0f, 0.0f, 10, nullptr, -1,
                   "Tempo of the source material. AUTO uses the detected value." },
    PadParamInfo { "engine", "ENGINE", "Playback Engine", 0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 8, "CLEAN|VINTAGE|LO-FI", -1,
                   "CLEAN: windowed-sinc, alias-free. VINTAGE: 16-bit converter path, simple interpolation, crisp on pitch-up. LO-FI: 12-bit / 26 kHz drop-sample converter." },
    PadParamInfo { "grain", "GRAIN", "Stretch Grain", 0.0f, 2.0f, 1.0f, 0.0f, 1.0f, 8, "TIGHT|BALANCED|SMOOTH", -1,
                   "Grain size of the stretcher: TIGHT for drums, SMOOTH for pads and vocals." },
    PadParamInfo { "drift", "DRIFT", "Analog Drift", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, -1,
                   "Per-hit micro variation of pitch, level and start, like an analog voice. 0% = identical hits." },
    PadParamInfo { "chromatic", "KEYS", "Chromatic Mode", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, -1,
                   "ON: MIDI notes outside the pad map play this pad chromatically, also in MIDI mode PADS. Several KEYS pads with different LOW / HI KEY ranges make a keyboard split. In MIDI mode KEYS / SPLIT the keys pad always plays." },
    PadParamInfo { "rootnote", "ROOT", "Root Note", 0.0f, 127.0f, 60.0f, 0.0f, 1.0f, 11, nullptr, -1,
                   "Note at which the sample plays at its original pitch when played from the keys." },
    PadParamInfo { "keylow", "LOW KEY", "Key Range Low", 0.0f, 127.0f, 0.0f, 0.0f, 1.0f, 11, nullptr, -1,
                   "Lowest note that plays this pad in chromatic mode." },
    PadParamInfo { "keyhigh", "HI KEY", "Key Range High", 0.0f, 127.0f, 127.0f, 0.0f, 1.0f, 11, nullptr, -1,
                   "Highest note that plays this pad in chromatic mode." },
    PadParamInfo { "keytrack", "TRACK", "Pitch Tracking", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 6, nullptr, -1,
                   "100% = one semitone per key. Lower values compress the pitch range." },
    PadParamInfo { "flt_on", "FILTER", "Filter On", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 0,
                   "Enable the filter module." },
    PadParamInfo { "flt_type", "TYPE", "Filter Type", 0.0f, 4.0f, 0.0f, 0.0f, 1.0f, 8, "LP24|LP12|BP12|HP12|HP24", 0,
                   "LP24: transistor-ladder style. LP12 / BP / HP: state-variable filter with saturating integrators." },
    PadParamInfo { "flt_cut", "CUTOFF", "Filter Cutoff", 20.0f, 20000.0f, 20000.0f, 1000.0f, 0.0f, 5, nullptr, 0,
                   "Cutoff frequency." },
    PadParamInfo { "flt_res", "RESO", "Filter Resonance", 0.0f, 1.0f, 0.1f, 0.0f, 0.0f, 6, nullptr, 0,
                   "Resonance. The peak rises evenly over the travel; from about 90% the filter sings and above 97% it self-oscillates at the cutoff. The feedback path saturates, so it never explodes and loud material softens it like a real ladder." },
    PadParamInfo { "flt_drive", "DRIVE", "Filter Drive", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 0,
                   "How hard the signal hits the filter. WARM: into the filter's own input stage (thickens, compresses resonance). CRUNCH / DIST: a distortion stage in front of the filter, so resonance and cutoff shape the distortion. Level is compensated." },
    PadParamInfo { "flt_dmode", "DRIVE MODE", "Filter Drive Mode", 0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 8, "WARM|CRUNCH|DIST", 0,
                   "WARM: soft transistor input stage. CRUNCH: asymmetric transistor overdrive (even + odd harmonics). DIST: op-amp distortion with clipping diodes (up to +42 dB of gain) before the filter." },
    PadParamInfo { "eq_on", "EQ", "EQ On", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 1,
                   "Enable the 3-band EQ." },
    PadParamInfo { "eq_lg", "LOW", "EQ Low Gain", -15.0f, 15.0f, 0.0f, 0.0f, 0.0f, 1, nullptr, 1,
                   "Low shelf gain (gentle, Baxandall-like slope)." },
    PadParamInfo { "eq_lf", "LOW F", "EQ Low Freq", 30.0f, 600.0f, 110.0f, 150.0f, 0.0f, 5, nullptr, 1,
                   "Low shelf corner frequency." },
    PadParamInfo { "eq_mg", "MID", "EQ Mid Gain", -15.0f, 15.0f, 0.0f, 0.0f, 0.0f, 1, nullptr, 1,
                   "Mid bell gain. Proportional-Q: the bell narrows as you boost or cut harder, like classic console EQs." },
    PadParamInfo { "eq_mf", "MID F", "EQ Mid Freq", 150.0f, 8000.0f, 1200.0f, 1200.0f, 0.0f, 5, nullptr, 1,
                   "Mid bell centre frequency." },
    PadParamInfo { "eq_mq", "MID Q", "EQ Mid Q", 0.3f, 5.0f, 0.9f, 1.0f, 0.0f, 0, nullptr, 1,
                   "Base bandwidth of the mid bell." },
    PadParamInfo { "eq_hg", "HIGH", "EQ High Gain", -15.0f, 15.0f, 0.0f, 0.0f, 0.0f, 1, nullptr, 1,
                   "High shelf gain." },
    PadParamInfo { "eq_hf", "HIGH F", "EQ High Freq", 1500.0f, 18000.0f, 7500.0f, 6000.0f, 0.0f, 5, nullptr, 1,
                   "High shelf corner frequency." },
    PadParamInfo { "cmp_on", "COMP", "Comp On", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 2,
                   "Enable the compressor." },
    PadParamInfo { "cmp_model", "MODEL", "Comp Model", 0.0f, 4.0f, 0.0f, 0.0f, 1.0f, 8, "GLUE|PUNCH|DENSITY|CRISP|CHARACTER", 2,
                   "GLUE: optical leveller, smooth and program dependent (the former OPTO). PUNCH: controls the body, lets the hit through (the former FET). DENSITY: evens the level from above and below - fuller, not louder. CRISP: holds off on the attack and lifts the onset in the 0.8-5 kHz contour bands. CHARACTER: variable-mu feel with level-dependent harmonics." },
    PadParamInfo { "cmp_in", "AMOUNT", "Comp Amount", 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 6, nullptr, 2,
                   "How hard it works. GLUE: peak reduction. PUNCH: drive into the fixed threshold. DENSITY / CRISP / CHARACTER: lowers the threshold (CRISP also sets how much the onset is lifted)." },
    PadParamInfo { "cmp_out", "GAIN", "Comp Makeup", -12.0f, 24.0f, 0.0f, 0.0f, 0.0f, 1, nullptr, 2,
                   "Make-up gain. Nothing is compensated automatically, so you hear what the compressor really does." },
    PadParamInfo { "cmp_att", "ATTACK", "Comp Attack", 0.02f, 30.0f, 0.5f, 1.0f, 0.0f, 4, nullptr, 2,
                   "Attack time (GLUE: program dependent, not used). PUNCH adds ~5 ms of body integration; CRISP holds the reduction off for 5 ms + ATTACK after each onset." },
    PadParamInfo { "cmp_rel", "RELEASE", "Comp Release", 30.0f, 1200.0f, 250.0f, 200.0f, 0.0f, 4, nullptr, 2,
                   "Release time. GLUE: scales the cell's own two-stage recovery (250 ms = natural). PUNCH / CHARACTER slow down with deep reduction." },
    PadParamInfo { "cmp_ratio", "RATIO", "Comp Ratio", 0.0f, 4.0f, 0.0f, 0.0f, 1.0f, 8, "4:1|8:1|12:1|20:1|ALL", 2,
                   "PUNCH: feedback ratio, ALL = every ratio engaged (lower knee, overshoot, grit). DENSITY: 2 / 3 / 4 / 6:1, ALL = 3:1 with a stronger upward lift. CRISP: 3 / 4 / 6 / 8:1, ALL = 5:1. Not used by GLUE / CHARACTER." },
    PadParamInfo { "cmp_emph", "EMPH", "Comp Emphasis", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 2,
                   "Makes the detector more sensitive to highs so bright hits are tamed first." },
    PadParamInfo { "cmp_mix", "MIX", "Comp Mix", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 6, nullptr, 2,
                   "Parallel compression blend." },
    PadParamInfo { "drv_on", "DRIVE", "Drive On", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 3,
                   "Enable saturation." },
    PadParamInfo { "drv_model", "MODEL", "Drive Model", 0.0f, 4.0f, 0.0f, 0.0f, 1.0f, 8, "WARMTH|THICK|CRISP|DIST|MULTIBAND", 3,
                   "WARMTH: tape-like emphasis around a soft core, smooth top. THICK: asymmetric stage that saturates the body first. CRISP: saturates only the 0.7-4.2 kHz articulation band and backs off on attacks. DIST: op-amp distortion with clipping diodes. MULTIBAND: lows, body and top saturate separately (TONE moves the drive between them)." },
    PadParamInfo { "drv_amt", "AMOUNT", "Drive Amount", 0.0f, 36.0f, 6.0f, 9.0f, 0.0f, 1, nullptr, 3,
                   "Drive into the stage. A static compensation computed from the curve keeps a -12 dBFS programme at its level; louder or quieter material still behaves like a real stage. OUTPUT trims." },
    PadParamInfo { "drv_tone", "TONE", "Drive Tone", -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, nullptr, 3,
                   "Post-saturation tilt: darker / brighter. MULTIBAND: where the drive goes - dark = lows and body, bright = top." },
    PadParamInfo { "drv_bias", "CHAR", "Drive Response", 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 6, nullptr, 3,
                   "Response to level. 0% = stable: the same harmonic colour for quiet and loud material (the level is normalised around the stage, within +-18 dB). 100% = like a hot analog stage: quiet parts stay clean, loud parts saturate." },
    PadParamInfo { "drv_out", "OUTPUT", "Drive Output", -18.0f, 6.0f, 0.0f, 0.0f, 0.0f, 1, nullptr, 3,
                   "Output trim." },
    PadParamInfo { "drv_mix", "MIX", "Drive Mix", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 6, nullptr, 3,
                   "Parallel saturation blend." },
    PadParamInfo { "col_on", "COLOR", "Color On", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 4,
                   "Vintage signal path: input transformer, converter, tape-like transport and output stage." },
    PadParamInfo { "col_warm", "WARMTH", "Color Warmth", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 4,
                   "Transformer low-end saturation, even harmonics and a gentle top roll-off." },
    PadParamInfo { "col_crunch", "CRUNCH", "Color Crunch", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 4,
                   "Converter grit: drives the converter, lowers its resolution towards 12 bits and adds ladder-DAC bit errors." },
    PadParamInfo { "col_air", "AIR", "Color Air", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 4,
                   "Opens the top: air shelf plus a soft harmonic lift on the highest octave." },
    PadParamInfo { "col_char", "CHARACTER", "Color Character", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 4,
                   "Age of the machine: wow and flutter, channel tolerance, noise floor and summing-amp saturation." },
    PadParamInfo { "col_trdrv", "XFMR DRV", "Transformer Drive", -12.0f, 12.0f, 0.0f, 0.0f, 0.0f, 1, nullptr, 4,
                   "Base transformer drive (macros add to it)." },
    PadParamInfo { "col_trf", "XFMR F", "Transformer Corner", 40.0f, 400.0f, 120.0f, 120.0f, 0.0f, 5, nullptr, 4,
                   "Frequency below which the core saturates." },
    PadParamInfo { "col_even", "EVEN", "Even Harmonics", 0.0f, 1.0f, 0.25f, 0.0f, 0.0f, 6, nullptr, 4,
                   "Balance of even (warm) vs odd (edgy) harmonics." },
    PadParamInfo { "col_bits", "BITS", "Converter Bits", 8.0f, 24.0f, 24.0f, 0.0f, 0.0f, 12, nullptr, 4,
                   "Base converter resolution (CRUNCH lowers it)." },
    PadParamInfo { "col_dac", "DAC ERR", "Ladder DAC Error", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 4,
                   "Bit-weight mismatch of an R-2R converter: low-level grain." },
    PadParamInfo { "col_hf", "HF ROLL", "HF Roll-off", 3000.0f, 30000.0f, 24000.0f, 12000.0f, 0.0f, 5, nullptr, 4,
                   "Output stage bandwidth." },
    PadParamInfo { "col_airf", "AIR F", "Air Frequency", 6000.0f, 20000.0f, 12000.0f, 11000.0f, 0.0f, 5, nullptr, 4,
                   "Corner of the AIR shelf." },
    PadParamInfo { "col_wow", "WOW", "Wow", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 4,
                   "Slow pitch drift (base)." },
    PadParamInfo { "col_flut", "FLUTTER", "Flutter", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 4,
                   "Fast pitch modulation (base)." },
    PadParamInfo { "col_noise", "NOISE", "Noise Floor", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 4,
                   "Hiss that follows the signal (no noise in silence)." },
    PadParamInfo { "col_tol", "TOLER", "Tolerance", 0.0f, 1.0f, 0.1f, 0.0f, 0.0f, 6, nullptr, 4,
                   "Left / right component mismatch: natural width." },
    PadParamInfo { "col_out", "OUTPUT", "Color Output", -12.0f, 12.0f, 0.0f, 0.0f, 0.0f, 1, nullptr, 4,
                   "Output trim." },
    PadParamInfo { "exc_on", "EXCITER", "Exciter On", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 5,
                   "Enable the harmonic exciter." },
    PadParamInfo { "exc_freq", "FREQ", "Exciter Freq", 1000.0f, 12000.0f, 3500.0f, 3500.0f, 0.0f, 5, nullptr, 5,
                   "Band that feeds the harmonic generator." },
    PadParamInfo { "exc_drive", "DRIVE", "Exciter Drive", 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 6, nullptr, 5,
                   "How hard the band is driven: more = denser harmonics. The band is level-normalised first, so it acts the same on quiet and loud material." },
    PadParamInfo { "exc_color", "COLOR", "Exciter Color", 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 6, nullptr, 5,
                   "0% = odd (edge, bite), 100% = even (sheen, warmth)." },
    PadParamInfo { "exc_mix", "AMOUNT", "Exciter Amount", 0.0f, 1.0f, 0.3f, 0.0f, 0.0f, 6, nullptr, 5,
                   "Level of generated harmonics added to the dry signal." },
    PadParamInfo { "lof_on", "LO-FI", "Lo-Fi On", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 6,
                   "Enable sample-rate and bit-depth reduction." },
    PadParamInfo { "lof_rate", "RATE", "Lo-Fi Rate", 1000.0f, 48000.0f, 26040.0f, 12000.0f, 0.0f, 5, nullptr, 6,
                   "Virtual converter clock." },
    PadParamInfo { "lof_bits", "BITS", "Lo-Fi Bits", 2.0f, 24.0f, 12.0f, 0.0f, 0.0f, 12, nullptr, 6,
                   "Resolution (continuous)." },
    PadParamInfo { "lof_jit", "JITTER", "Clock Jitter", 0.0f, 1.0f, 0.1f, 0.0f, 0.0f, 6, nullptr, 6,
                   "Instability of the virtual clock: organic grit." },
    PadParamInfo { "lof_aa", "AA FLT", "Anti-alias Filter", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 6,
                   "Band-limit before decimation (off = classic aliasing)." },
    PadParamInfo { "lof_law", "LAW", "Quantiser Law", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 8, "LINEAR|MU-LAW", 6,
                   "MU-LAW companding like early 8-bit drum machines." },
    PadParamInfo { "lof_mix", "MIX", "Lo-Fi Mix", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 6, nullptr, 6,
                   "Dry / wet." },
    PadParamInfo { "cho_on", "CHORUS", "Chorus On", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 7,
                   "Enable the chorus." },
    PadParamInfo { "cho_mode", "MODE", "Chorus Mode", 0.0f, 5.0f, 0.0f, 0.0f, 1.0f, 8, "SUBTLE|DEEP|THICK|VIBRATO|VINTAGE|CRISP ST", 7,
                   "SUBTLE: width only, the mono sum stays dry. DEEP: three voices per side, lush. THICK: four voices, the bass stays dry. VIBRATO: wet only. VINTAGE: bucket-brigade with an organic, drifting LFO. CRISP ST: bright, above 300 Hz, steps back on attacks." },
    PadParamInfo { "cho_rate", "RATE", "Chorus Rate", 0.05f, 10.0f, 0.5f, 1.0f, 0.0f, 5, nullptr, 7,
                   "LFO rate." },
    PadParamInfo { "cho_depth", "DEPTH", "Chorus Depth", 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 6, nullptr, 7,
                   "Modulation depth." },
    PadParamInfo { "cho_age", "AGE", "BBD Age", 0.0f, 1.0f, 0.3f, 0.0f, 0.0f, 6, nullptr, 7,
                   "Bucket-brigade bandwidth loss, compander breathing and grit (DEEP / THICK / VIBRATO / VINTAGE). SUBTLE and CRISP ST: only a gentle top roll-off." },
    PadParamInfo { "cho_mix", "MIX", "Chorus Mix", 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 6, nullptr, 7,
                   "Dry / wet." },
    PadParamInfo { "dly_on", "DELAY", "Delay On", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 8,
                   "Enable the delay." },
    PadParamInfo { "dly_model", "MODEL", "Delay Model", 0.0f, 4.0f, 0.0f, 0.0f, 1.0f, 8, "CHARACTER|WARM|CLEAN|RHYTHMIC|DIFFUSED", 8,
                   "CHARACTER: tape transport - wow and flutter, head bump, each repeat rounder; time changes glide. WARM: bucket-brigade, darker as it gets longer, soft saturation. CLEAN: transparent digital, time changes crossfade. RHYTHMIC: crisp, tight repeats that duck under the source. DIFFUSED: each repeat more smeared, towards a texture." },
    PadParamInfo { "dly_sync", "SYNC", "Delay Sync", 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 9, nullptr, 8,
                   "Lock the delay time to the tempo." },
    PadParamInfo { "dly_time", "TIME", "Delay Time", 1.0f, 2000.0f, 375.0f, 300.0f, 0.0f, 4, nullptr, 8,
                   "Free delay time (SYNC off)." },
    PadParamInfo { "dly_div", "DIV", "Delay Division", 0.0f, 11.0f, 7.0f, 0.0f, 1.0f, 8, "1/32|1/16T|1/16|1/8T|1/16D|1/8|1/4T|1/8D|1/4|1/4D|1/2|1 BAR", 8,
                   "Synced delay time (SYNC on)." },
    PadParamInfo { "dly_fb", "FEEDBACK", "Delay Feedback", 0.0f, 1.0f, 0.35f, 0.0f, 0.0f, 6, nullptr, 8,
                   "Repeats. CHARACTER / WARM saturate the loop, so high settings bloom; CLEAN / RHYTHMIC / DIFFUSED decay cleanly and are only limited above 0 dBFS." },
    PadParamInfo { "dly_tone", "TONE", "Delay Tone", 0.0f, 1.0f, 0.6f, 0.0f, 0.0f, 6, nullptr, 8,
                   "Brightness of the echoes: a low-pass in front of the delay line, so the first echo is shaped and every repeat gets darker." },
    PadParamInfo { "dly_wow", "WOW", "Delay Wow", 0.0f, 1.0f, 0.2f, 0.0f, 0.0f, 6, nullptr, 8,
                   "Transport instability (CHARACTER / WARM / DIFFUSED; CLEAN and RHYTHMIC stay steady)." },
    PadParamInfo { "dly_pp", "PING", "Ping-Pong", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 8,
                   "Repeats alternate between left and right." },
    PadParamInfo { "dly_mix", "MIX", "Delay Mix", 0.0f, 1.0f, 0.25f, 0.0f, 0.0f, 6, nullptr, 8,
                   "Dry / wet." },
    PadParamInfo { "rev_on", "REVERB", "Reverb On", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 9, nullptr, 9,
                   "Enable the reverb." },
    PadParamInfo { "rev_model", "MODEL", "Reverb Model", 0.0f, 4.0f, 1.0f, 0.0f, 1.0f, 8, "TIGHT ROOM|PLATE|HYBRID|SHORT AMB|TEXTURAL", 9,
                   "TIGHT ROOM: dense early reflections, short controlled tail. PLATE: no reflections, smooth bright bloom. HYBRID: reflections plus a plate-like tail, DAMP morphs crisp -> soft. SHORT AMB: air around the sound, not a room. TEXTURAL: slowly moving, smeared tail for pads and atmospheres. All modes duck the tail under the source's attack." },
    PadParamInfo { "rev_size", "SIZE", "Reverb Size", 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 6, nullptr, 9,
                   "Dimensions of the space (reflection spacing and tank size)." },
    PadParamInfo { "rev_decay", "DECAY", "Reverb Decay", 0.2f, 20.0f, 1.8f, 2.0f, 0.0f, 13, nullptr, 9,
                   "RT60 at low / mid frequencies. TIGHT ROOM folds it into a room-sized tail (SIZE sets the ceiling), SHORT AMB uses about a third of it, TEXTURAL stretches it." },
    PadParamInfo { "rev_damp", "DAMP", "Reverb Damping", 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 6, nullptr, 9,
                   "How much faster the highs die away (HYBRID: also softens the reflections and thickens the diffusion)." },
    PadParamInfo { "rev_pre", "PRE", "Reverb Pre-delay", 0.0f, 250.0f, 10.0f, 40.0f, 0.0f, 4, nullptr, 9,
                   "Gap before the reverb starts." },
    PadParamInfo { "rev_width", "WIDTH", "Reverb Width", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 6, nullptr, 9,
                   "Stereo spread of the tail." },
    PadParamInfo { "rev_lcut", "LOW CUT", "Reverb Low Cut", 20.0f, 1000.0f, 120.0f, 150.0f, 0.0f, 5, nullptr, 9,
                   "Keeps lows out of the tail." },
    PadParamInfo { "rev_vint", "VINTAGE", "Reverb Vintage", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 6, nullptr, 9,
                   "Early-digital flavour: narrower bandwidth and grainier tank." },
    PadParamInfo { "rev_mix", "MIX", "Reverb Mix", 0.0f, 1.0f, 0.2f, 0.0f, 0.0f, 6, nullptr, 9,
                   "Dry / wet." },
}};

/** The on/off parameter of each of the ten effect modules: the first parameter of its group. */
constexpr std::array<int, 10> moduleOnParams = []
{
    // Starts at zero, so a module with no row in the table would keep 0, the index of pad volume.
    std::array<int, 10> first {};
    // Runs from the last row down, so each lower row of a group overwrites the one above it and
    // the first row is what remains: for the EQ, rows 44 to 37 are written in turn and 37 stays.
    // The group test keeps a voice row's -1 from being used as an array index.
    for (int i = numPadParams - 1; i >= firstEffectParam; --i)
        if (const int group = padParamTable[(size_t) i].group; group >= 0 && group < 10)
            first[(size_t) group] = i;
    // With the present table this gives 31, 37, 45, 54, 61, 78, 83, 90, 96 and 106, in module
    // order from the filter to the reverb.
    return first;
}();
// Checks both ends of the list at compile time. A row inserted or removed ahead of the reverb
// switch moves that switch away from 106 and fails here, a reminder that the literal row numbers
// in PadParamRules.cpp have moved as well.
static_assert (moduleOnParams[0] == firstEffectParam && moduleOnParams[9] == 106);

/** Row of a pad parameter by id, found at compile time; -1 when there is none. */
constexpr int padParamRow (std::string_view id)
{
    // Compares whole ids, case included, and stops at the first match. It uses only string_view,
    // so the result can be a compile-time constant, which paramIndexForId cannot give.
    for (int i = 0; i < numPadParams; ++i)
        if (std::string_view (padParamTable[(size_t) i].id) == id)
            return i;
    // The constants below are built from this result, so an id renamed in the table has to be
    // renamed there too, or its constant becomes -1.
    return -1;
}

/** Voice parameters that several places name on their own. */
constexpr int tuneParam = padParamRow ("tune");
// Row 3, the offset in cents that goes with the semitones of tuneParam.
constexpr int fineParam = padParamRow ("fine");
// Row 10, the pad's trigger mode: 0 is ONE SHOT and 1 is GATE. It is not the playMode setting of
// MidiMapping, which belongs to the whole mapping.
constexpr int playModeParam = padParamRow ("playmode");
// Row 13. Its 0 means that the pad follows the global MONO/POLY switch, so that switch has to be
// consulted before the pad can be taken as mono or poly.
constexpr int voiceModeParam = padParamRow ("voicemode");
// Row 14. A value of 0 means no group and is shown as "OFF"; 1 to 16 are the groups.
constexpr int chokeParam = padParamRow ("choke");

/** Row for a parameter index; the index is clamped into 0..115. */
constexpr const PadParamInfo& padParamInfo (int index) noexcept
{
    // The bounds are tested while the index is still signed, because a negative number cast to
    // size_t would become a huge one. So -5 gives row 0 and 200 gives row 115, and the reference
    // is always to a real row. A -1 from a failed lookup would come back as pad volume, so callers
    // have to test for it beforehand.
    return padParamTable[(size_t) (index < 0 ? 0 : (index >= numPadParams ? numPadParams - 1 : index))];
}

} // namespace tsr
