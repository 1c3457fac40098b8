/*
 * Compares and copies pad contents by groups of fields, so that an undo step can name what it
 * changed and write back just that. changedFields yields the mask and copyFields applies one; both
 * use the same group tuples, so a field missing from its tuple is neither noticed nor copied.
 */
#include "PadContent.h"

namespace tsr
{

// Starts from a default pad and copies what stays, so a field added to PadContent is dropped here
// unless it is copied too.
PadContent PadContent::withoutSample() const
{
    PadContent empty;
    empty.params = params;
    empty.order = order;
    empty.colour = colour;
    return empty;
}

namespace
{
// The groups of a pad a step writes whole or not at all.
const auto padSampleGroup = std::make_tuple (&PadContent::asset, &PadContent::filePath,
                                             &PadContent::samplePath, &PadContent::slice, &PadContent::state);
const auto padLabelGroup = std::make_tuple (&PadContent::label);
// A change of loopEnd alone marks all four values, and all four are then copied.
const auto padRegionGroup = std::make_tuple (&PadContent::regionStart, &PadContent::regionEnd,
                                             &PadContent::loopStart, &PadContent::loopEnd);
const auto padOrderGroup = std::make_tuple (&PadContent::order);
const auto padColourGroup = std::make_tuple (&PadContent::colour);
} // namespace

PadFields changedFields (const PadContent& a, const PadContent& b)
{
    PadFields f;
    f.sample = groupDiffers (a, b, padSampleGroup);
    f.label = groupDiffers (a, b, padLabelGroup);
    f.region = groupDiffers (a, b, padRegionGroup);
    // Parameters are compared one by one, unlike the groups.
    f.params = changedParams (a.params, b.params);
    f.order = groupDiffers (a, b, padOrderGroup);
    f.colour = groupDiffers (a, b, padColourGroup);
    return f;
}

void copyFields (PadContent& to, const PadContent& from, const PadFields& fields)
{
    copyGroup (to, from, fields.sample, padSampleGroup);
    copyGroup (to, from, fields.label, padLabelGroup);
    copyGroup (to, from, fields.region, padRegionGroup);
    copyParams (to.params, from.params, fields.params);
    copyGroup (to, from, fields.order, padOrderGroup);
    copyGroup (to, from, fields.colour, padColourGroup);
}

} // namespace tsr
