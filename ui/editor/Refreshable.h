#pragma once

namespace tsr::ui
{

/** Everything that shows live state: it registers with EditorServices::addRefreshable in its
    constructor, unregisters in its destructor, and the editor's 33 ms timer calls refresh
    while it is showing. Implementers are components; the editor refreshes nothing else. */
class Refreshable
{
public:
    virtual ~Refreshable() = default;

    /** Reads the model and repaints what changed. Message thread. */
    virtual void refresh() = 0;
};

} // namespace tsr::ui
