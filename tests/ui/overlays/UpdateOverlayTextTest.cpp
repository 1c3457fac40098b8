// The texts the update dialog composes: the notes box, the version line and the status area.
#include "OverlayTestSupport.h"

#include <array>

namespace
{
using tsr::UpdateInfo;
using tsr::UpdateStatus;
using tsr::test::OverlayFixture;
using Overlay = tsr::ui::UpdateOverlay;
using TextTest = OverlayFixture;

TEST (UpdateOverlayText, SizesAreMebibytesWithOneDecimal)
{
    struct Case
    {
        juce::int64 bytes;
        const char* text;
    };
    constexpr std::array<Case, 5> cases{{
        {85983232, "82.0"},
        {0, "0.0"},
        {1048576, "1.0"},
        {1572864, "1.5"},
        {104857, "0.1"},
    }};
    for (const auto& c : cases)
        EXPECT_EQ (Overlay::megabytesText (c.bytes), c.text) << c.bytes;
}

TEST (UpdateOverlayText, TheVersionLineCutsTheReleaseDayToTenCharacters)
{
    struct Case
    {
        const char* released;
        const char* shown;
    };
    constexpr std::array<Case, 4> cases{{
        {"2026-11-02T09:30:00Z", "2026-11-02"},
        {"2026-11-02", "2026-11-02"},
        {"soon", "soon"},
        {"", ""},
    }};
    for (const auto& c : cases)
    {
        UpdateInfo release;
        release.version = "1.7.0";
        release.released = c.released;
        EXPECT_EQ (Overlay::versionLine (release),
                   juce::String ("ovrix Tessara 1.7.0   |   released ") + c.shown + "   |   you have 1.6.5");
    }
}

TEST (UpdateOverlayText, TheStatusAreaSaysWhatEachStatusMeans)
{
    struct Case
    {
        UpdateStatus status;
        bool setupOpen;
        const char* error;
        Overlay::StatusMessage::Style style;
        const char* startsWith;
        float alpha;
        bool checkingInstaller = false;
    };
    using S = Overlay::StatusMessage;
    const std::array<Case, 8> cases{{
        {UpdateStatus::available, false, "", S::paragraph,
         "DOWNLOAD fetches the installer (82.0 MB) and checks it. Nothing changes until you install it.", 0.75f},
        {UpdateStatus::idle, false, "", S::paragraph, "DOWNLOAD fetches the installer (82.0 MB)", 0.75f},
        {UpdateStatus::downloading, false, "", S::progress, "Downloading the installer (82.0 MB)...", 1.0f},
        {UpdateStatus::downloaded, false, "", S::paragraph,
         "The installer is downloaded and checked. Save your project, close your DAW and the standalone app, then "
         "press INSTALL.",
         1.0f},
        {UpdateStatus::downloaded, true, "", S::paragraph,
         "The setup is open. If your DAW is running, save your project and close it (and the standalone app) before "
         "you press UPDATE in the setup.",
         1.0f},
        {UpdateStatus::downloaded, false, "", S::progress, "Checking the installer (82.0 MB)...", 1.0f, true},
        {UpdateStatus::downloaded, false, "The installer could not be started. Open it yourself: C:\\x.exe", S::note,
         "The installer could not be started. Open it yourself: C:\\x.exe", 1.0f},
        {UpdateStatus::failed, false, "The download was incomplete. Try again.", S::note,
         "The download was incomplete. Try again.", 1.0f},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.startsWith);
        const auto message = Overlay::describeStatus (c.status, c.setupOpen, c.error, 85983232, c.checkingInstaller);
        EXPECT_EQ (message.style, c.style);
        EXPECT_TRUE (message.text.startsWith (c.startsWith)) << message.text;
        EXPECT_FLOAT_EQ (message.alpha, c.alpha);
    }
}

TEST_F (TextTest, EmptyNotesSayThereAreNone)
{
    release.notes = "";
    showStatus (UpdateStatus::available);
    EXPECT_EQ (overlay.getNotesBox().getText(), "No notes for this version.");

    release.notes = "Faster loading.";
    showStatus (UpdateStatus::available);
    EXPECT_EQ (overlay.getNotesBox().getText(), "Faster loading.");
    EXPECT_TRUE (overlay.getNotesBox().isReadOnly());
}

} // namespace
