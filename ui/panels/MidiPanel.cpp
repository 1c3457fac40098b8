#include "MidiPanel.h"

namespace tsr::ui
{

MidiPanel::MidiPanel (EditorServices& s) : services (s)
{
    services.addRefreshable (this);
}

MidiPanel::~MidiPanel()
{
    services.removeRefreshable (this);
}

} // namespace tsr::ui
