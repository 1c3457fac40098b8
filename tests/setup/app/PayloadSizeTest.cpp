// The page "options" shows the payload's unpacked size. The archive does not change while
// the program runs, so it is read once, not on every paint (the window repaints often).

#include "AppTestSupport.h"

#include <gtest/gtest.h>

namespace ovrix::setup::test
{
namespace
{
class CountingPayload final : public Payload
{
public:
    explicit CountingPayload (juce::MemoryBlock b) : bytes (std::move (b)) {}

    bool getBytes (const void*& data, size_t& size) const override
    {
        ++reads;
        data = bytes.getData();
        size = bytes.getSize();
        return true;
    }

    mutable int reads = 0;

private:
    juce::MemoryBlock bytes;
};

TEST (PayloadSize, ReadOnceForAllPaints)
{
    AppRoot app;
    const auto payload = std::make_shared<CountingPayload> (buildZip (shippedEntries()));
    Engine engine (app.setup.root().getFullPathName(), payload, app.system.program);
    SetupComponent component (engine, app.system, [] {});
    component.show (Page::options);

    for (int i = 0; i < 3; ++i)
        component.createComponentSnapshot (component.getLocalBounds());

    EXPECT_EQ (payload->reads, 1);
}

TEST (PayloadSize, SumsTheEntriesAndIsZeroWithoutAPayload)
{
    AppRoot app;
    juce::int64 expected = 0;

    for (const auto& entry : shippedEntries())
        expected += static_cast<juce::int64> (entry.content.getNumBytesAsUTF8());

    EXPECT_EQ (app.setup.engine().payloadUnpackedSize(), expected);

    Engine empty (app.setup.root().getFullPathName(), Payload::fromMemory ({}), app.system.program);
    EXPECT_EQ (empty.payloadUnpackedSize(), 0);
}

} // namespace
} // namespace ovrix::setup::test
