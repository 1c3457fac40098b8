// The render tool's pictures of the editor, drawn as the tool draws them, whatever the machine's
// load. The editor as the Windows window shows it is painted twice, the second time well after
// the editor opened when the machine is busy; what the clocks decide on the face (the bezel drawn
// directly while the opening's resize is live, copied from its kept picture after it) must not
// set that picture apart from the editor's own, which the gallery check compares byte for byte.
#include "snapshot/EditorSubject.h"
#include "snapshot/SnapshotSubject.h"
#include "support/FakeEnvironment.h"
#include "ui/look/ImageProbe.h"
#include "ui/look/LookSettings.h"

#include <gtest/gtest.h>

namespace
{
/** A machine so loaded that every look at a clock finds it half a second on from the last. */
struct LoadedMachine : tsr::test::FakeEnvironment
{
    double highResolutionMillis() const override { return now += 500.0; }
    juce::uint32 systemMillis() const override { return (juce::uint32) (now += 500.0); }
    mutable double now = 5000.0;
};

/** How many pixels differ and where the first lies, for the failure's message. */
juce::String differences (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return "sizes " + a.getBounds().toString() + " and " + b.getBounds().toString();
    int count = 0;
    juce::String first;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y); p != q && count++ == 0)
                first << " first at (" << x << ", " << y << "): " << p.toDisplayString (true) << " against "
                      << q.toDisplayString (true);
    return juce::String (count) + " pixels differ," + first;
}

TEST (EditorGalleryTest, TheEditorAsTheWindowShowsItIsTheEditorsOwnPictureOnAQuietAndOnALoadedMachine)
{
    const auto editor = tsr::snapshot::editorSubject();
    const auto onWindow = tsr::snapshot::windowsWindowSubject();
    for (const bool lcd : {false, true})
    {
        tsr::ui::screenThemeIsLcd = lcd;
        juce::Image reference;
        {
            const tsr::test::FakeEnvironment quiet; // clocks that stand still
            const tsr::ui::EditorEnvironment::ScopedEnvironment installed (quiet);
            reference = tsr::snapshot::drawSubject (editor, 1.0f);
        }
        struct Case
        {
            const char* what;
            const tsr::snapshot::SnapshotSubject& subject;
            bool loaded;
        };
        for (const auto& [what, subject, loaded] : {Case{"the window on a quiet machine", onWindow, false},
                                                    Case{"the editor on a loaded machine", editor, true},
                                                    Case{"the window on a loaded machine", onWindow, true}})
        {
            const tsr::test::FakeEnvironment quiet;
            const LoadedMachine busy;
            const tsr::ui::EditorEnvironment::ScopedEnvironment installed (
                loaded ? static_cast<const tsr::ui::EditorEnvironment&> (busy) : quiet);
            const auto picture = tsr::snapshot::drawSubject (subject, 1.0f);
            if (!tsr::test::sameBytes (picture, reference))
                ADD_FAILURE() << what << (lcd ? ", lcd: " : ", color: ") << differences (picture, reference);
        }
    }
    tsr::ui::screenThemeIsLcd = false;
}
} // namespace
