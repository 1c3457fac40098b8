/*
 * Decides from a folder's path, and at the end from the disk, whether it may be cleared, and words
 * the answer; it changes nothing itself. Both public sentence builders deal with an empty folder
 * first, then ask the same chain of checks, so a refusal and a log line cannot disagree about a
 * folder. The chain stops at the first failed check, and an empty text means that nothing objects.
 */
#include "HandedUserData.h"

#include "Engine.h"
#include "SafePaths.h"
#include "platform/PlatformPaths.h"

namespace ovrix::setup
{
namespace
{
juce::String withoutTrailingSeparators (juce::String path)
{
    // A drive root keeps its separator: "C:\Data\\" becomes "C:\Data", but "C:\" stays, since "C:"
    // alone would no longer name the root.
    while (path.length() > 1 && (path.endsWithChar ('/') || path.endsWithChar ('\\')) &&
           !path.endsWith (":\\") && !path.endsWith (":/"))
        path = path.dropLastCharacters (1);

    return path;
}

bool isInAny (const juce::String& folder, const juce::StringArray& roots)
{
    // An empty root is passed over, so a folder that could not be determined matches nothing.
    for (const auto& root : roots)
        if (root.isNotEmpty() && isSameOrInside (folder, root))
            return true;

    return false;
}

bool holdsAny (const juce::String& folder, const juce::StringArray& inner)
{
    // The same test with its arguments swapped: here the listed paths are looked for inside the
    // folder.
    for (const auto& path : inner)
        if (path.isNotEmpty() && isSameOrInside (path, folder))
            return true;

    return false;
}
} // namespace

juce::String userDataPathProblem (const juce::String& folder)
{
    const auto path = withoutTrailingSeparators (folder);

    if (!isFullPath (path))
        return "is not a complete path";

    // Comes before the name check because the last name alone proves little: in "C:\A\..\B" it is
    // "B", yet the path does not run through "A".
    for (const auto& segment : juce::StringArray::fromTokens (withForwardSlashes (path), "/", ""))
        if (segment == "." || segment == "..")
            return "is not a plain path (it holds \".\" or \"..\")";

    if (tsr::platform::fileNameOf (path) != product::name)
        return "is not named \"" + juce::String (product::name) + "\"";

    return {};
}

namespace
{
// Why the folder may not be cleared, as the rest of a sentence that begins with it; empty
// when it may. The folder is not empty.
juce::String whyNotClearable (const juce::String& folder, const UserDataPlaces& places)
{
    if (const auto problem = userDataPathProblem (folder); problem.isNotEmpty())
        return problem;

    const auto path = withoutTrailingSeparators (folder);
    const auto parent = tsr::platform::parentPathOf (path);
    auto inRoaming = false;

    // The parent must equal a roaming folder, so anything deeper is refused, and an empty list
    // refuses every folder.
    for (const auto& roaming : places.roamingFolders)
        inRoaming = inRoaming || (roaming.isNotEmpty() && samePath (parent, roaming));

    if (!inRoaming)
        return "does not lie directly in a user's application-data folder";

    if (isInAny (path, places.programFolders))
        return "is the program folder or lies inside it";

    // Clearing a folder takes its contents along, so one above the program is as wrong as one
    // inside it.
    if (holdsAny (path, places.programFolders))
        return "holds the program folder";

    if (isInAny (path, places.vst3Folders))
        return "lies inside the VST3 folder";

    if (holdsAny (path, places.vst3Folders))
        return "holds the VST3 folder";

    if (juce::File (parent).isSymbolicLink())
        return "lies in a folder that is a link";

    // A folder that does not exist passes.
    if (!isFolderOrNothing (juce::File (path)))
        return "is a link or not a folder";

    return {};
}
} // namespace

juce::String refuseHandedUserData (const juce::String& folder, const UserDataPlaces& places)
{
    if (folder.isEmpty())
        return "No folder was handed over for your settings, so nothing was changed.";

    if (const auto why = whyNotClearable (folder, places); why.isNotEmpty())
        return "The folder handed over for your settings, " + folder + ", " + why +
               ", so nothing was changed.";

    return {};
}

juce::String leaveHandedUserData (const juce::String& folder, const UserDataPlaces& places)
{
    if (folder.isEmpty())
        return "left your settings alone: no folder was handed over for them";

    if (const auto why = whyNotClearable (folder, places); why.isNotEmpty())
        return "left alone the folder handed over for your settings, " + folder + ", which " + why;

    return {};
}

} // namespace ovrix::setup
