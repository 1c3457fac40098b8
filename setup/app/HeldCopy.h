#pragma once

#include <juce_core/juce_core.h>

namespace ovrix::setup
{

/** Holds a file open against changes for the object's life and compares its bytes with
    another file through that very handle. Windows: opened sharing reading only, so nobody
    can write, rename or delete it meanwhile. Elsewhere opened without following a link;
    the substitute guards the comparison, not the time after it. */
class HeldCopy
{
public:
    explicit HeldCopy (const juce::File& file);
    ~HeldCopy();

    HeldCopy (const HeldCopy&) = delete;
    HeldCopy& operator= (const HeldCopy&) = delete;

    /** True when the held file holds exactly the original's bytes. */
    bool matches (const juce::File& original) const;

private:
#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    int descriptor = -1;
#endif
};

} // namespace ovrix::setup
