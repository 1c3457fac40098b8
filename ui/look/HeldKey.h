#pragma once

#include "EditorEnvironment.h"

namespace tsr::ui
{

/** A computer key held to repeat an edit, the hand on what it acts on. The machine sends the
    key's first press and its repeats alike, so the key is held from a press until the machine
    says it is up: its release, or a look (released) at the editor's tick, which finds a release
    the editor never heard before the key goes down again. */
class HeldKey
{
public:
    /** A press of the key with this code: true when the press takes hold (the key's first, or
        another key's), false for a repeat of the key held. */
    bool press (int keyCode) noexcept
    {
        const bool first = keyCode != held;
        held = keyCode;
        return first;
    }

    /** True once, when the key held is up: the hand lets go. */
    bool released()
    {
        if (held < 0 || EditorEnvironment::current().isKeyDown (held))
            return false;
        held = -1;
        return true;
    }

private:
    int held = -1;
};

} // namespace tsr::ui
