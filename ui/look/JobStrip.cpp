#include "JobStrip.h"

namespace tsr::ui
{

JobStrip::JobStrip (EditorServices& s) : services (s)
{
    services.addRefreshable (this);
}

JobStrip::~JobStrip()
{
    services.removeRefreshable (this);
}

} // namespace tsr::ui
