#include "PadContentAction.h"

#include "TSRProcessor.h"

namespace tsr
{

PadContentAction::PadContentAction (TSRProcessor& p, int padIndex, PadContent b, PadContent a)
    : processor (p), pad (padIndex), before (std::move (b)), after (std::move (a)),
      samples (p.getUndoManager(), *this, before.asset.get(), after.asset.get())
{
}

bool PadContentAction::perform()
{
    samples.setPerformed (true);
    processor.padEdits.applyPadContent (pad, after);
    return true;
}

bool PadContentAction::undo()
{
    samples.setPerformed (false);
    processor.padEdits.applyPadContent (pad, before);
    return true;
}

} // namespace tsr
