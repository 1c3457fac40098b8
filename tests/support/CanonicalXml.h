#pragma once

#include "support/ChildOutput.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace tsr::test
{

/** The document in canonical form, as xmllint --c14n writes it, so two documents compare
    equal exactly when they say the same. Anything that keeps it from being made fails the
    test and gives an empty text, so two failures never compare equal by accident. A Windows test program cannot start a Linux tool
    under wine, so there JUCE's own parser and writer stand in; the Linux run is the one that
    has an outside judge. The scratch file is overwritten. */
inline juce::String canonicalXml (const juce::String& xml, const juce::File& scratch)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (scratch);
    const auto parsed = juce::parseXML (xml);
    if (parsed == nullptr)
    {
        ADD_FAILURE() << "not XML: " << xml;
        return {};
    }
    return parsed->toString (juce::XmlElement::TextFormat().withoutHeader());
#else
    juce::ChildProcess xmllint;
    if (!scratch.replaceWithText (xml)
        || !xmllint.start (juce::StringArray{"xmllint", "--c14n", scratch.getFullPathName()}))
    {
        ADD_FAILURE() << "xmllint could not be started on " << scratch.getFullPathName()
                      << ": run scripts/install-deps.sh";
        return {};
    }
    const auto out = readAllOutput (xmllint);
    if (xmllint.getExitCode() != 0 || out.isEmpty())
    {
        ADD_FAILURE() << "xmllint failed: " << out;
        return {};
    }
    return out;
#endif
}

} // namespace tsr::test
