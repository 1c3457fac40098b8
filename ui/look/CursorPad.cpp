#include "CursorPad.h"

namespace tsr::ui
{

CursorPad::CursorPad() = default;

} // namespace tsr::ui
