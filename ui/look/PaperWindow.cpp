/*
 * Lays out and paints the sheet that the paper dialogs share. resized derives the sheet, title bar
 * and content rectangles from the component's size and sheetHeight, and paint only reads them, so
 * a subclass must set sheetHeight before the resize that is to use it.
 */
#include "ui/look/PaperWindow.h"

#include "ui/look/MakerMark.h"
#include "ui/look/PaperStyle.h"

namespace tsr::ui
{

void paintPaperSheet (juce::Graphics& g, juce::Rectangle<int> sheet, juce::Rectangle<int> titleBar, float backdropAlpha)
{
    g.fillAll (juce::Colours::black.withAlpha (backdropAlpha));
    drawPaperShadow (g, sheet);

    g.setColour (paper::sheet);
    g.fillRect (sheet);
    g.setColour (paper::ink);
    g.drawRect (sheet, 2);
    g.fillRect (titleBar);

    drawMakerMark (g, titleBar.getTopLeft().toFloat() + juce::Point<float> (8.0f, 6.0f), 34.0f, 22.0f, paper::sheet,
                   juce::Colours::transparentBlack, false);
}

PaperWindow::PaperWindow (const juce::String& titleText) : title (titleText) {}

void PaperWindow::resized()
{
    // A window of 800 x 600 with sheetHeight 600 gives a 740 x 530 sheet at (30, 35).
    const int sw = std::min (getWidth() - 60, 920);
    const int sh = std::min (getHeight() - 70, sheetHeight);
    sheet = {(getWidth() - sw) / 2, (getHeight() - sh) / 2, sw, sh};
    titleBar = sheet.withHeight (46);
    // The clamps keep the content from going negative in a tiny window.
    content = {sheet.getX() + 48, sheet.getY() + 76, std::max (0, sw - 96), std::max (0, sh - 106)};
}

void PaperWindow::paint (juce::Graphics& g)
{
    paintPaperSheet (g, sheet, titleBar, backdropAlpha);

    g.setColour (paper::sheet);
    g.setFont (paperHeadingFont (12.0f));
    g.drawText (title, titleBar.withWidth (std::max (0, titleBar.getWidth() - 20)), juce::Justification::centredRight,
                true);
}

} // namespace tsr::ui
