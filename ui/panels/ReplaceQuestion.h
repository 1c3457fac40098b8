#pragma once

#include "ui/editor/EditorServices.h"

#include <functional>

namespace tsr::ui
{

/** Writes a file the user chose only after asking, when a file of that name is there already.
    The file is the one that will really be written, its extension added first: a file chooser
    would ask about the name as typed, and so never about the file an added extension lands
    on. write gets the file at once when nothing is there, otherwise after REPLACE; CANCEL
    writes nothing. what names the content in the question ("this pattern"). */
void writeAskingBeforeReplacing (EditorServices& services, const juce::File& file, const juce::String& what,
                                 std::function<void (const juce::File&)> write);

} // namespace tsr::ui
