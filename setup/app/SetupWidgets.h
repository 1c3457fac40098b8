#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The installer window's three controls, drawn in its own flat look. They know nothing of
// the pages they sit on.

namespace ovrix::setup::widgets
{

/** A flat button: a light face with dark text when primary, else a dark face; an optional
    sub-label under a larger caption, and an optional frame. */
class Button final : public juce::Button
{
public:
    Button (const juce::String& caption, bool primary);

    juce::String subLabel;
    const bool primary;
    bool outline = false;

private:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** A box that a click ticks or clears. */
class Check final : public juce::ToggleButton
{
public:
    explicit Check (const juce::String& caption);

private:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** Which system's rule decides whether a text names a complete folder. */
enum class PathRule
{
    windows, // a backslash first, or a colon second, and more than three characters
    posix,   // a slash first and some name after it
};

/** The rule of the system this program runs on. */
PathRule nativePathRule() noexcept;

/** True when the text, trimmed of surrounding blanks, names a complete folder by the rule:
    absolute, and more than a drive's or the file system's bare root. */
bool isCompleteFolderText (const juce::String& text, PathRule rule);

/** A caption over a one-line folder field and a BROWSE button that opens the system's folder
    chooser. */
class FolderRow final : public juce::Component
{
public:
    explicit FolderRow (const juce::String& caption);
    ~FolderRow() override;

    /** True when the field holds a complete folder path. */
    bool isValid() const;
    /** The folder of the field as a normalised full path, or empty when not valid. */
    juce::String folder() const;

    juce::String getText() const;
    void setText (const juce::String& text, bool notify);

    juce::TextEditor& field() noexcept { return editor; }
    Button& browseButton() noexcept { return browse; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void chooseFolder();

    const juce::String caption;
    juce::TextEditor editor;
    Button browse { "BROWSE", false };
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace ovrix::setup::widgets
