#include "TSRLookAndFeel.h"

namespace tsr::ui
{

TSRLookAndFeel::TSRLookAndFeel() = default;

} // namespace tsr::ui
