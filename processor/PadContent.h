#pragma once

#include "FieldMasks.h"

#include "engine/model/ChainOrder.h"
#include "engine/model/LoadState.h"
#include "engine/model/PadParamTable.h"
#include "engine/sample/SampleAsset.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace tsr
{

/** Everything of one pad that an undo step may put back: its sample, files, label, slice,
    load state, region and loop, and its 116 parameters, effect order and colour. A value:
    copies share the sample reference. A step builds its after record from the pad as it is
    and writes back only what differs (PadFields). */
struct PadContent
{
    PadContent()
    {
        for (size_t i = 0; i < params.size(); ++i)
            params[i] = padParamTable[i].defaultValue;
    }

    SampleAsset::Ptr asset;
    juce::String filePath; // kept while the file is missing
    juce::String label;
    juce::String samplePath; // the file the loaded sample was read from
    int slice = -1;          // -1 the whole sample
    int state = LoadState::empty;
    int regionStart = 0;
    int regionEnd = 0;
    int loopStart = 0;
    int loopEnd = 0;
    std::array<float, numPadParams> params{};
    std::uint64_t order = ChainOrder::identityWord;
    juce::uint32 colour = 0; // 0 the default colour

    /** The same pad without its sample: files, label, slice, state, region and loop as a
        pad that was never loaded; parameters, order and colour stay. */
    PadContent withoutSample() const;
};

/** The parts of a pad one undo step writes. */
struct PadFields
{
    bool sample = false; // sample, files, slice and load state
    bool label = false;
    bool region = false; // region and loop
    ParamMask params;
    bool order = false;
    bool colour = false;
};

PadFields changedFields (const PadContent& a, const PadContent& b);
void copyFields (PadContent& to, const PadContent& from, const PadFields& fields);

} // namespace tsr
