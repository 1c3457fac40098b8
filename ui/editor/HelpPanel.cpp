#include "HelpPanel.h"

namespace tsr::ui
{

HelpPanel::HelpPanel (EditorServices& s) : services (s) {}

HelpPanel::~HelpPanel() {}

} // namespace tsr::ui
