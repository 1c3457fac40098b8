// The licences page says the complete licence texts are delivered with the product. The texts
// the build packs into the setup program's payload ("App/licenses/") follow the link maps of
// the shipped programs; the page's list is written by hand. The two lists must name the same
// files, so the page neither promises a text that is not delivered nor leaves out a component
// that is linked.
#include "update/overlays/AboutTexts.h"

#include <gtest/gtest.h>

namespace
{
using tsr::ui::AboutTexts;

juce::StringArray shippedLicenceFiles()
{
    juce::ZipFile payload (juce::File (TSR_SETUP_PAYLOAD));
    juce::StringArray files;
    const juce::String folder = "App/licenses/";

    for (int i = 0; i < payload.getNumEntries(); ++i)
    {
        const auto name = payload.getEntry (i)->filename.replaceCharacter ('\\', '/');
        if (name.startsWith (folder) && ! name.endsWith ("/"))
            files.add (name.substring (folder.length()));
    }
    return files;
}

TEST (AboutLicenceList, NamesTheTextsThePayloadDelivers)
{
    auto shipped = shippedLicenceFiles();
    auto listed = AboutTexts::licenceFiles();
    ASSERT_FALSE (shipped.isEmpty()) << "no licence texts in " << TSR_SETUP_PAYLOAD;
    shipped.sort (true);
    listed.sort (true);
    EXPECT_EQ (listed.joinIntoString ("\n"), shipped.joinIntoString ("\n"));
}

TEST (AboutLicenceList, ThePageShowsEveryLinkedComponentWithItsLicence)
{
    const auto pairs = AboutTexts::licences();
    ASSERT_EQ (pairs.size(), 4u);
    const auto lines = juce::StringArray::fromLines (pairs[1].second);
    const auto components = AboutTexts::linkedComponents();
    ASSERT_EQ (lines.size(), static_cast<int> (components.size()));

    for (size_t i = 0; i < components.size(); ++i)
    {
        EXPECT_EQ (lines[static_cast<int> (i)], components[i].name + " - " + components[i].licence);
        EXPECT_TRUE (components[i].licence.isNotEmpty()) << components[i].name;
    }
}

} // namespace
