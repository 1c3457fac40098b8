/*
 * Guards the contents of padParamTable: ranges, ids, choice names, module grouping and defaults.
 * Numeric rules are checked while compiling, so a malformed row stops the build, and rules on
 * strings run as tests because they need juce::String or std::string. Several tests name rows by
 * fixed index, which makes the row order part of what is protected.
 */
#include "engine/model/PadParamRules.h"
#include "engine/model/PadParamTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tsr
{
namespace
{
// The table is constant data; its invariants hold at compile time as well.
constexpr bool tableIsWellFormed()
{
    for (const auto& row : padParamTable)
    {
        // Written as a negated comparison so that a NaN bound is rejected along with an empty or
        // reversed range.
        if (! (row.min < row.max) || row.defaultValue < row.min || row.defaultValue > row.max)
            return false;
        // A centre of 0 means a linear row and is exempt. Other centres must lie strictly inside:
        // at min the skew formula would take the log of 0, at max it would divide by ln 1 = 0.
        if (row.centre != 0.0f && ! (row.min < row.centre && row.centre < row.max))
            return false;
        if ((row.unit == ParamUnit::choice) != (row.choices != nullptr))
            return false;
    }
    return true;
}
// Adding or removing a row breaks the build here, a reminder that the fixed indices in the tests
// may have shifted too.
static_assert (padParamTable.size() == 116);
static_assert (tableIsWellFormed());

TEST (PadParamTable, IdsAreUniqueAndLowerCase)
{
    std::set<std::string> ids;

    for (const auto& row : padParamTable)
    {
        const std::string id (row.id);
        // insert reports false in second when the id is already in the set.
        EXPECT_TRUE (ids.insert (id).second) << id;
        EXPECT_EQ (juce::String (row.id), juce::String (row.id).toLowerCase()) << id;
        EXPECT_EQ (juce::String (row.label), juce::String (row.label).toUpperCase()) << id;
        EXPECT_FALSE (juce::String (row.help).isEmpty()) << id;
    }
}

TEST (PadParamTable, ChoiceRowsNameEveryValue)
{
    for (const auto& row : padParamTable)
    {
        if (row.unit != ParamUnit::choice)
            continue;

        // Both ends of the range are legal values, hence the + 1: dly_div spans 0 to 11 and needs
        // 12 names.
        EXPECT_EQ (paramChoices (row).size(), (int) (row.max - row.min) + 1) << row.id;
        EXPECT_EQ (row.step, 1.0f) << row.id;
    }

    EXPECT_EQ (paramChoices (padParamTable[100]).size(), 12); // dly_div
    EXPECT_EQ (paramChoices (padParamTable[91]).size(), 6);   // cho_mode
}

// Slot order of the effect chain: Filter, EQ, Compressor, Drive, Color, Exciter, Lo-fi,
// Chorus, Delay, Reverb. Each module's rows are contiguous and start with its switch.
TEST (PadParamTable, ModulesAreContiguousInSlotOrder)
{
    constexpr std::array<std::pair<int, const char*>, 10> firstRows {{
        { 31, "flt_on" }, { 37, "eq_on" }, { 45, "cmp_on" }, { 54, "drv_on" }, { 61, "col_on" },
        { 78, "exc_on" }, { 83, "lof_on" }, { 90, "cho_on" }, { 96, "dly_on" }, { 106, "rev_on" } }};

    for (int i = 0; i < firstEffectParam; ++i)
        EXPECT_EQ (padParamTable[(size_t) i].group, -1) << padParamTable[(size_t) i].id;

    for (int slot = 0; slot < 10; ++slot)
    {
        const auto first = firstRows[(size_t) slot].first;
        // A module ends where the next one starts; the last has no successor and runs to the end
        // of the table.
        const auto end = slot < 9 ? firstRows[(size_t) slot + 1].first : numPadParams;

        EXPECT_STREQ (padParamTable[(size_t) first].id, firstRows[(size_t) slot].second);
        EXPECT_EQ (padParamTable[(size_t) first].unit, ParamUnit::onOff);

        for (int i = first; i < end; ++i)
            EXPECT_EQ (padParamTable[(size_t) i].group, slot) << padParamTable[(size_t) i].id;
    }

    EXPECT_STREQ (padParamTable[0].id, "volume");
    EXPECT_STREQ (padParamTable[115].id, "rev_mix");
}

TEST (PadParamTable, FreshRowDefaults)
{
    constexpr std::array<std::pair<const char*, float>, 12> defaults {{
        { "sustain", 1.0f }, { "veltovol", 1.0f }, { "keytrack", 1.0f }, { "rootnote", 60.0f },
        { "keyhigh", 127.0f }, { "speed", 1.0f }, { "grain", 1.0f }, { "flt_cut", 20000.0f },
        { "dly_sync", 1.0f }, { "dly_div", 7.0f }, { "rev_model", 1.0f }, { "lof_rate", 26040.0f } }};

    for (const auto& [id, value] : defaults)
        EXPECT_EQ (padParamTable[(size_t) paramIndexForId (id)].defaultValue, value) << id;

    for (const auto& row : padParamTable)
    {
        // Switches start off, with dly_sync as the one exception. The std::string makes this
        // compare characters, not pointers.
        if (row.unit == ParamUnit::onOff && std::string (row.id) != "dly_sync")
        {
            EXPECT_EQ (row.defaultValue, 0.0f) << row.id;
        }
    }
}

TEST (PadParamTable, IndexIsClampedIntoTheTable)
{
    // Out-of-range indices give the nearest row, so the result can be used without a check.
    EXPECT_STREQ (padParamInfo (-5).id, "volume");
    EXPECT_STREQ (padParamInfo (116).id, "rev_mix");
    EXPECT_STREQ (padParamInfo (31).id, "flt_on");
}

} // namespace
} // namespace tsr
