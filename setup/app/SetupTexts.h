#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The texts the installer window composes, as pure functions of what it knows, so each can
// be checked as a table.

namespace ovrix::setup
{

enum class Page
{
    welcome,
    licence,
    options,
    progress,
    done,
    maintenance,
    reset,
    move,
    uninstall,
    error,
};

enum class Op
{
    install,
    update,
    repair,
    move,
    reset,
    uninstall,
};

inline constexpr std::array<Page, 10> allPages { Page::welcome,     Page::licence, Page::options, Page::progress,
                                                 Page::done,        Page::maintenance, Page::reset, Page::move,
                                                 Page::uninstall,   Page::error };

/** The name `--page` knows the page by ("welcome", "licence", ...). */
juce::String pageName (Page page);

/** The page's title, upper-case; empty for "welcome". */
juce::String pageTitle (Page page);

/** What the maintenance page offers for an installed version against this setup's. */
struct MaintenanceCaptions
{
    bool updateVisible = false;
    juce::String update;
    juce::String repair;
    /** The first line of the page: the installed version, and this setup's when it is newer. */
    juce::String versionLine;
};

MaintenanceCaptions maintenanceCaptions (const juce::String& installedVersion, const juce::String& setupVersion);

/** The text of the page "done" after an operation. */
juce::String resultText (Op op, const juce::String& setupVersion, const juce::String& appDir,
                         const juce::String& vst3Dir, bool oldBundlesRemoved);

/** The steps of the sidebar and which is current. */
struct SidebarSteps
{
    bool maintenance = false;
    int current = 0;
};

SidebarSteps sidebarSteps (Page page, bool installed);

/** The step names of one list. */
juce::StringArray stepNames (bool maintenance);

/** A step's label: its number as two digits, two blanks and its name. */
juce::String stepLabel (int index, const juce::String& name);

/** The progress page's status line: the per-cent figure and the engine's status text. */
juce::String progressLine (float progress, const juce::String& status);

} // namespace ovrix::setup
