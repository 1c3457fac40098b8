#pragma once

#include <array>

namespace tsr::ui
{

// The legends of the keys the editor builds from a table, and the computer keyboard's key
// block: the editor builds its keys from these, and the user manual prints them, so the two
// cannot tell different stories. Plain constants; any thread.

/** A key's legend and its tooltip. */
struct KeyLegend
{
    const char* name;
    const char* tip;
};

/** The six page keys in page order: PAD, FX, SEQ, MIDI, PROJECT, HELP (the cap shows the
    page's number, 1 to 6). */
inline constexpr std::array<KeyLegend, 6> pageKeyLegends{{
    {"PAD", "Voice settings of the selected pad."},
    {"FX", "Effect chain of the selected pad."},
    {"SEQ", "Sequencer: notes as blocks anywhere on the grid (EDITOR opens it large)."},
    {"MIDI", "MIDI mapping, learn and controller profiles."},
    {"PROJECT", "Banks, files, rendering, display."},
    {"HELP", "Quick help."},
}};

/** The six soft keys beside the display, F1 to F6 in their tooltips' names. */
inline constexpr std::array<KeyLegend, 6> softKeyLegends{{
    {"TRIM", "TRIM: start, end, loop and fades of the selected pad (Sample Editor, TRIM mode)."},
    {"PLAY", "PLAY: audition the selected pad."},
    {"CHOP", "CHOP: cut the file into slices and drag them onto pads, or tap pads while it plays (Sample "
             "Editor, CHOP mode)."},
    {"LOAD", "LOAD: load audio files onto the selected pad; more than one go onto the next free pads."},
    {"RESAMPLE", "RESAMPLE: render the selected pad with its effects onto the next free pad."},
    {"EXPORT", "EXPORT: show the PROJECT page, where EXPORT PAD... renders the selected pad to a WAV file."},
}};

/** The soft keys as they stand beside the display, top to bottom, by their place in
    softKeyLegends: PLAY, the largest, on top. */
inline constexpr std::array<int, 6> softKeyStack{1, 0, 2, 3, 4, 5};

/** The computer keyboard's 4 x 4 block, bottom row first as the pads count: the key at row r,
    column c plays pad position c + 4 r of the shown bank. */
inline constexpr std::array<const char*, 4> keyBlockRows{"ZXCV", "ASDF", "QWER", "1234"};

} // namespace tsr::ui
