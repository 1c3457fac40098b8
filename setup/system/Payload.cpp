#include "Payload.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
// The setup program links its archive in as these two symbols; a program without one (the
// engine's tests) leaves them unresolved, and they read as null.
extern "C" const char tsr_setup_payload_begin[] __attribute__ ((weak));
extern "C" const char tsr_setup_payload_end[] __attribute__ ((weak));
#endif

namespace ovrix::setup
{
namespace
{
class EmbeddedPayload final : public Payload
{
public:
    bool getBytes (const void*& data, size_t& size) const override
    {
#if JUCE_WINDOWS
        // A resource stays mapped for the life of the module: nothing to free.
        const auto resource = FindResourceW (nullptr, L"PAYLOAD", MAKEINTRESOURCEW (10) /* RT_RCDATA */);
        const auto loaded = resource != nullptr ? LoadResource (nullptr, resource) : nullptr;
        const auto locked = loaded != nullptr ? LockResource (loaded) : nullptr;
        const auto bytes = resource != nullptr ? SizeofResource (nullptr, resource) : 0;

        if (locked == nullptr || bytes == 0)
            return false;

        data = locked;
        size = bytes;
        return true;
#else
        const char* begin = tsr_setup_payload_begin;
        const char* end = tsr_setup_payload_end;

        if (begin == nullptr || end <= begin)
            return false;

        data = begin;
        size = static_cast<size_t> (end - begin);
        return true;
#endif
    }
};

class MemoryPayload final : public Payload
{
public:
    explicit MemoryPayload (juce::MemoryBlock b) : bytes (std::move (b)) {}

    bool getBytes (const void*& data, size_t& size) const override
    {
        if (bytes.isEmpty())
            return false;

        data = bytes.getData();
        size = bytes.getSize();
        return true;
    }

private:
    juce::MemoryBlock bytes;
};
} // namespace

std::shared_ptr<const Payload> Payload::embedded() { return std::make_shared<EmbeddedPayload>(); }

std::shared_ptr<const Payload> Payload::fromMemory (juce::MemoryBlock bytes)
{
    return std::make_shared<MemoryPayload> (std::move (bytes));
}

} // namespace ovrix::setup
