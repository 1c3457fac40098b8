/*
 * Sends a file's bytes through a checking wrapper into a temporary file, then swaps that file into
 * the target's place. A caller asks checkOpen first, since stream() is null when opening failed,
 * then writes and ends with commit. The finished flag links commit's two steps: replaceTarget
 * refuses until finishWriting has passed the closed file.
 */
#include "FileReplacer.h"

#include "platform/FileReplace.h"

namespace tsr
{

/** The file stream with a memory of failure and of the furthest byte written. */
class FileReplacer::CheckedStream : public juce::OutputStream
{
public:
    explicit CheckedStream (const juce::File& file) : stream (file, 16384) {}

    bool openedOk() const { return stream.openedOk(); }
    bool failed() const { return writeFailed || stream.getStatus().failed(); }
    juce::int64 end() const { return furthest; }

    void flush() override { stream.flush(); }
    juce::int64 getPosition() override { return stream.getPosition(); }

    bool setPosition (juce::int64 position) override
    {
        // Seeking back to patch earlier bytes must not lower the expected size: after 100 bytes
        // and a seek to 4, furthest stays 100.
        furthest = std::max (furthest, stream.getPosition());
        return note (stream.setPosition (position));
    }

    bool write (const void* data, size_t numBytes) override
    {
        const bool ok = note (stream.write (data, numBytes));
        furthest = std::max (furthest, stream.getPosition());
        return ok;
    }

private:
    bool note (bool ok)
    {
        // A later success does not clear an earlier failure.
        writeFailed = writeFailed || ! ok;
        return ok;
    }

    juce::FileOutputStream stream;
    juce::int64 furthest = 0;
    bool writeFailed = false;
};

FileReplacer::FileReplacer (const juce::File& targetFile)
    : target (targetFile), temp (targetFile, juce::TemporaryFile::useHiddenFile)
{
    auto stream = std::make_unique<CheckedStream> (temp.getFile());
    if (stream->openedOk())
        out = std::move (stream);
}

FileReplacer::~FileReplacer() = default;

juce::OutputStream* FileReplacer::stream() noexcept
{
    return out.get();
}

bool FileReplacer::finishWriting()
{
    if (out == nullptr)
        return false;

    // Buffered bytes may fail to reach the disk as late as this flush, so failed() is asked after
    // it. end() has to be read before reset() destroys the stream, and the size is measured once
    // the file is closed.
    out->flush();
    const bool ok = ! out->failed();
    const auto expected = out->end();
    out.reset();
    finished = ok && temp.getFile().getSize() == expected;
    return finished;
}

bool FileReplacer::replaceTarget()
{
    return finished && platform::replaceFile (target, temp.getFile());
}

bool FileReplacer::checkOpen (juce::String& error)
{
    if (out != nullptr && ! target.isDirectory())
        return true;
    error = "Cannot write " + target.getFullPathName();
    return false;
}

bool FileReplacer::commit (bool contentWritten, const juce::String& writeFailure, juce::String& error)
{
    // finishWriting stands first so that the stream is closed even when contentWritten is false.
    if (! finishWriting() || ! contentWritten)
    {
        error = writeFailure;
        return false;
    }
    if (! replaceTarget())
    {
        error = "Cannot write " + target.getFullPathName();
        return false;
    }
    return true;
}

} // namespace tsr
