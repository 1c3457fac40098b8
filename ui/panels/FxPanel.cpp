#include "FxPanel.h"

namespace tsr::ui
{

FxPanel::FxPanel (EditorServices& s) : services (s)
{
    services.addRefreshable (this);
}

FxPanel::~FxPanel()
{
    services.removeRefreshable (this);
}

} // namespace tsr::ui
