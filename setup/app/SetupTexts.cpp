/*
 * Turns what the setup program knows into the words and step numbers it shows; nothing is kept
 * between calls, so equal arguments give equal results. Captions and result messages are put
 * together from versions and folders. sidebarSteps picks one of two step lists and a zero-based
 * index into it, and that index fits only the list stepNames gives for the same maintenance flag.
 */
#include "SetupTexts.h"

#include "setup/Engine.h"
#include "setup/Versions.h"

#include <cmath>

namespace ovrix::setup
{

juce::String pageName (Page page)
{
    switch (page)
    {
        case Page::welcome: return "welcome";
        case Page::licence: return "licence";
        case Page::options: return "options";
        case Page::progress: return "progress";
        case Page::done: return "done";
        case Page::maintenance: return "maintenance";
        case Page::reset: return "reset";
        case Page::move: return "move";
        case Page::uninstall: return "uninstall";
        case Page::error: return "error";
    }

    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // warns of unhandled enumerators will point here when a page is added.
    return {};
}

juce::String pageTitle (Page page)
{
    switch (page)
    {
        case Page::welcome: return {};
        case Page::licence: return "LICENCE";
        case Page::options: return "WHERE TO INSTALL";
        case Page::progress: return "WORKING";
        case Page::done: return "DONE";
        case Page::maintenance: return "ALREADY INSTALLED";
        case Page::reset: return "RESET TO DEFAULTS";
        case Page::move: return "CHANGE LOCATION";
        case Page::uninstall: return "UNINSTALL";
        case Page::error: return "THAT DID NOT WORK";
    }

    return {};
}

MaintenanceCaptions maintenanceCaptions (const juce::String& installedVersion, const juce::String& setupVersion)
{
    // Negative means the installed version is older than this setup, positive newer. With 1.2.0
    // installed and a 1.3.0 setup, the update is offered and the version line names both; the
    // other way round there is no update and the repair caption reads INSTALL 1.2.0 AGAIN.
    const auto c = compareVersions (installedVersion, setupVersion);
    MaintenanceCaptions captions;
    captions.updateVisible = c < 0;
    captions.update = "UPDATE TO " + setupVersion;
    captions.repair = c > 0 ? "INSTALL " + setupVersion + " AGAIN" : juce::String ("REPAIR");
    captions.versionLine = "Version " + installedVersion;

    if (c < 0)
        captions.versionLine << "   -   this setup contains " << setupVersion;

    return captions;
}

juce::String resultText (Op op, const juce::String& v, const juce::String& appDir, const juce::String& vst3Dir,
                         bool oldBundlesRemoved)
{
    // Without a VST3 folder the text names the bare bundle folder, as juce::File needs an absolute
    // path to build on.
    const auto bundle = vst3Dir.isNotEmpty()
                            ? juce::File (vst3Dir).getChildFile (product::bundleFolder).getFullPathName()
                            : juce::String (product::bundleFolder);
    const juce::String hint = "\n\nIn FL Studio: Options > Manage plugins > Find more plugins (or Start scan). "
                              "ovrix Tessara is listed under ovrix.";
    juce::String text;

    switch (op)
    {
        case Op::install:
            text = "ovrix Tessara " + v + " is installed.\n\nPlug-in: " + bundle + "\nProgram, manual and licences: "
                   + appDir + hint;
            break;
        case Op::update:
            text = "ovrix Tessara is updated to " + v
                   + ". Only the files that changed were replaced; your settings stay." + hint;
            break;
        case Op::repair:
            text = "ovrix Tessara " + v + " is repaired: every file was checked and written again where needed.";
            break;
        case Op::move:
            text = "ovrix Tessara was moved.\n\nPlug-in: " + bundle + "\nProgram: " + appDir
                   + "\n\nIf the VST3 folder changed, add it to your host's plug-in search paths and scan again.";
            break;
        case Op::reset:
            text = "The settings are back to their defaults. They are created again the next time you start "
                   "ovrix Tessara.";
            break;
        case Op::uninstall: text = "ovrix Tessara is removed from this computer. Thank you for using it."; break;
    }

    // Move, reset and uninstall leave the flag unmentioned even when it is true.
    if (oldBundlesRemoved && (op == Op::install || op == Op::update || op == Op::repair))
        text << "\n\nThe plug-in's earlier version (TSR Tessara) was removed: projects that used it open with "
                "ovrix Tessara.";

    return text;
}

SidebarSteps sidebarSteps (Page page, bool installed)
{
    const auto maintenancePage = page == Page::maintenance || page == Page::reset || page == Page::move
                                 || page == Page::uninstall;
    const auto resultPage = page == Page::progress || page == Page::done || page == Page::error;

    // Progress, done and error occur in both lists, so installed decides: progress is index 2
    // (WORKING) with an installation and index 3 (INSTALL) without. Welcome, licence and options
    // stay in the installation list whatever the flag says.
    if (maintenancePage || (installed && resultPage))
    {
        switch (page)
        {
            case Page::maintenance: return { true, 0 };
            case Page::progress: return { true, 2 };
            case Page::done:
            case Page::error: return { true, 3 };
            // Reset, move and uninstall, all shown as CHOOSE.
            default: return { true, 1 };
        }
    }

    switch (page)
    {
        case Page::welcome: return { false, 0 };
        case Page::licence: return { false, 1 };
        case Page::options: return { false, 2 };
        case Page::progress: return { false, 3 };
        // Done and error; a failed first installation also ends on the last step.
        default: return { false, 4 };
    }
}

juce::StringArray stepNames (bool maintenance)
{
    return maintenance ? juce::StringArray { "INSTALLED", "CHOOSE", "WORKING", "DONE" }
                       : juce::StringArray { "WELCOME", "LICENCE", "LOCATION", "INSTALL", "DONE" };
}

juce::String stepLabel (int index, const juce::String& name)
{
    // The index counts from zero, so 0 with WELCOME gives "01  WELCOME".
    return juce::String (index + 1).paddedLeft ('0', 2) + "  " + name;
}

juce::String progressLine (float progress, const juce::String& status)
{
    // Progress runs from 0 to 1 and is not clamped here: 0.426 shows as 43 %.
    return juce::String (juce::roundToInt (progress * 100.0f)) + " %   " + status;
}

} // namespace ovrix::setup
