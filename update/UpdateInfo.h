#pragma once

#include <juce_core/juce_core.h>

namespace tsr
{

/** One release as the update feed describes it. A plain value: the texts share their storage
    by reference count, so copies are cheap. */
struct UpdateInfo
{
    juce::String version;  // dotted decimal, e.g. "1.7.0"
    juce::String released; // as the feed gives it
    juce::String notes;
    juce::String file;     // installer's file name inside the download folder
    juce::String url;      // where the installer is fetched from
    juce::String sha256;   // 64 lower-case hexadecimal digits
    juce::int64 size = 0;  // installer size in bytes
};

} // namespace tsr
