#include "SampleEditor.h"

namespace tsr::ui
{

SampleEditor::SampleEditor (EditorServices& s) : services (s)
{
    services.addRefreshable (this);
}

SampleEditor::~SampleEditor()
{
    services.removeRefreshable (this);
}

void SampleEditor::openPad (int pad, int newMode)
{
    shownPad = pad;
    mode = newMode == 1 ? 1 : 0;
    setVisible (true);
    toFront (false);
}

} // namespace tsr::ui
