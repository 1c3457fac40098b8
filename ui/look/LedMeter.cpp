#include "LedMeter.h"

namespace tsr::ui
{

LedMeter::LedMeter() = default;

} // namespace tsr::ui
