#pragma once

#include "FxTestSupport.h"

/** The filter module's types and drive modes as their parameters number them, and a row that
    sets them, for the filter's tests. */
namespace tsr::test::fx
{
enum FilterType
{
    LP24,
    LP12,
    BP12,
    HP12,
    HP24
};

enum FilterMode
{
    WARM,
    CRUNCH,
    DIST
};

inline ParamRow filter (int type, float cutoff, float resonance = 0.0f, int mode = WARM, float drive = 0.0f)
{
    return ParamRow()
        .set ("flt_type", (float)type)
        .set ("flt_cut", cutoff)
        .set ("flt_res", resonance)
        .set ("flt_dmode", (float)mode)
        .set ("flt_drive", drive);
}
} // namespace tsr::test::fx
