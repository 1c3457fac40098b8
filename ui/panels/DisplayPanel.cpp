#include "DisplayPanel.h"

namespace tsr::ui
{

DisplayPanel::DisplayPanel (EditorServices& s) : services (s)
{
    services.addRefreshable (this);
}

DisplayPanel::~DisplayPanel()
{
    services.removeRefreshable (this);
}

} // namespace tsr::ui
