#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace tsr::ui
{

/** A heading and its paragraph on a page of the About overlay. */
using AboutPair = std::pair<juce::String, juce::String>;

/** A third-party component whose code is inside this build's programs, and the licence it is
    used under. Its complete licence text ships as "<name>.txt" in the program folder's
    "licenses". */
struct ThirdPartyComponent
{
    juce::String name, licence;
};

/** The fixed texts of the About overlay. */
struct AboutTexts
{
    /** The three items of the about page: the audio engine, the design, the workflow. */
    static std::vector<AboutPair> items();
    /** The five facts of the about page: label and value. */
    static std::vector<AboutPair> facts();
    /** The 17 pairs of the legal page. */
    static std::vector<AboutPair> legal();
    /** The 4 pairs of the licences page: the framework, the linked components, the
        typefaces, and where the complete texts are. */
    static std::vector<AboutPair> licences();
    /** The components the licences page lists one per line, besides JUCE and the typefaces:
        those the programs of this platform's build link, in the order shown. */
    static std::vector<ThirdPartyComponent> linkedComponents();
    /** The file names of the complete licence texts the page says are delivered: JUCE's, one
        per linked component and the typefaces'. */
    static juce::StringArray licenceFiles();

    static juce::String supportAddress();
    static juce::String webAddress();
    /** The footer's rights notice with the product's name and version. */
    static juce::String rightsNotice();
};

} // namespace tsr::ui
