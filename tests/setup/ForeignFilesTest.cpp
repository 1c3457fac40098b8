#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
using namespace test;

// The VST3 folder is shared with every other maker's plug-ins. An install.xml edited to
// list their files (or files of the folder outside our bundle) must not make any
// maintenance operation touch them:
//
//     Common Files/VST3/
//       ovrix Tessara.vst3/...             ours
//       Other Vendor.vst3/Contents/...     listed in install.xml, must survive
//       Other Vendor Shared.dll            listed in install.xml, must survive
//       ovrix Tessara.vst3 backup/x.dll    listed in install.xml, must survive
const std::array<const char*, 3> foreignPaths { "Other Vendor.vst3/Contents/x86_64-win/Other Vendor.vst3",
                                                "Other Vendor Shared.dll", "ovrix Tessara.vst3 backup/x.dll" };

TEST (ForeignFiles, AnEditedManifestCannotReachAnotherProductsFiles)
{
    for (const auto& [operation, name] : maintenanceOperations)
    {
        for (const auto* path : foreignPaths)
        {
            SetupRoot setup;
            auto& engine = setup.engine();
            const auto options = engine.defaultOptions();
            ASSERT_EQ (engine.install (options, {}, {}), juce::String()) << name;

            const auto trace = juce::String (name) + ": " + path;
            const auto target = setup.vst3 (path);
            target.getParentDirectory().createDirectory();
            ASSERT_TRUE (target.replaceWithText ("another product")) << trace;

            auto xml = juce::parseXML (setup.app ("install.xml"));
            ASSERT_NE (xml, nullptr);
            auto* file = xml->createNewChildElement ("File");
            file->setAttribute ("root", "vst3");
            file->setAttribute ("path", path);
            ASSERT_TRUE (xml->writeTo (setup.app ("install.xml")));

            const auto state = engine.readInstalled();
            ASSERT_TRUE (state.vst3Files.contains (path)) << trace;
            engine.actionLog.clear();

            auto moved = options;
            moved.vst3Dir = setup.root().getChildFile ("Moved VST3").getFullPathName();

            const auto error = runMaintenance (engine, operation, state, moved);

            EXPECT_TRUE (error.isEmpty()) << trace << ": " << error;
            EXPECT_EQ (target.loadFileAsString(), juce::String ("another product")) << trace;
            EXPECT_TRUE (engine.actionLog.contains ("skipped the unsafe path " + juce::String (path)))
                << trace << ": " << engine.actionLog.joinIntoString (" | ");
            EXPECT_FALSE (juce::File (moved.vst3Dir).getChildFile (path).exists()) << trace;
        }
    }
}

} // namespace
} // namespace ovrix::setup
