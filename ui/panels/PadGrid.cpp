#include "PadGrid.h"

namespace tsr::ui
{

PadGrid::PadGrid (EditorServices& s) : services (s)
{
    services.addRefreshable (this);
}

PadGrid::~PadGrid()
{
    services.removeRefreshable (this);
}

} // namespace tsr::ui
