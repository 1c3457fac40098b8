#include "SeqPanel.h"

namespace tsr::ui
{

SeqPanel::SeqPanel (EditorServices& s) : services (s)
{
    services.addRefreshable (this);
}

SeqPanel::~SeqPanel()
{
    services.removeRefreshable (this);
}

} // namespace tsr::ui
