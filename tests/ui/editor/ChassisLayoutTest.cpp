// The face of the instrument: every control at the place the drawing of the 1400 by 900 chassis
// gives it and inside its area, the areas themselves, the relief the painter draws, and the one
// set of mould textures that every open editor shares.
#include "EditorTestSupport.h"
#include "ui/look/Wordmark.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace
{
using tsr::TSREditor;
using tsr::test::EditorFixture;
using Rect = juce::Rectangle<int>;

using ChassisLayoutTest = EditorFixture;

template <typename T>
bool is (juce::Component* c)
{
    return dynamic_cast<T*> (c) != nullptr;
}

/** What a child of the chassis is, when it is neither a key nor a stepper; "unknown" else. */
juce::String kindOf (juce::Component* child)
{
    using namespace tsr::ui;
    // A fine fader is a slider too, so it is asked first.
    const std::initializer_list<std::pair<bool, const char*>> kinds{
        {is<DisplayPanel> (child), "display"},
        {is<JobStrip> (child), "job strip"},
        {is<tsr::DataWheel> (child), "wheel"},
        {is<FineFader> (child), "fader"},
        {is<ValueField> (child), "field"},
        {is<juce::Slider> (child), "NOTE VARIATION"},
        {is<CursorPad> (child), "CURSOR pad"},
        {is<HostParamKnob> (child), "MAIN VOLUME"},
        {is<LedMeter> (child), "meter"},
        {is<PadGrid> (child), "pad grid"},
        {is<SampleEditor> (child), "sample editor"},
        {is<SeqEditorLayer> (child), "sequencer layer"},
        {is<AboutOverlay> (child), "About overlay"},
        {is<UpdateOverlay> (child), "update overlay"},
        {is<AskOverlay> (child), "question overlay"},
        {is<tsr::LogoHotspot> (child), "logo hotspot"}};
    for (const auto& [matches, kind] : kinds)
        if (matches)
            return kind;
    return "unknown";
}

/** A name for every child of the chassis: a page by its number, a key by its text (the arrow
    keys, which have none, by their glyph), a stepper by its label, the rest by what they are.
    A name that occurs again gets its count: the soft key TRIM is "TRIM", the pad action key
    TRIM "TRIM 2". */
std::map<std::string, juce::Component*> nameChildren (TSREditor& editor)
{
    std::map<std::string, juce::Component*> named;
    std::map<std::string, int> seen;
    for (auto* child : editor.getChassis().getChildren())
    {
        juce::String name = kindOf (child);
        for (int page = 0; page < 6; ++page)
            if (child == editor.getPage (page))
                name = "page " + juce::String (page);
        if (auto* key = dynamic_cast<tsr::ui::HardwareButton*> (child))
            name = key->getButtonText().isNotEmpty() ? key->getButtonText()
                                                     : "glyph " + juce::String (key->glyph);
        else if (auto* stepper = dynamic_cast<tsr::ui::ChoiceStepper*> (child))
            name = stepper->getLabel();

        const int count = ++seen[name.toStdString()];
        named[(count == 1 ? name : name + " " + juce::String (count)).toStdString()] = child;
    }
    return named;
}

// Two places that the face's table of areas does not name:
// - the About, update and question overlays cover the whole chassis;
// - the pad action keys LOAD, NEW+, TRIM, COPY, PASTE and CLEAR stand in the strip under the
//   pad info block, as wide as that block, down to the bottom edge of the chassis.
constexpr int wholeChassis = TSREditor::numChassisAreas;
constexpr int underPadInfo = TSREditor::numChassisAreas + 1;

Rect areaOf (const TSREditor& editor, int area)
{
    if (area == wholeChassis)
        return {0, 0, TSREditor::chassisWidth, TSREditor::chassisHeight};
    if (area == underPadInfo)
    {
        const auto info = editor.getLayoutAreas()[TSREditor::padInfoBlock];
        return {info.getX(), info.getBottom(), info.getWidth(), TSREditor::chassisHeight - info.getBottom()};
    }
    return editor.getLayoutAreas()[(size_t)area];
}

/** The logo hotspot is as wide as the wordmark plus its margins. */
constexpr int wordmarkWide = -1;

struct Placement
{
    const char* control;
    int x, y, w, h;
    int area;
};

using A = TSREditor::ChassisArea;

// The bounds of every control as the drawing of the face gives them.
constexpr auto placements = std::to_array<Placement> ({
    {"POLY", 902, 12, 84, 36, A::topStrip},
    {"CLIP GUARD", 994, 12, 110, 36, A::topStrip},
    {"MIDI OUT", 1112, 12, 100, 36, A::topStrip},
    {"KEYS", 1220, 12, 80, 36, A::topStrip},
    {"LCD", 1308, 12, 72, 36, A::topStrip},
    {"logo hotspot", 18, 6, wordmarkWide, 46, A::topStrip},

    {"display", 36, 78, 720, 310, A::displayBlock},
    {"job strip", 96, 320, 600, 34, A::displayBlock},
    {"PLAY", 768, 80, 92, 54, A::softKeyColumn},
    {"TRIM", 768, 147, 92, 46, A::softKeyColumn},
    {"CHOP", 768, 199, 92, 46, A::softKeyColumn},
    {"LOAD", 768, 258, 92, 38, A::softKeyColumn},
    {"RESAMPLE", 768, 301, 92, 38, A::softKeyColumn},
    {"EXPORT", 768, 344, 92, 38, A::softKeyColumn},

    {"PAD", 26, 433, 71, 52, A::pageKeyBlock},
    {"FX", 109, 433, 71, 52, A::pageKeyBlock},
    {"SEQ", 192, 433, 71, 52, A::pageKeyBlock},
    {"MIDI", 26, 487, 71, 52, A::pageKeyBlock},
    {"PROJECT", 109, 487, 71, 52, A::pageKeyBlock},
    {"HELP", 192, 487, 71, 52, A::pageKeyBlock},

    {"wheel", 342, 432, 53, 53, A::regionBlock}, // region START
    {"fader", 403, 443, 119, 30, A::regionBlock},
    {"field", 530, 443, 136, 30, A::regionBlock},
    {"wheel 2", 342, 485, 53, 53, A::regionBlock}, // region END
    {"fader 2", 403, 496, 119, 30, A::regionBlock},
    {"field 2", 530, 496, 136, 30, A::regionBlock},
    {"wheel 3", 682, 429, 112, 112, A::dataBlock}, // DATA
    {"CURSOR pad", 798, 448, 78, 78, A::dataBlock},

    {"page 0", 26, 572, 844, 260, A::pageBlock},
    {"page 1", 26, 572, 844, 260, A::pageBlock},
    {"page 2", 26, 572, 844, 260, A::pageBlock},
    {"page 3", 26, 572, 844, 260, A::pageBlock},
    {"page 4", 26, 572, 844, 260, A::pageBlock},
    {"page 5", 26, 572, 844, 260, A::pageBlock},
    {"PLAY WITH FX", 426, 549, 132, 24, A::pageBlock},
    {"STOP 2", 562, 549, 70, 24, A::pageBlock},
    {"PAD CHAIN", 640, 549, 206, 24, A::pageBlock},

    {"NOTE VARIATION", 20, 862, 122, 30, A::performanceStrip},
    {"TARGET", 148, 842, 84, 50, A::performanceStrip},
    {"REC", 244, 842, 74, 52, A::performanceStrip},
    {"OVERDUB", 324, 842, 70, 52, A::performanceStrip},
    {"STOP", 406, 842, 62, 52, A::performanceStrip},
    {"PLAY 2", 474, 842, 76, 52, A::performanceStrip},
    {"FROM START", 556, 842, 70, 52, A::performanceStrip},
    {"TAP TEMPO", 638, 842, 62, 52, A::performanceStrip},
    {"CLICK", 706, 842, 50, 52, A::performanceStrip},
    {"field 3", 764, 862, 112, 30, A::performanceStrip}, // tempo

    {"MAX VELOCITY", 910, 83, 74, 70, A::repeatBlock},
    {"16 STEPS", 992, 83, 74, 70, A::repeatBlock},
    {"NOTE REPEAT", 1074, 83, 74, 70, A::repeatBlock},
    {"RATE", 1158, 94, 76, 50, A::repeatBlock},
    {"MAIN VOLUME", 1254, 62, 94, 104, A::volumeBlock},
    {"meter", 1354, 80, 11, 80, A::volumeBlock},
    {"meter 2", 1369, 80, 11, 80, A::volumeBlock},

    {"glyph 5", 988, 173, 40, 40, A::bankRow}, // previous
    {"A", 1034, 173, 57, 40, A::bankRow},
    {"B", 1097, 173, 57, 40, A::bankRow},
    {"C", 1160, 173, 57, 40, A::bankRow},
    {"D", 1223, 173, 57, 40, A::bankRow},
    {"glyph 6", 1288, 173, 40, 40, A::bankRow}, // next
    {"+", 1340, 173, 40, 40, A::bankRow},

    {"INSTRUMENT", 914, 230, 114, 28, A::padBlock},
    {"KEEP LENGTH", 1034, 230, 104, 28, A::padBlock},
    {"OCT -", 1224, 230, 66, 28, A::padBlock},
    {"OCT +", 1296, 230, 66, 28, A::padBlock},
    {"pad grid", 905, 257, 466, 478, A::padBlock},

    {"LOAD 2", 896, 850, 86, 44, underPadInfo},
    {"NEW+", 987, 850, 72, 44, underPadInfo},
    {"TRIM 2", 1064, 850, 76, 44, underPadInfo},
    {"COPY", 1152, 850, 72, 44, underPadInfo},
    {"PASTE", 1229, 850, 72, 44, underPadInfo},
    {"CLEAR", 1308, 850, 72, 44, underPadInfo},

    {"sample editor", 20, 62, 856, 776, A::leftColumn},
    {"sequencer layer", 20, 62, 856, 776, A::leftColumn},
    {"About overlay", 0, 0, 1400, 900, wholeChassis},
    {"update overlay", 0, 0, 1400, 900, wholeChassis},
    {"question overlay", 0, 0, 1400, 900, wholeChassis},
});

TEST_F (ChassisLayoutTest, EveryControlSitsAtItsPlaceInsideItsArea)
{
    auto& editor = open();
    auto children = nameChildren (editor);
    const int logoWidth = (int)(tsr::ui::wordmarkWidth() + 10.0f) + 10;

    for (const auto& p : placements)
    {
        const auto found = children.find (p.control);
        if (found == children.end())
        {
            ADD_FAILURE() << "no control " << p.control << " on the chassis";
            continue;
        }
        const Rect expected{p.x, p.y, p.w == wordmarkWide ? logoWidth : p.w, p.h};
        const auto bounds = found->second->getBounds();
        EXPECT_EQ (bounds, expected) << p.control << " at " << bounds.toString();
        EXPECT_TRUE (areaOf (editor, p.area).contains (bounds))
            << p.control << " leaves its area " << areaOf (editor, p.area).toString();
        children.erase (found);
    }
    // Nothing on the face lacks a place.
    for (const auto& [name, child] : children)
        ADD_FAILURE() << "the chassis holds " << name << " with no place in the table";
}

TEST_F (ChassisLayoutTest, PagesAndLayersShareTheirRectanglesAndDifferByVisibility)
{
    auto& editor = open();
    auto children = nameChildren (editor);
    int shown = 0;
    for (int page = 0; page < 6; ++page)
    {
        EXPECT_EQ (editor.getPage (page)->getBounds(), editor.getPage (0)->getBounds()) << page;
        shown += editor.getPage (page)->isVisible() ? 1 : 0;
    }
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (children.at ("sample editor")->getBounds(), children.at ("sequencer layer")->getBounds());
    EXPECT_FALSE (children.at ("sample editor")->isVisible());
    EXPECT_FALSE (children.at ("sequencer layer")->isVisible());
}

TEST_F (ChassisLayoutTest, AreasAreStoredInTheirOrder)
{
    constexpr std::array<std::array<int, 4>, TSREditor::numChassisAreas> areas{{
        {768, 78, 92, 310},   // soft-key column
        {0, 0, 1400, 58},     // top strip
        {20, 64, 856, 338},   // display block
        {20, 416, 250, 124},  // page-key block
        {282, 416, 392, 124}, // region block
        {682, 410, 194, 134}, // DATA block
        {20, 548, 856, 290},  // page block
        {20, 842, 856, 52},   // performance strip
        {896, 66, 352, 96},   // repeat block
        {1254, 62, 126, 104}, // volume block
        {896, 170, 484, 46},  // bank row
        {896, 222, 484, 518}, // pad block
        {896, 748, 484, 86},  // pad info block
        {20, 62, 856, 776},   // left column
        {690, 14, 196, 30},   // top readout
    }};
    const auto& editor = open();
    for (size_t i = 0; i < areas.size(); ++i)
        EXPECT_EQ (editor.getLayoutAreas()[i], Rect (areas[i][0], areas[i][1], areas[i][2], areas[i][3]))
            << "area " << i;
}

TEST_F (ChassisLayoutTest, ReliefListsGrooveWindowCardAndScrews)
{
    using F = tsr::ui::MouldFeature;
    struct Expected
    {
        float x, y, w, h;
        int kind;
        float corner; // not compared for screw heads
    };
    // A screw head's bounds are its centre plus and minus its radius.
    constexpr auto screw = [] (float cx, float cy, float r)
    { return Expected{cx - r, cy - r, 2 * r, 2 * r, F::screwHead, 0}; };
    constexpr std::array<Expected, 13> expected{{
        {0, 58, 1400, 1, F::engravedGroove, 0},
        {20, 548, 856, 290, F::screenWindow, 10},
        {896, 222, 484, 518, F::raisedCard, 14},
        screw (11, 11, 5.5f),
        screw (1389, 11, 5.5f),
        screw (11, 889, 5.5f),
        screw (1389, 889, 5.5f),
        screw (905, 231, 4.5f),
        screw (1371, 231, 4.5f),
        screw (905, 732, 4.5f),
        screw (1371, 732, 4.5f),
        screw (29, 557, 4),
        screw (867, 557, 4),
    }};

    const auto features = open().mouldFeatures();
    ASSERT_EQ (features.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        EXPECT_EQ (features[i].bounds, juce::Rectangle<float> (e.x, e.y, e.w, e.h)) << "feature " << i;
        EXPECT_EQ (features[i].kind, e.kind) << "feature " << i;
        if (e.kind != F::screwHead)
        {
            EXPECT_FLOAT_EQ (features[i].corner, e.corner) << "feature " << i;
        }
    }
}

TEST_F (ChassisLayoutTest, OpenEditorsShareOneTextureSetAndALaterOneGetsANewSet)
{
    // Only the editors hold the set here: a weak reference tells whether it still lives.
    open();
    const std::weak_ptr<tsr::ui::MouldTextures> firstSet = tsr::ui::MouldTextures::shared();
    EXPECT_FALSE (firstSet.expired()) << "the open editor keeps the set";

    tsr::TSRProcessor otherProcessor;
    auto second = std::make_unique<TSREditor> (otherProcessor);
    editor.reset();
    EXPECT_FALSE (firstSet.expired()) << "the second editor holds the same set";
    second.reset();
    EXPECT_TRUE (firstSet.expired()) << "the set outlived both editors";

    open();
    const auto thirdSet = tsr::ui::MouldTextures::shared();
    ASSERT_NE (thirdSet, nullptr);
    EXPECT_TRUE (firstSet.expired()) << "the third editor was handed the old set";
    EXPECT_EQ (thirdSet->textureA1x.getWidth(), 128);
}

} // namespace
