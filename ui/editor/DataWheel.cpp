#include "DataWheel.h"

namespace tsr
{

DataWheel::DataWheel() = default;

} // namespace tsr
