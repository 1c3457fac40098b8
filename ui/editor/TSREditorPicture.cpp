// The face kept as one picture. Painting the whole face (every key, wheel, page, the shadows and
// the grain) takes tens of milliseconds, and a window shown again, uncovered or moved asks for
// all of it although nothing changed. With the picture kept, such a paint only draws it; a
// repaint that a control or the tick asks for redraws that area of the picture first, so what
// shows is what painting the face directly would show.

#include "TSREditor.h"

namespace tsr
{

void TSREditor::keepFaceAsPicture()
{
    // The editor fills its whole area (paint), so the picture needs no alpha and nothing below
    // the editor has to be painted first.
    setOpaque (true);
    setBufferedToImage (true);
}

} // namespace tsr
