#pragma once

#include "FxTestSupport.h"

#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tsr::test::fx
{

/** Runs wideFormInput through two modules that `make` gives, one in the wide (unfused) forms
    and one in the plain ones, each settings row for an equal share of the frames, in blocks
    of changing sizes from one frame up, and expects the plain form's bits from the wide one. */
template <typename Make>
void expectWideFormGivesPlainBits (Make&& make, const std::vector<ParamRow>& rows, const std::string& what,
                                   int frames = 30000)
{
    const auto render = [&] (std::array<Signal, 2>& out)
    {
        auto& [left, right] = out;
        wideFormInput (left, right, frames);
        auto module = make();
        module->prepare (48000.0, 1024);
        const dsp::FxTransport transport{48000.0, 120.0, 0.0f};
        AudioThreadGuard guard;
        constexpr int sizes[] = {1, 64, 2, 7, 256, 3, 700, 33, 512};
        for (int start = 0, block = 0; start < frames; ++block)
        {
            const int n = std::min (sizes[block % 9], frames - start);
            const auto& row = rows[std::min ((size_t)start * rows.size() / (size_t)frames, rows.size() - 1)];
            module->process (left.data() + start, right.data() + start, n, row.data(), &transport);
            start += n;
        }
    };
    std::array<Signal, 2> wide, plain;
    {
        dsp::UnfusedVectorsScope unfused;
        render (wide);
    }
    {
        dsp::NarrowVectorsScope narrow;
        render (plain);
    }
    expectSameBits (wide[0], plain[0], what + ", left");
    expectSameBits (wide[1], plain[1], what + ", right");
}

} // namespace tsr::test::fx
