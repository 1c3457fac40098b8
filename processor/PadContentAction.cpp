#include "PadContentAction.h"

#include "EditHistory.h"
#include "TSRProcessor.h"

namespace tsr
{

PadContentAction::PadContentAction (TSRProcessor& p, int padIndex, PadContent b, PadContent a)
    : processor (p), pad (padIndex), before (std::move (b)), after (std::move (a))
{
}

bool PadContentAction::perform()
{
    processor.padEdits.applyPadContent (pad, after);
    return true;
}

bool PadContentAction::undo()
{
    processor.padEdits.applyPadContent (pad, before);
    return true;
}

int PadContentAction::getSizeInUnits()
{
    return EditHistory::unitsFor (before.asset.get(), after.asset.get());
}

} // namespace tsr
