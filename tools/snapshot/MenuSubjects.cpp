/*
 * Renders parts of the real editor and two of its menus off screen. Each factory puts a fresh
 * processor into a known state, calls open() to build an editor on it, and then reads the bank
 * view or a menu from that editor, so what is shown follows from state set earlier. The bank row
 * is a crop of the editor itself. The menus are never opened as windows: MenuPicture walks the
 * items of the built menu, asks the look for their sizes and paints them in two columns.
 */
#include "MenuSubjects.h"

#include "processor/TSRProcessor.h"
#include "ui/editor/TSREditor.h"
#include "ui/look/LookSettings.h"
#include "ui/look/TSRLookAndFeel.h"

#include <cmath>

namespace tsr::snapshot
{
namespace
{
// Half a second of mono at 44.1 kHz. The envelope falls from 1 to exp(-3), about 0.05, and the
// sine repeats every 2 pi x 9, about 57 samples, or roughly 780 Hz.
SampleAsset::Ptr tone (const juce::String& name, double bpm)
{
    juce::AudioBuffer<float> buffer (1, 22050);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, std::exp (-3.0f * (float)i / 22050.0f) * std::sin ((float)i / 9.0f));
    SampleAsset::Ptr asset = new SampleAsset (buffer, 44100.0, name, juce::File());
    asset->analyse();
    // Written after analyse(), so the caller's tempo is the last one set here.
    asset->bpm = bpm;
    return asset;
}

/** A processor and its editor; the picture shows one area of the editor's face. */
struct EditorPart : juce::Component
{
    // No editor exists yet: the caller prepares the processor between construction and open().
    explicit EditorPart (juce::Rectangle<int> part) : area (part)
    {
        // Theme and scale go into the state before the editor is built. At scale 1, `area` can be
        // given in chassis pixels.
        processor.getUiState().setProperty ("theme", ui::screenThemeIsLcd ? "lcd" : "color", nullptr);
        processor.getUiState().setProperty ("scale", 1.0f, nullptr);
    }
    // The editor was built on the processor and has to go first. Declaring it last among the
    // members keeps the same order.
    ~EditorPart() override { editor.reset(); }

    void open()
    {
        editor = std::make_unique<TSREditor> (processor);
        addAndMakeVisible (*editor);
        // Shifts the whole editor so that the corner of `area` lands at 0, 0, and this component's
        // bounds clip the rest. For the bank row, the editor sits at -896, -170.
        editor->setBounds (-area.getX(), -area.getY(), TSREditor::chassisWidth, TSREditor::chassisHeight);
    }

    juce::Rectangle<int> area;
    TSRProcessor processor;
    std::unique_ptr<TSREditor> editor;
};

/** A built menu drawn as the look draws it when shown; the sub-menu named `opened` is drawn
    beside it, its item highlighted, with the sub-menu's first item highlighted. */
struct MenuPicture : juce::Component
{
    MenuPicture() { setLookAndFeel (&look); }
    // The look is a member, so it must be detached before the members are destroyed.
    ~MenuPicture() override { setLookAndFeel (nullptr); }

    ui::TSRLookAndFeel look;
    juce::PopupMenu menu;
    juce::String opened;
    // Keeps the editor and processor behind the menu alive as long as the picture. It is not added
    // as a child, so it is never painted.
    std::unique_ptr<EditorPart> owner;

    static constexpr int standardHeight = 24;

    // The widest item decides, with 120 as the least. paint() uses the same result to place the
    // second column, so both agree on where the first one ends.
    int columnWidth (const juce::PopupMenu& m) const
    {
        auto& look = getLookAndFeel();
        int width = 120;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSizeWithOptions (it.getItem().text, it.getItem().isSeparator,
                                                       standardHeight, w, h, {});
            width = std::max (width, w);
        }
        return width;
    }

    /** Draws the column at x, y; returns the top of the item named `opened`, or -1. */
    int drawColumn (juce::Graphics& g, const juce::PopupMenu& m, int x, int y, const juce::String& open,
                    bool highlightFirst)
    {
        auto& look = getLookAndFeel();
        const int width = columnWidth (m);
        // Two pixels of margin above and two below the rows, matching the start of `top` at 2. Two
        // rows of 24 give a height of 52 and stand at 2 and 26.
        int height = 4;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSizeWithOptions (it.getItem().text, it.getItem().isSeparator,
                                                       standardHeight, w, h, {});
            height += h;
        }
        int openTop = -1;
        // Restores the origin on return; otherwise the second column would be offset by the first
        // one's position.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (x, y);
        look.drawPopupMenuBackgroundWithOptions (g, width, height, {});
        int top = 2;
        bool first = true;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& item = it.getItem();
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, standardHeight, w, h, {});
            const juce::Rectangle<int> r (0, top, width, h);
            if (item.isSectionHeader)
                look.drawPopupMenuSectionHeaderWithOptions (g, r, item.text, {});
            else
            {
                // A separator can have empty text, which would equal an empty `open`; the
                // isNotEmpty() test keeps it from being highlighted.
                const bool highlight = (item.text == open && open.isNotEmpty()) ||
                                       (highlightFirst && first && !item.isSeparator);
                if (!item.isSeparator)
                    first = false;
                look.drawPopupMenuItemWithOptions (g, r, highlight, item, {});
                // The graphics origin has moved but the caller's coordinates have not, so y is
                // added back: a first row in a column at 12 is reported as 14.
                if (item.text == open)
                    openTop = y + top;
            }
            top += h;
        }
        return openTop;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff202020));
        const int x = 12;
        const int openTop = drawColumn (g, menu, x, 12, opened, false);
        // Without a name, or with one that matches no item, the main column stands alone.
        if (opened.isEmpty() || openTop < 0)
            return;
        // drawColumn() returned only a position, so the item is found again by its text. With a
        // main column 200 wide, the sub-menu starts at x 214, its first row two pixels above the
        // item that opens it.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == opened && it.getItem().subMenu != nullptr)
                drawColumn (g, *it.getItem().subMenu, x + columnWidth (menu) + 2, openTop - 4, {}, false);
    }
};

// Bank indices count from 0, so 2 is bank C and 5 is bank F. The processor is set before open(),
// the view's own fields after it, since they live in the editor.
std::unique_ptr<juce::Component> bankRow (bool sampleView)
{
    auto part = std::make_unique<EditorPart> (juce::Rectangle<int> (896, 170, 484, 46));
    auto& p = part->processor;
    p.padTable.setNumBanks (8);
    p.padTable.setActiveBank (2);
    p.sampleBanks.setCurrentBank (5);
    part->open();
    auto& view = part->editor->getBankView();
    view.sampleBankView = sampleView;
    view.sampleBankPage = 1;
    // The two fields were written directly, so the keys have to be told to follow them.
    part->editor->updateBankKeys();
    return part;
}

std::unique_ptr<juce::Component> padMenu()
{
    auto picture = std::make_unique<MenuPicture>();
    picture->owner = std::make_unique<EditorPart> (juce::Rectangle<int>());
    auto& p = picture->owner->processor;
    p.padTable.setPadSample (4, tone ("Kick 01", 174.0), 0, 0);
    {
        // Direct writes through pad() are made under the table's lock, which is released before
        // copyPad() and the editor's construction.
        const juce::ScopedLock lock (p.padTable.getLock());
        p.padTable.pad (4).state = LoadState::loaded;
        p.padTable.pad (4).colour = 0xFF35D06A;
    }
    // Copied before the menu is built, so an item that depends on a held copy finds one.
    p.padEdits.copyPad (4);
    picture->owner->open();
    auto& e = *picture->owner->editor;
    picture->menu = e.buildPadMenu (4, e.takePadSnapshot (4));
    // Must equal the item's text exactly, or no sub-menu is drawn.
    picture->opened = "Pad colour";
    return picture;
}

// The slot is filled completely before it is handed to the bank. Its path is only text here: the
// audio comes from tone(), along with the tempo of 87.5.
std::unique_ptr<juce::Component> slotMenu()
{
    auto picture = std::make_unique<MenuPicture>();
    picture->owner = std::make_unique<EditorPart> (juce::Rectangle<int>());
    auto& p = picture->owner->processor;
    SampleSlot slot;
    slot.name = "Break 174";
    slot.filePath = "/samples/Break 174.wav";
    slot.state = LoadState::loaded;
    slot.asset = tone ("Break 174", 87.5);
    p.sampleBanks.setSlot (18, slot);
    picture->owner->open();
    auto& e = *picture->owner->editor;
    picture->menu = e.buildSampleMenu (18, e.takeSlotSnapshot (18));
    picture->opened = "Detected tempo";
    return picture;
}
} // namespace

std::vector<SnapshotSubject> menuSubjects()
{
    // The 484 x 46 size repeats the rectangle in bankRow(); change both together, or the crop
    // shows too much or too little.
    return {{"bankrow-pads", 484, 46, [] { return bankRow (false); }},
            {"bankrow-slots", 484, 46, [] { return bankRow (true); }},
            {"padmenu", 620, 900, padMenu},
            {"slotmenu", 640, 300, slotMenu}};
}

} // namespace tsr::snapshot
