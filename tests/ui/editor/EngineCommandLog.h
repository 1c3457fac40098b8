#pragma once

#include "engine/SamplerEngine.h"

#include <vector>

namespace tsr::test
{

/** The commands the message thread left for the engine, oldest first, taken off its queue
    while no audio thread runs: the kind and the pad of each. */
struct SentCommand
{
    int kind;
    int pad;
    bool operator== (const SentCommand& other) const { return kind == other.kind && pad == other.pad; }
};

inline std::vector<SentCommand> takeSentCommands (SamplerEngine& engine)
{
    std::vector<SentCommand> sent;
    EngineCommand command;
    while (engine.popCommandForTesting (command))
        sent.push_back ({command.kind, command.pad});
    return sent;
}

} // namespace tsr::test
