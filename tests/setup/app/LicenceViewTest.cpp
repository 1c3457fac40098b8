// The licence viewer shows the agreement from its first line when the page opens: the
// character under the first text line, just inside the left indent of 12, is the first one.

#include "AppTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup::test
{
namespace
{
TEST (LicenceView, StartsAtTheFirstLine)
{
    AppRoot app;
    SetupComponent component (app.setup.engine(), app.system, [] {});
    component.showPageByName ("licence");
    auto& view = control<juce::TextEditor> (component, "licence");

    EXPECT_TRUE (view.getText().startsWith ("ovrix Tessara - End-User Licence Agreement"));
    EXPECT_EQ (view.getTextIndexAt (13, 14), 0) << view.getCaretRectangle().toString();
}

} // namespace
} // namespace ovrix::setup::test
