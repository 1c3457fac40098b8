#pragma once

#include <juce_core/juce_core.h>

namespace tsr::test
{

/** The document in canonical form, as xmllint --c14n writes it, so two documents compare
    equal exactly when they say the same. A Windows test program cannot start a Linux tool
    under wine, so there JUCE's own parser and writer stand in; the Linux run is the one that
    has an outside judge. The scratch file is overwritten. */
inline juce::String canonicalXml (const juce::String& xml, const juce::File& scratch)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (scratch);
    const auto parsed = juce::parseXML (xml);
    return parsed != nullptr ? parsed->toString (juce::XmlElement::TextFormat().withoutHeader()) : juce::String();
#else
    if (!scratch.replaceWithText (xml))
        return {};
    juce::ChildProcess xmllint;
    if (!xmllint.start (juce::StringArray{"xmllint", "--c14n", scratch.getFullPathName()}))
        return "xmllint could not be started: run scripts/install-deps.sh";
    const auto out = xmllint.readAllProcessOutput();
    return xmllint.getExitCode() == 0 ? out : "xmllint failed: " + out;
#endif
}

} // namespace tsr::test
