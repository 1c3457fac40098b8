#include "AskOverlay.h"

namespace tsr::ui
{

AskOverlay::AskOverlay() = default;

} // namespace tsr::ui
