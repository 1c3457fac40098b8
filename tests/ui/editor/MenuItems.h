#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::test
{

/** What a built menu offers, read without showing it: every item, sub-menus included. */
struct MenuItems
{
    explicit MenuItems (const juce::PopupMenu& m) : menu (m) {}

    /** The item with this id, or null. */
    const juce::PopupMenu::Item* byId (int id) const
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return &it.getItem();
        return nullptr;
    }

    /** The first item (sub-menus and headers too) with this text, or null. */
    const juce::PopupMenu::Item* byText (const juce::String& text) const
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    juce::String text (int id) const
    {
        return byId (id) != nullptr ? byId (id)->text : juce::String ("<absent>");
    }
    bool enabled (int id) const { return byId (id) != nullptr && byId (id)->isEnabled; }
    bool ticked (int id) const { return byId (id) != nullptr && byId (id)->isTicked; }
    bool has (int id) const { return byId (id) != nullptr; }

    /** The first section header's text. */
    juce::String header() const
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (it.getItem().isSectionHeader)
                return it.getItem().text;
        return {};
    }

    juce::PopupMenu menu;
};

} // namespace tsr::test
