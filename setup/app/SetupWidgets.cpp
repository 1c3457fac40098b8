/*
 * Draws and runs the installer window's own controls: a flat button with a hard shadow, a check
 * box with its caption, and a row for entering a folder. In the folder row, typed text and the
 * chooser's answer both end up in the editor, and validity is worked out from that text at each
 * request, so no separate flag can go stale. The path to use comes from folder(), which is empty
 * while the text does not pass.
 */
#include "SetupWidgets.h"

#include "SetupLook.h"

namespace ovrix::setup::widgets
{

Button::Button (const juce::String& caption, bool isPrimary) : juce::Button (caption), primary (isPrimary)
{
    setButtonText (caption);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Button::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto enabled = isEnabled();
    const auto base = primary ? colours::paper : colours::face;
    // The face gives up 2 pixels at the right and 3 at the bottom to the shadow, which has the
    // same size and is shifted by that much. A 200 by 43 button has a 198 by 40 face; the clamps
    // keep tiny sizes from going negative.
    const juce::Rectangle<float> faceArea { 0.0f, 0.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f) };

    g.setColour (colours::shadow.withAlpha (static_cast<juce::uint8> (140)));
    g.fillRect (juce::Rectangle<float> { 2.0f, 3.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f) });
    g.setColour (buttonFaceColour (base, enabled, down, highlighted));
    g.fillRect (faceArea);

    if (outline)
    {
        g.setColour (colours::muted.withAlpha (static_cast<juce::uint8> (enabled ? 153 : 76)));
        g.drawRect (faceArea, 1.0f);
    }

    const auto textColour = primary ? colours::ink : colours::text;
    // Side margin of 15 % of the width, at most 14 pixels: 9 for a width of 60, 14 for 200, which
    // leaves 170 for the text.
    const auto e = juce::jmin (0.15f * w, 14.0f);
    const auto tw = juce::jmax ((w - 2.0f) - 2.0f * e, 0.0f);
    const auto th = juce::jmax (h - 3.0f, 0.0f);

    if (subLabel.isNotEmpty())
    {
        // A face 40 high is split at 22: the caption sits on that line and the smaller text hangs
        // from it, so the two stay together at any height.
        const auto hc = 0.55f * th;
        g.setColour (textColour.withAlpha (static_cast<juce::uint8> (enabled ? 255 : 128)));
        g.setFont (brandFont (1, 22.0f));
        g.drawText (getButtonText(), juce::Rectangle<float> { e, 4.0f, tw, juce::jmax (hc - 4.0f, 0.0f) },
                    juce::Justification::bottomLeft, false);
        g.setColour (textColour.withAlpha (static_cast<juce::uint8> (enabled ? 184 : 102)));
        g.setFont (brandFont (2, 13.5f));
        g.drawText (subLabel, juce::Rectangle<float> { e, hc, tw, th - hc }, juce::Justification::topLeft, true);
        return;
    }

    g.setColour (textColour.withAlpha (static_cast<juce::uint8> (enabled ? 255 : 128)));
    g.setFont (monoFont (12.5f));
    g.drawText (getButtonText(), juce::Rectangle<float> { e, 0.0f, tw, th }, juce::Justification::centred, false);
}

Check::Check (const juce::String& caption) : juce::ToggleButton (caption)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Check::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto s = juce::jmin (w, h);
    // The box is centred in a square at the left edge. At 200 by 24 it starts at 3.5, 3.5 and the
    // caption at 32; the 9 pixel mark leaves 4 pixels on each side.
    const juce::Rectangle<float> box { (s - 17.0f) / 2.0f, (h - 17.0f) / 2.0f, 17.0f, 17.0f };

    g.setColour (highlighted ? colours::muted : colours::dim);
    g.drawRect (box, 1.5f);

    if (getToggleState())
    {
        g.setColour (colours::accent);
        g.fillRect (juce::Rectangle<float> { box.getX() + 4.0f, box.getY() + 4.0f, 9.0f, 9.0f });
    }

    g.setColour (isEnabled() ? colours::text : colours::dim);
    g.setFont (brandFont (2, 15.0f));
    g.drawText (getButtonText(), juce::Rectangle<float> { s + 8.0f, 0.0f, juce::jmax (w - s - 8.0f, 0.0f), h },
                juce::Justification::centredLeft, true);
}

PathRule nativePathRule() noexcept
{
#if JUCE_WINDOWS
    return PathRule::windows;
#else
    return PathRule::posix;
#endif
}

bool isCompleteFolderText (const juce::String& text, PathRule rule)
{
    const auto trimmed = text.trim();

    if (rule == PathRule::windows)
        return (trimmed[0] == '\\' || trimmed[1] == ':') && trimmed.length() > 3;

    // "/" alone (or "//") is the whole file system, as C:\ is a whole drive.
    return trimmed[0] == '/' && trimmed.trimCharactersAtEnd ("/").isNotEmpty();
}

FolderRow::FolderRow (const juce::String& rowCaption) : caption (rowCaption)
{
    addAndMakeVisible (editor);
    addAndMakeVisible (browse);

    editor.setMultiLine (false);
    // Font and text colour are set before any text goes in, because juce's editor applies them to
    // text added afterwards.
    editor.setFont (brandFont (2, 15.0f));
    editor.setColour (juce::TextEditor::backgroundColourId, colours::ink);
    editor.setColour (juce::TextEditor::textColourId, colours::text);
    editor.setColour (juce::TextEditor::outlineColourId, colours::line);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, colours::accent);
    editor.setColour (juce::TextEditor::highlightColourId, colours::accent.withAlpha (static_cast<juce::uint8> (0x66)));
    editor.setColour (juce::CaretComponent::caretColourId, colours::accent);
    editor.setIndents (8, 7);

    browse.onClick = [this] { chooseFolder(); };
}

FolderRow::~FolderRow() = default;

bool FolderRow::isValid() const { return isCompleteFolderText (editor.getText(), nativePathRule()); }

juce::String FolderRow::folder() const
{
    // The check comes first because juce::File expects an absolute path. Under the posix rule "
    // /opt/x/ " comes back as "/opt/x", while getText still gives it as typed.
    return isValid() ? juce::File (editor.getText().trim()).getFullPathName() : juce::String();
}

juce::String FolderRow::getText() const { return editor.getText(); }

void FolderRow::setText (const juce::String& text, bool notify) { editor.setText (text, notify); }

void FolderRow::paint (juce::Graphics& g)
{
    g.setColour (colours::muted);
    g.setFont (monoFont (11.0f));
    g.drawText (caption.toUpperCase(), 0, 0, getWidth(), juce::jmin (getHeight(), 16), juce::Justification::centredLeft,
                true);
}

void FolderRow::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto buttonWidth = juce::jmin (w, 104);
    browse.setBounds (w - buttonWidth, 20, buttonWidth, juce::jmax (h - 20, 0));
    // The gap shrinks before anything overlaps: a row 400 wide gives the editor 288, the gap 8 and
    // the button 104; at 110 the gap is 6 and the editor has no width left.
    const auto gap = juce::jmin (8, w - buttonWidth);
    // The editor ends 3 pixels above the button's bounds, the strip that Button's painting leaves
    // below its face for the shadow.
    editor.setBounds (0, 20, juce::jmax (w - buttonWidth - gap, 0), juce::jmax (h - 23, 0));
}

void FolderRow::chooseFolder()
{
    // The chooser's answer refers to this row, which owns it and so outlives it.
    chooser = std::make_unique<juce::FileChooser> ("Choose a folder", juce::File (editor.getText().trim()), juce::String(),
                                                   true);
    // This returns at once, with the dialog still open, so the chooser has to live in a member: a
    // local one would be destroyed here and its answer lost.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [this] (const juce::FileChooser& chosen)
                          {
                              // A cancelled dialog gives an empty path and the text stays.
                              // Otherwise the editor notifies its listeners, as it does for
                              // typing.
                              if (const auto path = chosen.getResult().getFullPathName(); path.isNotEmpty())
                                  editor.setText (path, true);
                          });
}

} // namespace ovrix::setup::widgets
