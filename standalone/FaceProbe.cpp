#include "FaceProbe.h"

#include "platform/WindowRedraw.h"
#include "ui/look/PngFile.h"

namespace tsr
{

/** A one-shot call that, falling due while the probe holds, waits until it lets go. */
class FaceProbe::HeldCall final : public ui::EditorEnvironment::Ticker, private juce::Timer
{
public:
    HeldCall (const FaceProbe& p, int delayMs, std::function<void()> call) : probe (p), onTime (std::move (call))
    {
        startTimer (juce::jmax (1, delayMs));
    }
    ~HeldCall() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (probe.held)
        {
            startTimer (20);
            return;
        }
        stopTimer();
        // The call may destroy this handle's owner and this object with it.
        auto call = std::move (onTime);
        if (call != nullptr)
            call();
    }

    const FaceProbe& probe;
    std::function<void()> onTime;
};

FaceProbe::FaceProbe (const juce::File& f, std::function<juce::AudioProcessorEditor*()> editor)
    : folder (f), findEditor (std::move (editor))
{
    startTimer (50);
}

FaceProbe::~FaceProbe()
{
    stopTimer();
}

std::unique_ptr<FaceProbe> FaceProbe::fromEnvironment (std::function<juce::AudioProcessorEditor*()> editor)
{
    const auto named = juce::SystemStats::getEnvironmentVariable ("TSR_FACE_PROBE", {});
    if (named.isEmpty() || !juce::File::isAbsolutePath (named) || !juce::File (named).isDirectory())
        return {};
    return std::make_unique<FaceProbe> (juce::File (named), std::move (editor));
}

double FaceProbe::highResolutionMillis() const
{
    return (held ? heldAt : EditorEnvironment::highResolutionMillis()) + offset;
}

juce::uint32 FaceProbe::systemMillis() const
{
    return (juce::uint32)(juce::int64)highResolutionMillis();
}

std::unique_ptr<ui::EditorEnvironment::Ticker> FaceProbe::startTicker (int periodMs, std::function<void()> onTick) const
{
    return EditorEnvironment::startTicker (periodMs,
                                           [this, tick = std::move (onTick)]
                                           {
                                               if (!held)
                                                   tick();
                                           });
}

std::unique_ptr<ui::EditorEnvironment::Ticker> FaceProbe::callAfter (int delayMs, std::function<void()> onTime) const
{
    return std::make_unique<HeldCall> (*this, delayMs, std::move (onTime));
}

void FaceProbe::timerCallback()
{
    const auto ask = folder.getChildFile ("ask");
    if (!ask.existsAsFile())
        return;
    const auto request = ask.loadFileAsString().trim();
    ask.deleteFile();
    const auto answer = folder.getChildFile ("answer");
    const auto written = folder.getChildFile ("answer.new");
    if (written.replaceWithText (carryOut (request)))
        written.moveFileTo (answer);
}

juce::String FaceProbe::carryOut (const juce::String& request)
{
    const auto word = request.upToFirstOccurrenceOf (" ", false, false);
    const auto rest = request.fromFirstOccurrenceOf (" ", false, false).trim();
    if (word == "hold")
    {
        heldAt = EditorEnvironment::highResolutionMillis();
        held = true;
        return "held";
    }
    if (word == "release")
    {
        offset -= EditorEnvironment::highResolutionMillis() - heldAt;
        held = false;
        return "released";
    }
    if (word == "advance")
    {
        offset += rest.getDoubleValue();
        return "advanced";
    }
    if (word == "show")
    {
        showWholeWindow();
        return "shown";
    }
    if (word == "picture")
    {
        auto* editor = findEditor();
        // A plain name in the probe's own folder: the probe writes nowhere else.
        if (editor == nullptr || rest.isEmpty() || rest != juce::File::createLegalFileName (rest) ||
            rest.startsWithChar ('.'))
            return "error: no editor, or not a plain file name";
        const auto onScreen = paintAsOnScreen (*editor);
        const auto& picture = onScreen.picture;
        const auto file = folder.getChildFile (rest);
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (!out.openedOk() || !ui::writePngQuickly (picture, out))
            return "error: cannot write " + rest;
        showWholeWindow();
        return juce::String (onScreen.box.getX()) + " " + juce::String (onScreen.box.getY()) + " " +
               juce::String (onScreen.box.getWidth()) + " " + juce::String (onScreen.box.getHeight()) + " " +
               juce::String (onScreen.scale);
    }
    return "error: unknown request " + request.quoted();
}

FaceProbe::OnScreen FaceProbe::paintAsOnScreen (juce::Component& editor)
{
    // The window's pixels per unit (the display's scale) and the editor's own in them.
    auto* peer = editor.getPeer();
    const float windowScale = peer != nullptr ? (float)peer->getPlatformScaleFactor() : 1.0f;
    const float scale = windowScale * juce::Component::getApproximateScaleFactorForComponent (&editor);
    auto& window = peer != nullptr ? peer->getComponent() : *editor.getTopLevelComponent();
    // Where the editor lies in the window's pixels: between them at 125 % (its origin at (4, 30)
    // units is (5, 37.5) pixels). The pixels it covers only in part show the window's frame too.
    const auto at = window.getLocalPoint (&editor, juce::Point<float>()) * windowScale;
    const auto covered = juce::Rectangle<float> (at.x, at.y, (float)editor.getWidth() * scale,
                                                 (float)editor.getHeight() * scale);
    const auto box = juce::RenderingHelpers::SoftwareRendererSavedState::getLargestIntegerWithin (covered);
    // The editor painted where the window puts it, over just those pixels.
    juce::Image picture (juce::Image::RGB, juce::jmax (1, box.getWidth()), juce::jmax (1, box.getHeight()),
                         true);
    {
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale (scale).translated (at - box.getPosition().toFloat()));
        editor.paintEntireComponent (g, true);
    }
    auto origin = (window.getScreenPosition().toFloat() * windowScale).roundToInt();
    if (peer != nullptr)
        platform::windowOriginOnScreen (peer->getNativeHandle(), origin.x, origin.y);
    return {picture, box + origin, scale};
}

void FaceProbe::showWholeWindow()
{
    if (auto* editor = findEditor())
        if (auto* peer = editor->getPeer())
            platform::redrawWindowNow (peer->getNativeHandle());
}

} // namespace tsr
