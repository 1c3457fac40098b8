#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ovrix::setup
{

/** Where the ZIP archive of program files comes from. The setup program reads the one it
    carries; tests hand in archives of their own. The bytes are read in place and must stay
    valid for as long as the payload object lives. */
class Payload
{
public:
    virtual ~Payload() = default;

    /** The archive's bytes; false when there are none to read. */
    virtual bool getBytes (const void*& data, size_t& size) const = 0;

    /** The archive carried by the running program: on Windows the RT_RCDATA resource
        "PAYLOAD" of the executable, elsewhere the archive linked into it. Builds that carry
        none report no bytes. */
    static std::shared_ptr<const Payload> embedded();

    /** An archive held in memory. */
    static std::shared_ptr<const Payload> fromMemory (juce::MemoryBlock bytes);
};

} // namespace ovrix::setup
