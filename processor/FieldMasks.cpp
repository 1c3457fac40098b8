/*
 * Marks where two parameter rows differ, then copies just the marked values; one mask serves both
 * directions.
 */
#include "FieldMasks.h"

namespace tsr
{

ParamMask changedParams (const std::array<float, numPadParams>& a, const std::array<float, numPadParams>& b)
{
    ParamMask mask;
    // Compared exactly; a NaN counts as changed even against itself.
    for (size_t i = 0; i < a.size(); ++i)
        mask[i] = a[i] != b[i];
    return mask;
}

void copyParams (std::array<float, numPadParams>& to, const std::array<float, numPadParams>& from,
                 const ParamMask& mask)
{
    for (size_t i = 0; i < to.size(); ++i)
        if (mask[i])
            to[i] = from[i];
}

} // namespace tsr
