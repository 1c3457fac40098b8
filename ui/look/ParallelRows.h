#pragma once

#include <functional>

namespace tsr::ui
{

/** Runs work over the rows 0..rows-1 of an image in a few bands at once, each band on its own
    thread, and returns when all are done. For the per-pixel passes of the relief textures,
    whose rows depend only on their own coordinates, so the result is the same as in one pass. */
void forEachRowBand (int rows, const std::function<void (int firstRow, int endRow)>& work);

} // namespace tsr::ui
