#include "SetupTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup
{
namespace
{
using namespace test;

#if ! JUCE_WINDOWS
// Registry values that cannot be written (the substitute's key folder made unchangeable; the
// current user's real keys cannot be locked from a test): the install says so instead of
// reporting an installation that Windows will not list and the setup will not find again.
TEST (InstallRegistryFailure, IsReported)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const UnwritablePath locked (setup.root().getChildFile ("Registry/HKEY_CURRENT_USER/Software/ovrix/SetupTest/Uninstall"));
    ASSERT_TRUE (locked.isUnwritable());

    EXPECT_EQ (engine.install (engine.defaultOptions(), engine.readInstalled(), {}),
               juce::String ("Could not write the registry records of ovrix Tessara. Run the setup again to "
                             "complete the installation."));
    EXPECT_TRUE (setup.app ("install.xml").existsAsFile());
    EXPECT_FALSE (engine.actionLog.joinIntoString ("\n").contains ("installed 1.6.5"));
}
#endif

} // namespace
} // namespace ovrix::setup
