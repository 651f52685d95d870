// The kit's services that need no window: files, lines, text, clock, chance.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestData.h"
#include "ofFileUtils.h"
#include "ofUtils.h"

namespace {

std::vector<std::string> linesOf(const std::string& bytes) {
    ofBuffer buffer(bytes);
    std::vector<std::string> lines;
    while (!buffer.isLastLine()) lines.push_back(buffer.getNextLine());
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineBuffer, LineEndingsAndEdges) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR only", "a\rb\r", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"mixed", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"last line without ending", "a\nlast", {"a", "last"}},
        {"blank lines", "a\n\n\nb", {"a", "", "", "b"}},
        {"only an ending", "\n", {""}},
        {"CR CR is two lines", "a\r\rb", {"a", "", "b"}},
        {"LF CR is two endings", "a\n\rb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.bytes), c.lines) << c.name;
    }
}

TEST(LineBuffer, ReadingPastTheEndGivesNothing) {
    ofBuffer buffer("x");
    EXPECT_EQ(buffer.getNextLine(), "x");
    EXPECT_TRUE(buffer.isLastLine());
    EXPECT_EQ(buffer.getNextLine(), "");
    EXPECT_TRUE(buffer.isLastLine());
}

TEST(Files, MissingFileHasNoLines) {
    TempDataDir data;
    ofFile file;
    EXPECT_FALSE(file.open(ofToDataPath("Maps/none.vqk"), ofFile::ReadOnly, false));
    ofBuffer buffer = file.readToBuffer();
    EXPECT_TRUE(buffer.isLastLine());
    file.close();
    EXPECT_FALSE(ofFile::doesFileExist("Maps/none.vqk"));
}

TEST(Files, WriteThenReadBack) {
    TempDataDir data;
    {
        ofFile out;
        ASSERT_TRUE(out.open(ofToDataPath("file2.vqk.save"), ofFile::WriteOnly, true));
        out << "LEVELNAME:" << "tech01.vqk" << std::endl;
        out << "LEVELPARAMS:" << 25 << "," << -1 << ",";
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(data.read("file2.vqk.save"), "LEVELNAME:tech01.vqk\nLEVELPARAMS:25,-1,");
    EXPECT_TRUE(ofFile::doesFileExist("file2.vqk.save", true));
    EXPECT_EQ(data.list(), std::vector<std::string>{"file2.vqk.save"});
    // The mode a plain new file gets, not a private one.
    struct stat st;
    ASSERT_EQ(stat((data.root() + "file2.vqk.save").c_str(), &st), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    ofFile in;
    ASSERT_TRUE(in.open(ofToDataPath("file2.vqk.save"), ofFile::ReadOnly, false));
    ofBuffer buffer = in.readToBuffer();
    EXPECT_EQ(buffer.getNextLine(), "LEVELNAME:tech01.vqk");
    EXPECT_EQ(buffer.getNextLine(), "LEVELPARAMS:25,-1,");
    EXPECT_TRUE(buffer.isLastLine());
}

TEST(Files, RewriteReplacesWholeFileAndOldContentSurvivesUntilClose) {
    TempDataDir data;
    data.write("file1.vqk.save", "old content that is longer\n");
    ofFile out;
    ASSERT_TRUE(out.open("file1.vqk.save", ofFile::WriteOnly, true));
    out << "new";
    // Until the write is finished, the old save is still there whole.
    EXPECT_EQ(data.read("file1.vqk.save"), "old content that is longer\n");
    EXPECT_TRUE(out.close());
    EXPECT_EQ(data.read("file1.vqk.save"), "new");
}

TEST(Files, CloseSaysWhenAWriteDidNotReachTheDisk) {
    TempDataDir data;
    data.write("slot.save", "old");

    // A write that failed on the way: the old content stays, close says so.
    ofFile broken;
    ASSERT_TRUE(broken.open("slot.save", ofFile::WriteOnly, true));
    broken << "new";
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(broken.close());
    EXPECT_EQ(data.read("slot.save"), "old");
    EXPECT_EQ(data.list(), std::vector<std::string>{"slot.save"});

    // The rename fails: the target is a folder with something in it.
    data.write("taken/inside.txt", "x");
    ofFile blocked;
    ASSERT_TRUE(blocked.open("taken", ofFile::WriteOnly, true));
    blocked << "new";
    EXPECT_FALSE(blocked.close());
    EXPECT_EQ(data.read("taken/inside.txt"), "x");
    EXPECT_EQ(data.list(), (std::vector<std::string>{"slot.save", "taken"}));

    // A write that could not even start is not reported as saved.
    ofFile nowhere;
    EXPECT_FALSE(nowhere.open("no/such/folder/file.txt", ofFile::WriteOnly, true));
    EXPECT_FALSE(nowhere.close());
}

TEST(Files, TwoWritersAtOnceLeaveOneWholeFile) {
    // Two games saving one slot at once: the bytes of both are on the way
    // before either closes, in either closing order.
    for (bool firstClosesFirst : {true, false}) {
        SCOPED_TRACE(firstClosesFirst ? "first closes first" : "second closes first");
        TempDataDir data;
        data.write("file1.vqk.save", "old");
        ofFile first("file1.vqk.save", ofFile::WriteOnly, true);
        ofFile second("file1.vqk.save", ofFile::WriteOnly, true);
        ASSERT_TRUE(first.is_open());
        ASSERT_TRUE(second.is_open());
        first << "LEVELNAME:tech01.vqk" << std::endl;
        second << "LEVELNAME:core02.vqk" << std::endl;
        first << "LEVELPARAMS:100,100,0," << std::flush;
        second << "LEVELPARAMS:7," << std::flush;
        ofFile& early = firstClosesFirst ? first : second;
        ofFile& late = firstClosesFirst ? second : first;
        EXPECT_TRUE(early.close());
        EXPECT_TRUE(late.close());
        EXPECT_EQ(data.read("file1.vqk.save"), firstClosesFirst ? "LEVELNAME:core02.vqk\nLEVELPARAMS:7,"
                                                                : "LEVELNAME:tech01.vqk\nLEVELPARAMS:100,100,0,");
        EXPECT_EQ(data.list(), std::vector<std::string>{"file1.vqk.save"});
    }
}

TEST(Files, WritersOnTwoThreadsNeverTearTheFile) {
    TempDataDir data;
    const std::string texts[2] = {std::string(3000, 'a') + "\nend a\n", std::string(50, 'b') + "\nend b\n"};
    data.write("slot.save", texts[0]);
    std::atomic<bool> stop{false};
    std::atomic<int> failedCloses{0}, tornReads{0};
    auto writer = [&](int which) {
        for (int round = 0; round < 150; ++round) {
            ofFile out("slot.save", ofFile::WriteOnly, true);
            // In pieces, so the two writers' bytes are on their way together.
            for (size_t at = 0; at < texts[which].size(); at += 512) out << texts[which].substr(at, 512) << std::flush;
            if (!out.close()) ++failedCloses;
        }
    };
    std::thread reader([&] {
        while (!stop) {
            const std::string seen = data.read("slot.save");
            if (seen != texts[0] && seen != texts[1]) ++tornReads;
        }
    });
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    stop = true;
    reader.join();
    EXPECT_EQ(failedCloses, 0);
    EXPECT_EQ(tornReads, 0);
    const std::string last = data.read("slot.save");
    EXPECT_TRUE(last == texts[0] || last == texts[1]);
    EXPECT_EQ(data.list(), std::vector<std::string>{"slot.save"});
}

TEST(Files, AWriteRemovesWhatKilledWritesLeftAndNothingElse) {
    TempDataDir data;
    data.write("slot.save", "old");
    // Left by writes that were killed, with bytes or before any.
    data.write("slot.save.tmp.Ab3dE9", "half a sa");
    data.write("slot.save.tmp.zzzzzz", "");
    // Not left over: one a live writer holds, a folder, and names that only look alike.
    data.write("slot.save.tmp.held00", "being written");
    const int held = open((data.root() + "slot.save.tmp.held00").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    data.write("slot.save.tmp.dir000/inside", "x");
    data.write("slot.save.tmp.long000", "x");
    data.write("slot.save.tmp", "x");
    data.write("other.save.tmp.Ab3dE9", "x");

    ofFile out("slot.save", ofFile::WriteOnly, true);
    out << "new";
    EXPECT_TRUE(out.close());
    close(held);
    EXPECT_EQ(data.read("slot.save"), "new");
    EXPECT_EQ(data.list(), (std::vector<std::string>{"other.save.tmp.Ab3dE9", "slot.save", "slot.save.tmp",
                                                     "slot.save.tmp.dir000", "slot.save.tmp.held00",
                                                     "slot.save.tmp.long000"}));
}

TEST(Files, CloseWithNoWriteToFinishIsFine) {
    TempDataDir data;
    data.write("kept.txt", "keep");
    ofFile in;
    ASSERT_TRUE(in.open("kept.txt", ofFile::ReadOnly));
    EXPECT_TRUE(in.close());
    ofFile missing;
    EXPECT_FALSE(missing.open("none.txt", ofFile::ReadOnly));
    EXPECT_TRUE(missing.close());
    ofFile never;
    EXPECT_TRUE(never.close());

    // A finished write has nothing left: closing again is fine and changes nothing.
    ofFile out;
    ASSERT_TRUE(out.open("kept.txt", ofFile::WriteOnly, true));
    out << "new";
    EXPECT_TRUE(out.close());
    EXPECT_TRUE(out.close());
    EXPECT_EQ(data.read("kept.txt"), "new");
}

TEST(Files, WriteIntoMissingFolderFailsAndLeavesNothing) {
    TempDataDir data;
    ofFile out;
    EXPECT_FALSE(out.open("no/such/folder/file.txt", ofFile::WriteOnly, true));
    out << "x";
    out.close();
    EXPECT_FALSE(data.exists("no/such/folder/file.txt"));
}

TEST(Files, DestructorFinishesTheWrite) {
    TempDataDir data;
    {
        ofFile out("options.vqk", ofFile::WriteOnly, true);
        out << "MUSIC:1" << std::endl;
    }
    EXPECT_EQ(data.read("options.vqk"), "MUSIC:1\n");
}

TEST(Files, CreateMakesAnEmptyFileAndKeepsAnExistingOne) {
    TempDataDir data;
    data.write("kept.txt", "keep");
    ofFile kept;
    kept.open("kept.txt", ofFile::ReadOnly);
    EXPECT_TRUE(kept.create());
    EXPECT_EQ(data.read("kept.txt"), "keep");

    ofFile fresh;
    fresh.open("fresh.txt", ofFile::ReadOnly);
    EXPECT_TRUE(fresh.create());
    EXPECT_TRUE(data.exists("fresh.txt"));
    EXPECT_EQ(data.read("fresh.txt"), "");
}

TEST(DataPath, RelativeNamesResolveUnderTheDataFolder) {
    TempDataDir data;
    EXPECT_EQ(ofToDataPath("Maps/a.vqk"), data.root() + "Maps/a.vqk");
    EXPECT_EQ(ofToDataPath(ofToDataPath("Maps/a.vqk")), data.root() + "Maps/a.vqk");

    // A data folder given relative to the working folder: the readers open
    // the resolved name, which must not be resolved a second time.
    data.write("Maps/a.vqk", "environment:x\n");
    namespace fs = std::filesystem;
    struct WorkingFolder {
        fs::path before = fs::current_path();
        explicit WorkingFolder(const fs::path& to) { fs::current_path(to); }
        ~WorkingFolder() { fs::current_path(before); }
    } beside(fs::path(data.root()).parent_path().parent_path());
    ofSetDataPathRoot(fs::path(data.root()).parent_path().filename().string());
    const std::string resolved = ofToDataPath("Maps/a.vqk", false);
    EXPECT_EQ(ofToDataPath(resolved, false), resolved);
    ofFile file;
    EXPECT_TRUE(file.open(resolved, ofFile::ReadOnly, false));
    EXPECT_EQ(file.readToBuffer().getText(), "environment:x\n");
    EXPECT_TRUE(ofFile::doesFileExist("Maps/a.vqk", true));
}

TEST(SplitString, FieldsAsTheReadersExpect) {
    struct Case {
        std::string text, sep;
        bool ignoreEmpty, trim;
        Lines fields;
    };
    const std::vector<Case> cases = {
        {"", ":", false, false, {""}},
        {"a:b", ":", false, false, {"a", "b"}},
        {"a::b:", ":", false, false, {"a", "", "b", ""}},
        {":", ":", false, false, {"", ""}},
        {" a : b ", ":", false, false, {" a ", " b "}},
        {" a : b ", ":", false, true, {"a", "b"}},
        {"a::b:", ":", true, false, {"a", "b"}},
        {"1,2,,3", ",", false, false, {"1", "2", "", "3"}},
        {"x\xC2\xA3y\xC2\xA3", "\xC2\xA3", false, false, {"x", "y", ""}},
        {"x\xC2y", "\xC2\xA3", false, false, {"x\xC2y"}},
        {"abc", "", false, false, {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ofSplitString(c.text, c.sep, c.ignoreEmpty, c.trim), c.fields) << "'" << c.text << "'";
    }
}

TEST(Conversions, ToInt) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"12", 12},      {"  12.9", 12},  {"-7", -7},        {"+5", 5},       {"1e2", 1},
        {"200.9", 200},  {"", 0},         {"abc", 0},        {"12abc", 12},   {" \t3", 3},
        {"-", 0},        {"99999999999", 2147483647},        {"-99999999999", -2147483647 - 1},
        // Past what even a 64-bit sum holds: 2^64 + 1 would wrap round to 1.
        {"18446744073709551617", 2147483647}, {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ofToInt(text), value) << "'" << text << "'";
}

TEST(Conversions, ToFloat) {
    const std::vector<std::pair<std::string, float>> cases = {
        {"12.5", 12.5f}, {"  12.9", 12.9f}, {"-0.25", -0.25f}, {"1e2", 100.0f}, {"3.", 3.0f},
        {".5", 0.5f},    {"", 0.0f},        {"x1", 0.0f},      {"7px", 7.0f},   {"1e", 1.0f},
        {"inf", 0.0f},   {"nan", 0.0f},     {"0x10", 0.0f},
    };
    for (const auto& [text, value] : cases) EXPECT_FLOAT_EQ(ofToFloat(text), value) << "'" << text << "'";
}

// The text is rounded to a float once: no detour through double, whose second
// rounding can land on the other neighbour, and no overflow past the largest float.
TEST(Conversions, ToFloatRoundsOnceToSinglePrecision) {
    const float aboveOne = std::nextafter(1.0f, 2.0f);
    const std::vector<std::pair<std::string, float>> cases = {
        {"1.0000000596046447753906251", aboveOne},  // just above the midpoint of 1 and the next float
        {"1.0000000596046447753906249", 1.0f},      // just below it
        {"0.05", 0.05f},
        {"1e39", std::numeric_limits<float>::max()},
        {"-1e39", -std::numeric_limits<float>::max()},
        {"1" + std::string(400, '0'), std::numeric_limits<float>::max()},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ofToFloat(text), value) << "'" << text << "'";
}

TEST(Conversions, ToBool) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"true", true},   {"TRUE", true},  {"tRuE", true}, {"false", false}, {"FALSE", false},
        {"1", true},      {" 1", true},    {"2", false},   {"0", false},     {"yes", false},
        {"", false},      {"1.0", true},   {"10", false},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ofToBool(text), value) << "'" << text << "'";
}

TEST(Conversions, ToStringAndSearch) {
    EXPECT_EQ(ofToString(-12), "-12");
    EXPECT_EQ(ofToString(3), "3");
    EXPECT_EQ(ofToString(0.5f), "0.5");
    EXPECT_TRUE(ofIsStringInString("black,red,", "red,"));
    EXPECT_FALSE(ofIsStringInString("black,", "red,"));
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    ofUseManualClock(1000);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 1000);
    ofAdvanceClockMillis(16);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 1016);
    ofSleepMillis(10);  // a sleep advances the test clock instead of blocking
    EXPECT_EQ(ofGetElapsedTimeMillis(), 1026);
    // A negative or zero sleep is no sleep: the clock never runs backwards.
    ofSleepMillis(-500);
    ofSleepMillis(0);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 1026);
    ofSetClockMillis(5);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 5);
    ofUseRealClock();
    EXPECT_FALSE(ofIsManualClock());
}

TEST(Random, SeededSequenceRepeatsAndStaysInRange) {
    ofSeedRandom(42);
    std::vector<float> first;
    for (int i = 0; i < 200; ++i) first.push_back(ofRandom(0.5f, 1.0f));
    ofSeedRandom(42);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ofRandom(0.5f, 1.0f), first[static_cast<size_t>(i)]);
    for (float v : first) {
        EXPECT_GE(v, 0.5f);
        EXPECT_LT(v, 1.0f);
    }
    float m = ofRandom(3.0f);
    EXPECT_GE(m, 0.0f);
    EXPECT_LT(m, 3.0f);
    EXPECT_EQ(ofRandom(2.0f, 2.0f), 2.0f);
}

TEST(Browser, RefusesAnythingButWebAddresses) {
    testing::internal::CaptureStderr();
    ofLaunchBrowser("file:///etc/passwd");
    ofLaunchBrowser("; rm -rf /");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("file:///etc/passwd"), std::string::npos);
    EXPECT_NE(err.find("only http and https"), std::string::npos);
}
