/*
 * Lets another thread break a job's blocking request. stop and the ActiveRequest constructor take
 * the same lock, so a flag raised before registration is seen by the constructor, and one raised
 * afterwards finds the registered request.
 */
#include "UpdateJobState.h"

namespace tsr
{

void UpdateJobState::stop (bool managerClosing)
{
    const std::lock_guard<std::mutex> guard (lock);
    cancel = true;

    if (managerClosing)
        closing = true;

    // A request registered with stopsOnCancel false survives a plain cancel and is triggered only
    // once closing is set.
    if (active != nullptr && (closing || active->cancellable))
        active->request.trigger();
}

UpdateJobState::ActiveRequest::ActiveRequest (UpdateJobState& state, bool stopsOnCancel)
    : owner (state), cancellable (stopsOnCancel)
{
    const std::lock_guard<std::mutex> guard (owner.lock);
    owner.active = this;

    if (owner.closing || (cancellable && owner.cancel))
        request.trigger();
}

UpdateJobState::ActiveRequest::~ActiveRequest()
{
    const std::lock_guard<std::mutex> guard (owner.lock);

    if (owner.active == this)
        owner.active = nullptr;
}

} // namespace tsr
