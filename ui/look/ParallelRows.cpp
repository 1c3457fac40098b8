#include "ui/look/ParallelRows.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace tsr::ui
{

void forEachRowBand (int rows, const std::function<void (int, int)>& work)
{
    // A few bands: the machine has other work (the audio thread above all), and bands shorter
    // than some rows cost more to start than they save.
    const int hardware = (int)std::max (1u, std::thread::hardware_concurrency());
    const int bands = std::clamp (std::min (hardware - 1, rows / 64), 1, 4);
    if (bands == 1)
    {
        work (0, rows);
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve ((size_t)bands - 1);
    for (int band = 1; band < bands; ++band)
    {
        const int first = rows * band / bands, end = rows * (band + 1) / bands;
        try
        {
            helpers.emplace_back (work, first, end);
        }
        catch (const std::system_error&)
        {
            // No thread to be had: this band is painted here, only later.
            work (first, end);
        }
    }
    work (0, rows / bands);
    for (auto& helper : helpers)
        helper.join();
}

} // namespace tsr::ui
