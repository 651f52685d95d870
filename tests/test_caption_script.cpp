// Caption scripts drawn to an offscreen frame. A frame is checked against one
// drawn straight with the same font, so a wrong text, a wrong place or a
// caption drawn twice (blending darkens its edges) all show.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestData.h"
#include "ofHeadless.h"
#include "vQKEnvironment.h"

namespace {

// Every frame is grabbed at this size from the one offscreen context, so any two frames compared
// here have the same byte count.
const int kWidth = 640;
const int kHeight = 480;

// One expected drawString call: the text drawn with the large font at x, y, in the order given.
struct Caption {
    std::string text;
    float x, y;
};

// Sizes are compared first, so std::equal never reads past the end of b; every byte, alpha
// included, must match.
bool samePixels(const ofPixels& a, const ofPixels& b) {
    return a.size() == b.size() && std::equal(a.getPixels(), a.getPixels() + a.size(), b.getPixels());
}

// Steps four bytes per pixel and checks only the first three of each, so the alpha byte never
// makes a frame count as drawn; the background is black, so any drawn text leaves a nonzero byte.
bool isBlank(const ofPixels& p) {
    for (size_t i = 0; i < p.size(); i += 4)
        if (p.getPixels()[i] || p.getPixels()[i + 1] || p.getPixels()[i + 2]) return false;
    return true;
}

class CaptionScript : public ::testing::Test {
protected:
    // One context serves the whole suite; SetUp asserts this flag so each test fails cleanly
    // instead of drawing without a context.
    static bool headless;

    static void SetUpTestSuite() {
        headless = ofHeadlessBegin(kWidth, kHeight);
        // Blending stays on for every frame, script and expected alike, so two frames differ only
        // in what was drawn.
        if (headless) ofEnableAlphaBlending();
    }
    static void TearDownTestSuite() {
        // Ends the context only if SetUpTestSuite began one.
        if (headless) ofHeadlessEnd();
    }

    TempDataDir data;
    vQKEnvironment env;

    void SetUp() override {
        ASSERT_TRUE(headless) << "no offscreen GL context";
        // The font must be copied before finishSetUp, which the next assert shows is where
        // largeFont gets loaded.
        data.copyFromBuiltData("Scripts/PalatinoLinotype.ttf");
        env.finishSetUp();
        ASSERT_TRUE(env.largeFont.isLoaded());
    }

    // Both kinds of frame go through here, so each starts from a black clear and white colour
    // whatever the previous frame left behind.
    ofPixels frame(const std::function<void()>& drawing) {
        ofBackground(0, 0, 0);
        ofSetColor(255, 255, 255);
        drawing();
        return ofHeadlessGrabPixels();
    }

    // Each call overwrites the script file and runs it by its bare name, so a test can change the
    // script between frames.
    ofPixels scriptFrame(const std::string& script) {
        data.write("Scripts/captions.vqs", script);
        return frame([this] { env.executeScript("captions.vqs"); });
    }

    // The frame a correct script run should give: each caption drawn in list order with the same
    // font.
    ofPixels expectedFrame(const std::vector<Caption>& captions) {
        return frame([&] {
            for (const Caption& c : captions) env.largeFont.drawString(c.text, c.x, c.y);
        });
    }

    // Only the file's presence matters to the FILEn_EXISTS tests; for example saveSlot(2) writes
    // "file2.vqk.save".
    void saveSlot(int slot) { data.write("file" + std::to_string(slot) + ".vqk.save", "x\n"); }
};

// Stays false until SetUpTestSuite succeeds.
bool CaptionScript::headless = false;

// Each line reads keyword, slot test, x, y, text when the slot is saved, text when it is missing;
// the y values 100, 200 and 300 keep the three captions apart.
const char* const kThreeSlots =
    "SHOW_CAPTION:FILE1_EXISTS:40:100:Slot one saved:Slot one empty\n"
    "SHOW_CAPTION:FILE2_EXISTS:40:200:Slot two saved:Slot two empty\n"
    "SHOW_CAPTION:FILE3_EXISTS:40:300:Slot three saved:Slot three empty\n";

}  // namespace

TEST_F(CaptionScript, EachLineShowsItsSlotsText) {
    saveSlot(2);
    const ofPixels drawn = scriptFrame(kThreeSlots);
    EXPECT_FALSE(isBlank(drawn));
    // With only slot 2 saved, only the middle line takes its first text.
    EXPECT_TRUE(samePixels(drawn, expectedFrame({{"Slot one empty", 40, 100},
                                                 {"Slot two saved", 40, 200},
                                                 {"Slot three empty", 40, 300}})));
    // The check tells the texts apart.
    EXPECT_FALSE(samePixels(drawn, expectedFrame({{"Slot one empty", 40, 100},
                                                  {"Slot two empty", 40, 200},
                                                  {"Slot three empty", 40, 300}})));
}

// The two fonts are loaded with the same options and differ only in size.
TEST_F(CaptionScript, SceneFontsAreEighteenAndThirteenPointsAndCaptionsUseTheLargeOne) {
    ofTrueTypeFont eighteen, thirteen;
    ASSERT_TRUE(eighteen.loadFont("Scripts/PalatinoLinotype.ttf", 18, true, false, false, 0.3f, 0));
    ASSERT_TRUE(thirteen.loadFont("Scripts/PalatinoLinotype.ttf", 13, true, false, false, 0.3f, 0));
    auto text = [this](ofTrueTypeFont& font) { return frame([&] { font.drawString("Quill Hg", 40, 100); }); };
    // Without this guard the equalities below could not tell the two sizes apart.
    ASSERT_FALSE(samePixels(text(eighteen), text(thirteen)));
    EXPECT_TRUE(samePixels(text(env.largeFont), text(eighteen)));
    EXPECT_TRUE(samePixels(text(env.smallFont), text(thirteen)));
    // Both texts are the same, so the saved slot 1 does not matter and only the font and position
    // are tested.
    EXPECT_TRUE(samePixels(scriptFrame("SHOW_CAPTION:FILE1_EXISTS:40:100:Quill Hg:Quill Hg\n"), text(eighteen)));
}

TEST_F(CaptionScript, SlotsAndScriptAreReadAnewEveryCall) {
    EXPECT_TRUE(samePixels(scriptFrame(kThreeSlots), expectedFrame({{"Slot one empty", 40, 100},
                                                                    {"Slot two empty", 40, 200},
                                                                    {"Slot three empty", 40, 300}})));
    // Slots saved after the first run must show on the next run of the same script.
    saveSlot(1);
    saveSlot(3);
    EXPECT_TRUE(samePixels(scriptFrame(kThreeSlots), expectedFrame({{"Slot one saved", 40, 100},
                                                                    {"Slot two empty", 40, 200},
                                                                    {"Slot three saved", 40, 300}})));
    // Removing a save file is seen too: slot 3 goes back to its empty text.
    data.remove("file3.vqk.save");
    EXPECT_TRUE(samePixels(scriptFrame(kThreeSlots), expectedFrame({{"Slot one saved", 40, 100},
                                                                    {"Slot two empty", 40, 200},
                                                                    {"Slot three empty", 40, 300}})));
    // The same slot tested twice in one script, and a changed script.
    EXPECT_TRUE(samePixels(scriptFrame("SHOW_CAPTION:FILE1_EXISTS:10:50:A:B\n"
                                       "SHOW_CAPTION:FILE1_EXISTS:10:90:C:D\n"),
                           expectedFrame({{"A", 10, 50}, {"C", 10, 90}})));
}

// Worked traces: "1e2" reads 1 and "200.9" reads 200; "x5" reads 0 while "  70px" reads 70;
// "Saved: day 3" splits at its colon, so the missing slot 2 shows " day 3".
TEST_F(CaptionScript, FieldsAndCoordinates) {
    saveSlot(1);
    struct Case {
        const char* name;
        std::string script;
        std::vector<Caption> shown;
    };
    // With slot 1 saved only the first text is needed, so a line ending after it still draws; slot
    // 2 is missing and needs its sixth field.
    const std::vector<Case> cases = {
        {"seventh field ignored", "SHOW_CAPTION:FILE1_EXISTS:30:60:yes:no:extra\n", {{"yes", 30, 60}}},
        {"saved slot needs five fields", "SHOW_CAPTION:FILE1_EXISTS:30:60:yes", {{"yes", 30, 60}}},
        {"missing slot, seventh field", "SHOW_CAPTION:FILE2_EXISTS:30:60:yes:no:extra", {{"no", 30, 60}}},
        {"leading whole number only", "SHOW_CAPTION:FILE1_EXISTS:1e2:200.9:yes:no\n", {{"yes", 1, 200}}},
        {"no number reads 0", "SHOW_CAPTION:FILE2_EXISTS:x5:  70px:yes:no\n", {{"no", 0, 70}}},
        {"colon in a text", "SHOW_CAPTION:FILE2_EXISTS:20:80:Saved: day 3\n", {{" day 3", 20, 80}}},
        {"texts drawn unchanged", "SHOW_CAPTION:FILE1_EXISTS:20:80:  spaced  :no\n", {{"  spaced  ", 20, 80}}},
        {"CR line ends", "SHOW_CAPTION:FILE1_EXISTS:10:40:a:b\rSHOW_CAPTION:FILE2_EXISTS:10:90:c:d\r",
         {{"a", 10, 40}, {"d", 10, 90}}},
        {"CR LF line ends and blank lines",
         "\r\nSHOW_CAPTION:FILE1_EXISTS:10:40:a:b\r\n\r\nSHOW_CAPTION:FILE2_EXISTS:10:90:c:d",
         {{"a", 10, 40}, {"d", 10, 90}}},
        {"other lines between", "# heading\nSHOW_CAPTION:FILE1_EXISTS:10:40:a:b\nTEXT:x\n", {{"a", 10, 40}}},
    };
    for (const Case& c : cases) {
        // The case name is printed with any failure.
        EXPECT_TRUE(samePixels(scriptFrame(c.script), expectedFrame(c.shown))) << c.name;
    }
}

// Keyword and slot word must match exactly, with no spaces around them, only slots 1 to 3 count,
// and a line with too few fields draws nothing.
TEST_F(CaptionScript, LinesOutsideTheFormatDrawNothing) {
    saveSlot(1);
    // The NUL case puts a NUL byte inside the keyword, and its explicit length of 36 keeps the
    // bytes after the NUL in the string.
    const std::vector<std::string> scripts = {
        "",
        "\n\n\r\n",
        "show_caption:FILE1_EXISTS:10:40:a:b",
        "Show_Caption:FILE1_EXISTS:10:40:a:b",
        "SHOW_CAPTION:file1_exists:10:40:a:b",
        "SHOW_CAPTION:FILE4_EXISTS:10:40:a:b",
        "SHOW_CAPTION:FILE0_EXISTS:10:40:a:b",
        "SHOW_CAPTION: FILE1_EXISTS:10:40:a:b",
        " SHOW_CAPTION:FILE1_EXISTS:10:40:a:b",
        "SHOW_CAPTION :FILE1_EXISTS:10:40:a:b",
        ":SHOW_CAPTION:FILE1_EXISTS:10:40:a:b",
        "SHOW_CAPTION",
        "SHOW_CAPTION:",
        "SHOW_CAPTION:FILE1_EXISTS",
        "SHOW_CAPTION:FILE1_EXISTS:10:40",      // saved slot, no text field
        "SHOW_CAPTION:FILE2_EXISTS:10:40:a",    // missing slot, no second text
        "SHOW_CAPTION:FILE2_EXISTS:10:40:a\n",
        "::::::",
        std::string("SHOW_CAPTION\0:FILE1_EXISTS:10:40:a:b", 36),
        std::string("\0\xff\r\n\xfe", 5),
    };
    for (const std::string& script : scripts) {
        EXPECT_TRUE(isBlank(scriptFrame(script))) << script;
    }
    // A missing script file also draws nothing; it is run directly so no file is written.
    EXPECT_TRUE(isBlank(frame([this] { env.executeScript("no-such-script.vqs"); })));
}
