#include "FaceProbe.h"

#include "platform/PlainFiles.h"
#include "platform/PlatformPaths.h"
#include "platform/PrivateFiles.h"
#include "platform/WindowRedraw.h"
#include "ui/look/PngFile.h"

#include <cmath>
#include <optional>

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

namespace
{
constexpr const char* askName = "ask";
constexpr const char* answerName = "answer";

// Requests are short lines of printable ASCII; anything else is no request of the test's.
bool isPlainText (const juce::MemoryBlock& bytes)
{
    for (size_t i = 0; i < bytes.getSize(); ++i)
        if (const auto c = static_cast<unsigned char> (bytes[i]);
            (c < 0x20 || c > 0x7e) && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// Digits with at most one point among them: no sign, exponent, "inf" or "nan".
std::optional<double> plainMilliseconds (const juce::String& text)
{
    if (text.isEmpty() || text.length() > 16 || !text.containsOnly ("0123456789.") ||
        text.indexOfChar ('.') != text.lastIndexOfChar ('.') || text == ".")
        return std::nullopt;
    const auto value = text.getDoubleValue();
    if (!std::isfinite (value) || value > FaceProbe::maxAdvanceMs)
        return std::nullopt;
    return value;
}

// Names meet as the file system matches them: on Windows "ASK" is the request's file and
// "x.NEW" one the probe writes first.
bool sameName (const juce::String& a, const juce::String& b)
{
    return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
}

// A plain name in the probe's own folder, and none of the probe's own files.
bool isPictureName (const juce::String& name)
{
    return platform::isPortableFileName (name) && !name.startsWithChar ('.') && !sameName (name, askName) &&
           !sameName (name, answerName) && !sameName (name.getLastCharacters (4), ".new");
}
} // namespace

void FaceProbe::timerCallback()
{
    answerRequest();
}

void FaceProbe::answerRequest()
{
    const auto ask = folder.getChildFile (askName);
    if (!ask.exists() && !ask.isSymbolicLink())
        return;
    const auto bytes = platform::readPlainFile (ask, maxRequestBytes);
    // Whatever it was goes, a link as the link it is, so it is not looked at again.
    ask.deleteFile();
    juce::String answer;
    if (!bytes.has_value())
        answer = "error: the request is no small plain file";
    else if (!isPlainText (*bytes))
        answer = "error: the request is no plain text";
    else
        answer = carryOut (bytes->toString().trim());
    const auto text = answer.toStdString();
    platform::putPrivateFile (folder.getChildFile (answerName), text.data(), text.size());
}

bool FaceProbe::writePicture (const juce::String& name, const juce::Image& picture) const
{
    juce::MemoryOutputStream png;
    return ui::writePngQuickly (picture, png) &&
           platform::putPrivateFile (folder.getChildFile (name), png.getData(), png.getDataSize());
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
        const auto ms = plainMilliseconds (rest);
        if (!ms.has_value())
            return "error: not a plain number of milliseconds up to a day";
        offset += *ms;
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
        if (editor == nullptr || !isPictureName (rest))
            return "error: no editor, or not a plain file name";
        const auto onScreen = paintAsOnScreen (*editor);
        if (!writePicture (rest, onScreen.picture))
            return "error: cannot write the picture";
        showWholeWindow();
        return juce::String (onScreen.box.getX()) + " " + juce::String (onScreen.box.getY()) + " " +
               juce::String (onScreen.box.getWidth()) + " " + juce::String (onScreen.box.getHeight()) + " " +
               juce::String (onScreen.scale);
    }
    return "error: unknown request";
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
