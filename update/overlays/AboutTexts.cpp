/*
 * Supplies the wording of the about, legal and licences pages and of the footer, built anew on
 * each call. The component list is the common source for the licences page and the list of licence
 * files, so one entry there changes both. The version and the support address likewise reach the
 * facts and the footer from one place each. The overlay draws entries in the order given here and
 * numbers the items and the text pages by position, so order is part of the content.
 */
#include "AboutTexts.h"

#include "update/UpdateCheck.h"

namespace tsr::ui
{

// The about page numbers these 01 to 03 and sets the headings in capitals, so they are written in
// normal case here. Neighbouring literals join without a separator, which is why the pieces end in
// a space.
std::vector<AboutPair> AboutTexts::items()
{
    return {
        {"ovrix Audio Engine",
         "Every voice, effect and sequencer step runs in the instrument's own engine: sample-accurate "
         "triggering, a ten-module effect chain per pad and per sample, and nothing allocated or locked "
         "while the audio plays."},
        {"Original design",
         "The face of the instrument, its keys, screens and typography, were drawn for it from the ground "
         "up, to read at a glance on a dark stage and a bright desk alike."},
        {"Built for workflow",
         "Load, chop, play and arrange without leaving the pads: every key does one thing, every edit can "
         "be undone, and the sequencer records what you play as you play it."},
    };
}

// Each fact takes a 22 pixel row that starts 274 below the top of the page, so these five end at
// 384. A sixth would end at 406 and run into the check key, which sits at 400. A label has 96
// pixels before its value begins.
std::vector<AboutPair> AboutTexts::facts()
{
    return {
        {"VERSION", runningVersion},
        {"FORMAT", "VST3  /  64-BIT"},
        {"ENGINE", "ovrix Audio Engine"},
        {"DESIGN", "OVRIX."},
        {"SUPPORT", supportAddress()},
    };
}

// The page numbers the pairs from 01, so inserting one renumbers those after it. Two paragraphs
// depend on the overlay: "Third-party components" quotes the tab's name as tabNames spells it, and
// "Contact" relies on the footer, which is painted on each page with the support address.
std::vector<AboutPair> AboutTexts::legal()
{
    return {
        {"Agreement",
         "By installing or using ovrix Tessara you accept these terms. If you do not accept them, do not "
         "install or use the software."},
        {"Licence to use",
         "You receive a personal, non-exclusive, non-transferable licence to install and use the software "
         "on computers you own or control, for your own music production."},
        {"Ownership",
         "The software, its design, its artwork and its documentation remain the property of ovrix. The "
         "licence grants use, not ownership."},
        {"Restrictions",
         "You may not sell, rent, lend, sub-license or redistribute the software, and you may not remove "
         "or alter its notices."},
        {"Reverse engineering",
         "You may not decompile, disassemble or otherwise reverse engineer the software, except where the "
         "law allows it in spite of this restriction."},
        {"Your music",
         "What you create with the software is yours. ovrix claims no rights in your recordings, patterns "
         "or projects."},
        {"Your samples",
         "You are responsible for holding the rights to the audio files you load, slice, render and "
         "publish with the software."},
        {"Updates",
         "The software may look for a newer release once per session. It sends no personal data; an "
         "update is only downloaded and installed when you choose to."},
        {"Privacy",
         "The software collects no usage data and keeps your settings and projects on your own computer."},
        {"Third-party components",
         "Parts of the software are provided by others under their own licences, listed on the "
         "THIRD-PARTY LICENCES page. Those licences apply to those parts."},
        {"Trademarks",
         "ovrix, Tessara and the ovrix mark are trademarks of ovrix. VST is a trademark of Steinberg "
         "Media Technologies GmbH. Other names belong to their owners."},
        {"No warranty",
         "The software is provided as it is, without warranty of any kind, to the extent the law allows. "
         "Keep copies of your work."},
        {"Limitation of liability",
         "To the extent the law allows, ovrix is not liable for lost data, lost profits or any indirect "
         "damage arising from the use of the software."},
        {"Statutory rights",
         "Nothing in these terms limits rights that the law of your country gives you as a consumer and "
         "that cannot be waived."},
        {"Termination",
         "The licence ends if you break these terms. You must then stop using the software and remove it "
         "from your computers."},
        {"Governing law",
         "These terms are governed by the law of the place where ovrix has its seat, unless the law of "
         "your country requires otherwise."},
        {"Contact",
         "Questions about these terms go to the support address shown at the foot of this page."},
    };
}

// Each name does double duty: it is shown on the licences page and, with ".txt" added, is the name
// of the licence file, so rewording one also changes the file that must be delivered. The licence
// text is only shown. A Windows build lists 12 entries, other builds 2.
std::vector<ThirdPartyComponent> AboutTexts::linkedComponents()
{
    // The Windows programs carry the codecs, the image libraries and the compiler's runtime
    // linked in; the Linux programs load the codecs from the system, and only GCC's helpers
    // are linked in.
    return {
        {"VST3 SDK", "Steinberg VST3 licence or GPL 3"},
#if JUCE_WINDOWS
        {"FLAC", "BSD 3-Clause licence"},
        {"libogg", "BSD 3-Clause licence"},
        {"libvorbis", "BSD 3-Clause licence"},
        {"Opus", "BSD 3-Clause licence"},
        {"opusfile", "BSD 3-Clause licence"},
        {"libpng", "PNG Reference Library licence"},
        {"libjpeg-turbo", "IJG licence and BSD 3-Clause licence"},
        {"zlib", "zlib licence"},
        {"libsodium", "ISC licence"},
        {"MinGW-w64 runtime and winpthreads", "ZPL 2.1, MIT licence and public domain"},
#endif
        {"GCC runtime libraries", "GPL 3 with the GCC Runtime Library Exception"},
    };
}

// Builds the list from linkedComponents, so it follows the platform: JUCE, the components and five
// typeface files make 18 names on Windows and 8 elsewhere. The entry "zlib" becomes "zlib.txt",
// and spaces in a name are kept.
juce::StringArray AboutTexts::licenceFiles()
{
    juce::StringArray files{"JUCE.txt"};
    for (const auto& component : linkedComponents())
        files.add (component.name + ".txt");
    // The typefaces are not in the component list, so a new one has to be added here and in the
    // "Typefaces" paragraph of licences.
    for (const auto* typeface : {"OFL-Archivo", "OFL-ChakraPetch", "OFL-Exo2", "OFL-IBMPlex", "OFL-PlayfairDisplay"})
        files.add (juce::String (typeface) + ".txt");
    return files;
}

std::vector<AboutPair> AboutTexts::licences()
{
    juce::StringArray lines;
    // Joined with line breaks below, the components form a single paragraph with one "name -
    // licence" line for each, so the page still has four numbered pairs however many are linked.
    for (const auto& component : linkedComponents())
        lines.add (component.name + " - " + component.licence);

    return {
        {"Application framework",
         "JUCE 7.0.5, the cross-platform C++ framework for audio applications and plug-ins, is used under "
         "the terms of the JUCE licence."},
        {"Linked components", lines.joinIntoString ("\n")},
        {"Typefaces",
         "IBM Plex Sans Condensed, IBM Plex Mono, Chakra Petch, Exo 2, Archivo and Parterre Display (a "
         "modified instance of Playfair Display) are used under the SIL Open Font License, version 1.1."},
        {"Complete licence texts",
         "The complete texts of these licences, with the copyright notices of their authors, are "
         "delivered with ovrix Tessara: in the folder \"licenses\" of its program folder."},
    };
}

// Read by both the facts and the footer, so the two show the same address.
juce::String AboutTexts::supportAddress()
{
    return "support@ovrix.example";
}

juce::String AboutTexts::webAddress()
{
    return "ovrix.example";
}

juce::String AboutTexts::rightsNotice()
{
    return juce::String::fromUTF8 ("\xc2\xa9 2026 ovrix. All rights reserved.   ovrix Tessara ") + runningVersion;
}

} // namespace tsr::ui
