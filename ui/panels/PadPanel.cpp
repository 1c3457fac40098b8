#include "PadPanel.h"

namespace tsr::ui
{

PadPanel::PadPanel (EditorServices& s) : services (s)
{
    services.addRefreshable (this);
}

PadPanel::~PadPanel()
{
    services.removeRefreshable (this);
}

} // namespace tsr::ui
