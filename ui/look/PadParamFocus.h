#pragma once

#include "ui/editor/EditorServices.h"
#include "ui/look/FocusTarget.h"

namespace tsr::ui
{

/** True for choice and on/off parameters and those whose step is a whole unit or more. */
bool isSteppedParam (int paramIndex) noexcept;

/** The normalised increment of one DATA or CURSOR step: one unit of a stepped parameter
    (1 / max(maximum - minimum, 1)), else 0.004. */
float padParamFocusStep (int paramIndex) noexcept;

/** The focus of a pad parameter. The row it edits is decided at every call, so the target
    follows the selected pad (voice parameters) or the effect page's chain (effect ones). */
FocusTarget padParamFocus (EditorServices& services, int paramIndex);

} // namespace tsr::ui
