/*
 * Vets relative paths as text, joins them to a root and deletes only within those bounds.
 * fileInside checks every segment, then looks for a link at each level as it joins them.
 * deleteInside starts from that result, removes the file through a FolderGuard and hands over to
 * removeEmptyFolders, which climbs to a stop folder. The last two functions turn what is left over
 * into text for the user.
 */
#include "SafePaths.h"

#include "platform/PlatformPaths.h"
#include "system/FileCalls.h"
#include "system/FolderGuard.h"
#include "system/FolderTree.h"

namespace ovrix::setup
{
namespace
{
bool isSafeSegment (const juce::String& segment)
{
    // Windows drops a trailing dot or space, so "a." would reach the file "a" under another name.
    // A colon can introduce a drive or an alternate data stream.
    if (segment.isEmpty() || segment == "." || segment == ".." || segment.endsWithChar ('.')
        || segment.endsWithChar (' ') || segment.containsChar (':'))
        return false;

    for (auto p = segment.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    return ! tsr::platform::isWindowsDeviceName (segment);
}

juce::String normalisedForComparison (const juce::String& path)
{
    auto text = withForwardSlashes (path);

    // "C:/Apps//" becomes "C:/Apps", but "C:/" keeps its slash, since "C:" alone means the current
    // folder of that drive.
    while (text.length() > 1 && text.endsWithChar ('/') && ! text.endsWith (":/"))
        text = text.dropLastCharacters (1);

    return text.toLowerCase();
}
} // namespace

juce::String withForwardSlashes (const juce::String& path) { return path.replaceCharacter ('\\', '/'); }

bool isSafeRelativePath (const juce::String& relative)
{
    const auto path = withForwardSlashes (relative);

    if (path.isEmpty() || path.startsWithChar ('/'))
        return false;

    for (const auto& segment : juce::StringArray::fromTokens (path, "/", ""))
        if (! isSafeSegment (segment))
            return false;

    return true;
}

bool isSafePathInsideFolder (const juce::String& relative, const juce::String& folderName)
{
    const auto path = withForwardSlashes (relative);
    // The slash takes part in the comparison: for the folder "A", "a/b" passes, while "Ab/c" and a
    // bare "A" fail.
    return isSafeRelativePath (path) && path.upToFirstOccurrenceOf ("/", true, false).equalsIgnoreCase (folderName + "/")
           && path.length() > folderName.length() + 1;
}

bool isFullPath (const juce::String& path)
{
#if JUCE_WINDOWS
    const auto isSlash = [] (juce::juce_wchar c) { return c == '\\' || c == '/'; };
    // "C:x" fails at its third character and "\x" at its second: what they name depends on the
    // current folder or drive.
    return (juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':' && isSlash (path[2]))
           || (isSlash (path[0]) && isSlash (path[1]) && path.length() > 2);
#else
    return path.startsWithChar ('/');
#endif
}

juce::File fileInside (const juce::String& root, const juce::String& relative)
{
    if (! isFullPath (root) || ! isSafeRelativePath (relative))
        return {};

    auto file = juce::File (root);

    for (const auto& segment : juce::StringArray::fromTokens (withForwardSlashes (relative), "/", ""))
    {
        file = file.getChildFile (segment);

        // The last segment is tested too, so a file that is itself a link also gives the empty
        // File, which callers must check for.
        if (file.isSymbolicLink())
            return {};
    }

    return file;
}

bool isFolderOrNothing (const juce::File& folder)
{
    // The link is ruled out first because the other tests may look through it and take a link to a
    // folder for the folder itself.
    return !folder.isSymbolicLink() && (folder.isDirectory() || !folder.exists());
}

bool samePath (const juce::String& a, const juce::String& b)
{
    return normalisedForComparison (a) == normalisedForComparison (b);
}

bool isSameOrInside (const juce::String& folder, const juce::String& root)
{
    const auto f = normalisedForComparison (folder);
    const auto r = normalisedForComparison (root);

    if (f == r)
        return true;

    // The added slash keeps "C:/Apps2" from counting as inside "C:/Apps"; a drive root already
    // ends in one.
    return r.isNotEmpty() && f.startsWith (r.endsWithChar ('/') ? r : r + "/");
}

bool deleteNamedFolder (const juce::File& folder, const juce::String& expectedName, FolderGuard::Root parent)
{
    // The name must match exactly, case included, before a whole tree is deleted.
    if (! isFullPath (folder.getFullPathName()) || folder.getFileName() != expectedName)
        return false;

    return deleteFolderTree (folder, parent);
}

void removeEmptyFolders (const juce::File& file, const juce::File& stopFolder)
{
    const auto stop = stopFolder.getFullPathName();

    if (! isFullPath (stop))
        return;

    // For the file T/a/b/f and the stop folder T this tries b, a and T in that order. The file
    // itself need not exist.
    for (auto folder = file.getParentDirectory();; folder = folder.getParentDirectory())
    {
        const auto path = folder.getFullPathName();

        if (! isSameOrInside (path, stop))
            return;

        // Each folder is removed through the held folder above it, as itself: a link is never
        // pruned, and never looked through. Hidden entries count too: a folder is removed
        // only when it holds nothing at all, which the removal itself checks.
        const FolderGuard guard (stopFolder.getParentDirectory(), folder);

        if (!guard.holds())
            return;

        // A folder that is already missing does not end the climb, as those above it may still be
        // empty. One that cannot be removed does, since its parent then holds something.
        if (const auto kind = guard.folder().kindOf (folder.getFileName());
            kind != HeldFolder::Kind::none &&
            (kind != HeldFolder::Kind::folder || !guard.folder().remove (folder.getFileName())))
            return;

        if (samePath (path, stop))
            return;
    }
}

Removal deleteInside (const juce::String& root, const juce::String& relative, const juce::File& stopFolder)
{
    const auto file = fileInside (root, relative);

    // The second test matters when the root is wider than the stop folder: a listed path beside
    // the bundle in the shared plug-in folder is refused here.
    if (file == juce::File() || ! isSameOrInside (file.getParentDirectory().getFullPathName(), stopFolder.getFullPathName()))
        return Removal::unsafe;

    if (file.exists() || file.isSymbolicLink())
    {
        // The folders on the way stay guarded from the check to the deletion, so none of
        // them can be swapped for a link that would carry it elsewhere.
        // A root whose files are listed as its own is the program folder; the shared plug-in
        // folder, whose stop folder is the bundle below it, may be a link the user chose.
        const FolderGuard guard (juce::File (root), file,
                                 samePath (root, stopFolder.getFullPathName()) ? FolderGuard::Root::ours
                                                                               : FolderGuard::Root::mayBeALink);
        files::beforeChange (file);

        if (! guard.holds())
            return Removal::unsafe;

        // Through the held folder's handle: the file goes as itself, from that very folder. A
        // scratch file an earlier run could not delete beside it goes with it.
        const auto& folder = guard.folder();
        files::removeLeftOverScratch (folder, file.getFileName());

        // The name is looked up again because Windows can report a deletion as done while the
        // entry stays until its last handle closes.
        if (!folder.remove (file.getFileName()) ||
            folder.kindOf (file.getFileName()) != HeldFolder::Kind::none)
            return Removal::remains;
    }

    // Reached for a missing file too, so a repeated run still clears the folders an earlier one
    // left.
    removeEmptyFolders (file, stopFolder);
    return Removal::removed;
}

void removeEmptyProgramFolder (const juce::String& appDir, const juce::String& makerFolder)
{
    if (! isFullPath (appDir))
        return;

    const juce::File programFolder (appDir);
    const auto parent = programFolder.getParentDirectory();
    // A drive root is its own parent, which the second test rules out. With any other parent name
    // the climb ends at the program folder.
    const auto stop = parent.getFileName().equalsIgnoreCase (makerFolder) && parent != programFolder ? parent
                                                                                                      : programFolder;
    // The child only gives the climb its starting point, the program folder; no such file is
    // needed.
    removeEmptyFolders (programFolder.getChildFile ("x"), stop);
}

juce::StringArray filesLeftIn (const juce::File& folder)
{
    juce::StringArray left;

    if (folder.isDirectory() && ! folder.isSymbolicLink())
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            left.add (file.getFullPathName());

    // An empty result thus means that nothing is left at the path.
    if (left.isEmpty() && (folder.exists() || folder.isSymbolicLink()))
        left.add (folder.getFullPathName());

    return left;
}

juce::String couldNotRemove (const juce::StringArray& paths)
{
    constexpr int shown = 5;
    juce::StringArray listed;

    for (int i = 0; i < juce::jmin (shown, paths.size()); ++i)
        listed.add (paths[i]);

    auto text = "Could not remove " + listed.joinIntoString (", ");

    // Seven paths give five names and "and 2 more".
    if (paths.size() > shown)
        text << " and " << (paths.size() - shown) << " more";

    return text + ". Close every program that uses them and try again.";
}

} // namespace ovrix::setup
