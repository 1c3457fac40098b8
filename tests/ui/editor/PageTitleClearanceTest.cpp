// The page window's title is printed in the band above the page, beside the two screws that
// hold the window: at every scale the words must stand apart from the screw heads, not touch
// them.
#include "EditorTestSupport.h"
#include "ui/editor/PageTitle.h"

namespace
{
using tsr::test::EditorFixture;
using PageTitleClearanceTest = EditorFixture;

TEST_F (PageTitleClearanceTest, TitleKeepsClearOfEveryScrewHead)
{
    // A screw head is drawn with a rim and a shadow beyond its radius; this much more bare
    // panel keeps a legend from reading as if it ran into the screw.
    constexpr float clearance = 6.0f;
    auto& editor = open();
    const auto pageBlock = editor.getLayoutAreas()[tsr::TSREditor::pageBlock];
    const auto title = tsr::ui::pageTitleBox (pageBlock);
    ASSERT_FALSE (title.isEmpty());
    EXPECT_TRUE (pageBlock.toFloat().contains (title)) << title.toString();
    int screws = 0;
    for (const auto& feature : editor.mouldFeatures())
        if (feature.kind == tsr::ui::MouldFeature::screwHead)
        {
            ++screws;
            EXPECT_FALSE (title.intersects (feature.bounds.expanded (clearance)))
                << "title " << title.toString() << " crowds the screw at " << feature.bounds.toString();
        }
    EXPECT_GT (screws, 0);
}

} // namespace
