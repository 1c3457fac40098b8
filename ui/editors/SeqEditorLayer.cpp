#include "SeqEditorLayer.h"

namespace tsr::ui
{

SeqEditorLayer::SeqEditorLayer (EditorServices& s) : services (s) {}

SeqEditorLayer::~SeqEditorLayer() {}

} // namespace tsr::ui
