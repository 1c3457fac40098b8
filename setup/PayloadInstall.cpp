#include "PayloadInstall.h"

#include "SafePaths.h"
#include "system/FileCalls.h"
#include "system/FolderGuard.h"
#include "system/FolderTree.h"

namespace ovrix::setup
{
namespace
{
constexpr int bufferSize = 16384;
constexpr juce::int64 timeTolerance = 2000; // ms; ZIP times have a resolution of two seconds

const juce::String damagedResource = "This setup file is damaged (its program files are missing). Download it again.";
const juce::String damagedArchive = "This setup file is damaged. Download it again.";
const juce::String inUse =
    "ovrix Tessara is in use. Close your DAW (FL Studio or any other host) and the standalone app, then try again.";

juce::String couldNotWrite (const juce::String& target) { return "Could not write " + target + ". Is the disk full?"; }

juce::String linkOnTheWay (const juce::String& target)
{
    return "Could not write " + target + ". A link in its path leads elsewhere.";
}

// Equal bytes, not merely an equal size and time: a repair must mend a damaged file of the
// right length too.
bool sameBytes (juce::InputStream& a, juce::InputStream& b)
{
    juce::HeapBlock<char> bufferA (bufferSize), bufferB (bufferSize);

    for (;;)
    {
        const auto readA = a.read (bufferA, bufferSize);
        const auto readB = b.read (bufferB, bufferSize);

        if (readA != readB || readA < 0 || std::memcmp (bufferA, bufferB, static_cast<size_t> (readA)) != 0)
            return false;

        if (readA == 0)
            return a.isExhausted() && b.isExhausted();
    }
}
} // namespace

PayloadInstall::PayloadInstall (Engine& e, const Payload& p, const juce::File& program, const InstallOptions& o,
                                const InstallState& s, const ProgressCallback& callback)
    : engine (e), payload (p), setupProgram (program), options (o), state (s), progress (callback)
{
}

juce::String PayloadInstall::run()
{
    const void* data = nullptr;
    size_t size = 0;

    if (! payload.getBytes (data, size) || data == nullptr || size == 0)
        return damagedResource;

    juce::MemoryInputStream stream (data, size, false);
    juce::ZipFile zip (stream);

    if (zip.getNumEntries() == 0 || ! namesAreSafe (zip))
        return damagedArchive;

    // An unknown system folder must not become a folder relative to the drive's root.
    if (! isFullPath (options.appDir) || ! isFullPath (options.vst3Dir))
        return "Windows did not name the folders to install into. Choose the program and VST3 folders yourself.";

    if (auto error = refuseLinks (zip); error.isNotEmpty())
        return error;

    for (const auto& folder : { options.appDir, options.vst3Dir })
        if (const juce::File dir (folder); ! dir.createDirectory().wasOk() || ! dir.isDirectory())
            return "Cannot create the folder " + folder + ". Choose a folder you can write to.";

    if (engine.isInUse (options.appDir, options.vst3Dir))
        return inUse;

    if (auto error = placeEntries (zip); error.isNotEmpty())
        return error;

    // Also after a repair that found every file unchanged: the marks may have gone meanwhile.
    if (!Engine::markBundleIcon (options.vst3Dir, vst3Files))
        engine.actionLog.add ("could not mark the bundle folder for its icon");

    if (auto error = copySetup(); error.isNotEmpty())
        return error;

    if (state.installed && samePath (options.appDir, state.appDir))
        removeStaleFiles (state.appFiles, appFiles, options.appDir, juce::File (options.appDir));

    if (state.installed && samePath (options.vst3Dir, state.vst3Dir))
        removeStaleFiles (state.vst3Files, vst3Files, options.vst3Dir,
                          juce::File (options.vst3Dir).getChildFile (product::bundleFolder));

    removeOldBundles();

    if (! Engine::writeManifest (options, appFiles, vst3Files))
        return "Could not write " + juce::File (options.appDir).getChildFile (product::manifestFile).getFullPathName()
               + ".";

    // Without its registry values Windows does not list the product and this setup does not
    // find it again, so a failed write is no success.
    if (! engine.writeRegistry (options, setupSize + totalBytes))
        return "Could not write the registry records of ovrix Tessara. Run the setup again to complete the installation.";

    engine.createShortcuts (options);
    engine.actionLog.add (juce::String ("installed ") + product::version + ": " + juce::String (filesWritten)
                          + " files written, " + juce::String (filesUnchanged) + " unchanged");

    if (progress)
        progress (1.0f, "done");

    return {};
}

std::optional<PayloadInstall::Taken> PayloadInstall::take (const juce::String& entryName) const
{
    const auto name = withForwardSlashes (entryName);

    if (name.endsWithChar ('/'))
        return std::nullopt;

    if (name.startsWith ("VST3/"))
        return Taken { true, name.substring (5) };

    if (name.startsWith ("App/"))
    {
        const auto relative = name.substring (4);

        if (! options.standalone && Engine::isProgramFile (relative))
            return std::nullopt;

        return Taken { false, relative };
    }

    return std::nullopt;
}

// Checked before anything is touched: one entry that would land outside its folder means
// the archive is not ours, and nothing of it is written.
bool PayloadInstall::namesAreSafe (const juce::ZipFile& zip) const
{
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (const auto taken = take (zip.getEntry (i)->filename); taken && ! isSafeRelativePath (taken->relative))
            return false;

    return true;
}

// Checked before anything is created or written, so a refusal leaves both folders as they
// were: an update never puts the new plug-in beside the old program. The program folder is
// the installer's own and must be the folder itself; the VST3 folder may be a link the user
// chose (a shared plug-in folder on another drive). Below either, no folder on the way to a
// file may be a link.
juce::String PayloadInstall::refuseLinks (const juce::ZipFile& zip) const
{
    if (juce::File (options.appDir).isSymbolicLink())
        return options.appDir + " is a link to another folder. Choose the folder itself.";

    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (const auto taken = take (zip.getEntry (i)->filename))
            if (const auto& root = taken->vst3 ? options.vst3Dir : options.appDir;
                fileInside (root, taken->relative) == juce::File())
                return linkOnTheWay (root + juce::File::getSeparatorString() + taken->relative);

    return {};
}

juce::String PayloadInstall::placeEntries (juce::ZipFile& zip)
{
    const auto count = zip.getNumEntries();

    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto taken = take (entry->filename);

        if (! taken)
            continue;

        const auto& root = taken->vst3 ? options.vst3Dir : options.appDir;
        (taken->vst3 ? vst3Files : appFiles).add (taken->relative);

        if (progress)
            progress (static_cast<float> (i) / static_cast<float> (count), taken->relative);

        totalBytes += entry->uncompressedSize;

        const auto target = fileInside (root, taken->relative);

        if (target == juce::File())
            return linkOnTheWay (root + juce::File::getSeparatorString() + taken->relative);

        if (isUnchanged (zip, i, target))
        {
            // A scratch file an earlier run could not delete while another program held it
            // goes now, through the file's held folder.
            if (const FolderGuard guard (juce::File (root), target, rootKind (root)); guard.holds())
                files::removeLeftOverScratch (guard.folder(), target.getFileName());

            ++filesUnchanged;
            continue;
        }

        if (auto error = placeEntry (zip, i, root, target); error.isNotEmpty())
            return error;

        ++filesWritten;
    }

    return {};
}

bool PayloadInstall::isUnchanged (juce::ZipFile& zip, int index, const juce::File& target) const
{
    const auto* entry = zip.getEntry (index);

    if (! target.existsAsFile() || target.getSize() != entry->uncompressedSize
        || std::abs (files::modificationTime (target) - entry->fileTime.toMilliseconds()) > timeTolerance)
        return false;

    std::unique_ptr<juce::InputStream> packed (zip.createStreamForEntry (index));
    juce::FileInputStream onDisk (target);
    return packed != nullptr && onDisk.openedOk() && sameBytes (*packed, onDisk);
}

// The folders on the way stay guarded from the check to the last change, so none of them
// can be swapped for a link that would carry the writes elsewhere.
juce::String PayloadInstall::placeEntry (juce::ZipFile& zip, int index, const juce::String& root,
                                         const juce::File& target)
{
    const auto* entry = zip.getEntry (index);
    const auto targetPath = target.getFullPathName();

    // The folders on the way are made through the folders above them, as themselves.
    makeFolderTree (juce::File (root), target.getParentDirectory());
    const FolderGuard guard (juce::File (root), target, rootKind (root));
    files::beforeChange (target);

    if (! guard.holds())
        return linkOnTheWay (targetPath);

    // From here on the file's folder is reached through its handle only. The file is one of
    // the installation's: a scratch file an earlier run left beside it goes first, and the
    // new one is written at the first free scratch name.
    const auto& folder = guard.folder();
    files::removeLeftOverScratch (folder, target.getFileName());
    const auto temporary = files::temporaryIn (folder, target.getFileName());

    const std::unique_ptr<juce::InputStream> packed (zip.createStreamForEntry (index));
    const auto written = packed != nullptr
                             ? files::writeNewFile (*packed, folder, temporary, entry->uncompressedSize)
                             : std::nullopt;

    if (!written.has_value())
        return couldNotWrite (targetPath);

    if (! guard.holds())
    {
        folder.remove (temporary, written->identity);
        return linkOnTheWay (targetPath);
    }

    // Outside Windows a program runs only with its execute bits, which the archive keeps in
    // the upper half of an entry's external attributes.
    if (constexpr juce::uint32 anyExecuteBit = 0111; ((entry->externalFileAttributes >> 16) & anyExecuteBit) != 0)
        folder.child (temporary).setExecutePermission (true);

    if (const auto placed = files::putInPlace (folder, target.getFileName(), *written);
        placed != files::Placed::newFile)
        return "Could not replace " + targetPath
               + (placed == files::Placed::setAside ? ": " + files::setAsideWords (placed) : juce::String())
               + ". Close every program that uses it and try again.";

    if (const auto time = entry->fileTime.toMilliseconds(); time > 0 && guard.holds())
        files::setModificationTime (folder, target.getFileName(), time);

    return {};
}

// The program folder is the installer's own; the VST3 folder may be a link the user chose.
FolderGuard::Root PayloadInstall::rootKind (const juce::String& root) const
{
    return samePath (root, options.appDir) ? FolderGuard::Root::ours : FolderGuard::Root::mayBeALink;
}

juce::String PayloadInstall::copySetup()
{
    const auto destination = juce::File (options.appDir).getChildFile (product::setupFile);

    if (! samePath (setupProgram.getFullPathName(), destination.getFullPathName()))
    {
        const FolderGuard guard (juce::File (options.appDir), destination, FolderGuard::Root::ours);

        if (! guard.holds() || ! setupProgram.existsAsFile())
            return "Could not copy the setup to " + destination.getFullPathName() + ".";

        // The setup's copy is one of the installation's files: a scratch file an earlier run
        // left beside it goes first.
        auto source = OpenFile::openForReading (setupProgram);
        files::removeLeftOverScratch (guard.folder(), destination.getFileName());

        if (const auto placed = files::copyOver (source, guard.folder(), destination.getFileName());
            placed != files::Placed::newFile)
            return "Could not copy the setup to " + destination.getFullPathName()
                   + (placed == files::Placed::setAside ? ": " + files::setAsideWords (placed) : juce::String())
                   + ".";
    }

    appFiles.add (product::setupFile);
    setupSize = juce::jmax<juce::int64> (0, setupProgram.getSize());
    return {};
}

// Paths come from the previous install.xml, which is only as trustworthy as the folder it
// lies in: a path that could leave the folder is never deleted. A path of the old list
// that Windows reads as one of the new list (either slash, any letter case) names a file
// just written, so the lists compare that way.
void PayloadInstall::removeStaleFiles (const juce::StringArray& oldFiles, const juce::StringArray& newFiles,
                                       const juce::String& folder, const juce::File& stopFolder)
{
    const auto isListed = [&newFiles] (const juce::String& path)
    { return std::any_of (newFiles.begin(), newFiles.end(), [&path] (const auto& p) { return samePath (p, path); }); };

    for (const auto& path : oldFiles)
    {
        if (isListed (path) || samePath (path, product::manifestFile))
            continue;

        switch (deleteInside (folder, path, stopFolder))
        {
            case Removal::removed: engine.actionLog.add ("removed " + path); break;
            case Removal::unsafe: engine.actionLog.add ("skipped the unsafe path " + path); break;
            case Removal::remains: engine.actionLog.add ("could not remove " + path); break;
        }
    }
}

void PayloadInstall::removeOldBundles()
{
    for (const auto& bundle : engine.findOldBundles (options))
        if (deleteNamedFolder (juce::File (bundle), product::oldBundleFolder))
            engine.actionLog.add ("removed the old bundle " + bundle);
}

} // namespace ovrix::setup
