#include "ProjectPanel.h"

namespace tsr::ui
{

ProjectPanel::ProjectPanel (EditorServices& s) : services (s)
{
    services.addRefreshable (this);
}

ProjectPanel::~ProjectPanel()
{
    services.removeRefreshable (this);
}

} // namespace tsr::ui
