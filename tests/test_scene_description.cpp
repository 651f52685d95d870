// Reading a scene description file into the scene base.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TestData.h"
#include "vQKEnvironment.h"

namespace {

using Values = std::map<std::string, std::string>;

// Every value the reader can set, by field name (numbered fields as name[i]).
Values descriptionValues(const vQKEnvironment& env) {
    // Flattens every field the reader can set into one ordered map, so a test compares a whole
    // scene with one EXPECT_EQ and a mismatch names the differing field.
    Values v;
    v["playerStartingPoint"] = env.playerStartingPoint;
    // The flag is stored as text so it can sit in the same string map as the other fields.
    v["scrolling"] = env.scrolling ? "true" : "false";
    v["environmentPath"] = env.environmentPath;
    v["collisionMapPath"] = env.collisionMapPath;
    v["upperLayerPath"] = env.upperLayerPath;
    v["backgroundMusicPath"] = env.backgroundMusicPath;
    v["humanReadableName"] = env.humanReadableName;
    // Every index gets a key, even when its value is empty, so the keys depend only on the list
    // sizes. A key such as enemyLines[15] exists only if that list has at least sixteen entries.
    auto list = [&v](const std::string& name, const auto& fields) {
        for (size_t i = 0; i < fields.size(); ++i) v[name + "[" + std::to_string(i) + "]"] = fields[i];
    };
    list("enemyLines", env.enemyLines);
    list("playerPoints", env.playerPoints);
    list("npcLines", env.npcLines);
    list("npcScripts", env.npcScripts);
    list("eventPoints", env.eventPoints);
    list("eventScripts", env.eventScripts);
    return v;
}

// The values of a freshly cleared scene with the given changes.
Values clearedWith(const Values& changes) {
    // A default-constructed scene supplies the cleared baseline that every expectation starts
    // from.
    vQKEnvironment fresh;
    Values v = descriptionValues(fresh);
    for (const auto& [name, value] : changes) {
        // Without this check, a misspelled field name would add a new key, and the later
        // comparison would fail without saying why.
        EXPECT_TRUE(v.count(name)) << "no field " << name;
        v[name] = value;
    }
    return v;
}

// Loads a description with the given bytes and returns what was read.
struct Description {
    TempDataDir data;
    vQKEnvironment env;

    // The file is written under Maps/, but the reader is given only its bare name. Calling load
    // again on the same Description overwrites that file and relies on the reader clearing earlier
    // values.
    Values load(const std::string& bytes) {
        data.write("Maps/test.vqk", bytes);
        env.loadEnvironment("test.vqk");
        return descriptionValues(env);
    }
};

// Each numbered key appears at its lowest and highest accepted index: playerpoint 0 and 5,
// eventpoint and npc 0 and 9, enemy 0 and 15. The next index up of each is listed among the keys
// that change nothing.
const char* const kFullDescription =
    "environment:Maps/hall.png\n"
    "mapupper:Maps/hall-upper.png\n"
    "collisionmap:Maps/hall-collision.png\n"
    "humanreadable:The Great Hall\n"
    "backgroundmusic:Sound/hall.mp3\n"
    "scrolling:TRUE\n"
    "playerstartingpoint:100,200,1\n"
    "playerpoint0:10,20,0\n"
    "playerpoint5:15,25,3\n"
    "eventpoint0:1,2,3,4\n"
    "eventpoint9:5,6,7,8\n"
    "eventpoint0script:door.vqs\n"
    "eventpoint9script:exit.vqs\n"
    "npc0:Sprites/a.png,1\n"
    "npc9:Sprites/b.png,2\n"
    "npc0script:talk.vqs\n"
    "npc9script:DOOR,1\n"
    "enemy0:Sprites/slime.png,3\n"
    "enemy15:Sprites/slime.png,4\n";

// The scrolling value appears as "true" rather than "TRUE" because the field is a bool rendered by
// descriptionValues. Every index not named here stays at its cleared value.
const Values kFullValues = {
    {"environmentPath", "Maps/hall.png"},
    {"upperLayerPath", "Maps/hall-upper.png"},
    {"collisionMapPath", "Maps/hall-collision.png"},
    {"humanReadableName", "The Great Hall"},
    {"backgroundMusicPath", "Sound/hall.mp3"},
    {"scrolling", "true"},
    {"playerStartingPoint", "100,200,1"},
    {"playerPoints[0]", "10,20,0"},
    {"playerPoints[5]", "15,25,3"},
    {"eventPoints[0]", "1,2,3,4"},
    {"eventPoints[9]", "5,6,7,8"},
    {"eventScripts[0]", "door.vqs"},
    {"eventScripts[9]", "exit.vqs"},
    {"npcLines[0]", "Sprites/a.png,1"},
    {"npcLines[9]", "Sprites/b.png,2"},
    {"npcScripts[0]", "talk.vqs"},
    {"npcScripts[9]", "DOOR,1"},
    {"enemyLines[0]", "Sprites/slime.png,3"},
    {"enemyLines[15]", "Sprites/slime.png,4"},
};

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not found again. Replacing "\n" with "\r\n" in "a\nb" gives "a\r\nb" and searches again
    // from 3, which ends the loop.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST(SceneDescription, EveryKeyFillsItsField) {
    Description d;
    EXPECT_EQ(d.load(kFullDescription), clearedWith(kFullValues));
    // The name is kept exactly as passed, without the Maps/ prefix, and a finished read leaves
    // setupStep at 1.
    EXPECT_EQ(d.env.descriptionName, "test.vqk");
    EXPECT_EQ(d.env.setupStep, 1);
}

TEST(SceneDescription, LineEndingsReadAlike) {
    // The case without a final ending keeps enemy15 as an unterminated last line. The mixed case
    // puts a lone CR after TRUE, so scrolling shows that the CR is not taken into the value.
    const std::string lf = kFullDescription;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"CR", replaceAll(lf, "\n", "\r")},
        {"CR LF", replaceAll(lf, "\n", "\r\n")},
        {"no final ending", lf.substr(0, lf.size() - 1)},
        {"mixed", replaceAll(replaceAll(lf, "TRUE\n", "TRUE\r"), "png\n", "png\r\n")},
    };
    for (const auto& [name, bytes] : cases) {
        Description d;
        EXPECT_EQ(d.load(bytes), clearedWith(kFullValues)) << name;
    }
}

// mapupper, collisionmap, humanreadable and backgroundmusic keep their earlier value when a later
// line says NONE. Every other key stores NONE literally.
TEST(SceneDescription, NoneIsIgnoredForFourKeysOnly) {
    struct Case {
        const char* key;
        const char* field;
        const char* afterNone;  // the field after "key:earlier" then "key:NONE"
    };
    const std::vector<Case> cases = {
        {"environment", "environmentPath", "NONE"},
        {"mapupper", "upperLayerPath", "earlier"},
        {"collisionmap", "collisionMapPath", "earlier"},
        {"humanreadable", "humanReadableName", "earlier"},
        {"backgroundmusic", "backgroundMusicPath", "earlier"},
        {"playerstartingpoint", "playerStartingPoint", "NONE"},
        {"playerpoint2", "playerPoints[2]", "NONE"},
        {"eventpoint4", "eventPoints[4]", "NONE"},
        {"eventpoint4script", "eventScripts[4]", "NONE"},
        {"npc3", "npcLines[3]", "NONE"},
        {"npc3script", "npcScripts[3]", "NONE"},
        {"enemy12", "enemyLines[12]", "NONE"},
    };
    for (const Case& c : cases) {
        Description d;
        const std::string key = c.key;
        // One Description is loaded twice per case, so the second expectation also shows that the
        // reader starts again from cleared values.
        EXPECT_EQ(d.load(key + ":earlier\n" + key + ":NONE\n"), clearedWith({{c.field, c.afterNone}}))
            << c.key;
        // Alone, "NONE" of an ignored key leaves the cleared, empty value.
        const std::string alone = std::string(c.afterNone) == "NONE" ? "NONE" : "";
        EXPECT_EQ(d.load(key + ":NONE\n"), clearedWith({{c.field, alone}})) << c.key;
    }
}

// The value is cut at the next colon and is not trimmed, so "TRUE:more" counts but " TRUE" and
// "TRUE " do not. The last line with a value wins.
TEST(SceneDescription, ScrollingOnlyForExactlyTrue) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"scrolling:TRUE", true},
        {"scrolling:TRUE:more", true},
        {"scrolling:true", false},
        {"scrolling:True", false},
        {"scrolling:NONE", false},
        {"scrolling:", false},
        {"scrolling: TRUE", false},
        {"scrolling:TRUE ", false},
        {"scrolling:TRUE\nscrolling:FALSE", false},
        {"scrolling:FALSE\nscrolling:TRUE", true},
        {"scrolling:TRUE\nscrolling", true},  // a key alone does not touch it
    };
    for (const auto& [bytes, expected] : cases) {
        Description d;
        d.load(bytes);
        EXPECT_EQ(d.env.scrolling, expected) << bytes;
    }
}

TEST(SceneDescription, KeysThatMatchNoNameChangeNothing) {
    // These cover indexes one past the range, leading zeros, signs, spaces, letter case, extra
    // suffixes, and an embedded NUL. Each is tried with and without a line end.
    const std::vector<std::string> lines = {
        "npc10:x",         "npc03:x",         "npc00:x",        "npc-1:x",       "npc+1:x",
        "npc 3:x",         "npc3 :x",         "npc:x",          "npcscript:x",   "npc3Script:x",
        "npc3script2:x",   "npc10script:x",   "npc03script:x",  "NPC3:x",        "eventpoint10:x",
        "eventpoint10script:x", "eventpoint01:x", "playerpoint6:x", "playerpoint05:x", "enemy16:x",
        "enemy015:x",      "enemy1 :x",       "Environment:x",  "environment :x", " environment:x",
        "environmentx:x",  "scrollingTRUE",   "SCROLLING:TRUE", "humanReadable:x", "playerStartingPoint:x",
        ":environment:x",  ":",               "::::",           "",              "npc",
        "npc3scr:x",       "enemy1e1:x",      "# comment",      std::string("env\0ironment:x", 14),
    };
    const Values untouched = clearedWith({});
    for (const std::string& line : lines) {
        Description d;
        EXPECT_EQ(d.load(line + "\n"), untouched) << line;
        EXPECT_EQ(d.load(line), untouched) << line << " (no line end)";
    }
}

TEST(SceneDescription, ValuesAreCutAtTheNextColonAndNotTrimmed) {
    Description d;
    // "npc1::second" gives an empty value because the cut comes at the second colon.
    EXPECT_EQ(d.load("backgroundmusic:Sound/theme:extra.mp3\n"
                     "environment: Maps/spaced.png \n"
                     "npc1::second\n"
                     "humanreadable:\t\n"),
              clearedWith({{"backgroundMusicPath", "Sound/theme"},
                           {"environmentPath", " Maps/spaced.png "},
                           {"npcLines[1]", ""},
                           {"humanReadableName", "\t"}}));
}

TEST(SceneDescription, TheLastMatchingLineCounts) {
    Description d;
    // An empty value still overwrites an earlier one. For environment, NONE is the stored value,
    // not a skip.
    EXPECT_EQ(d.load("collisionmap:first.png\n"
                     "npc2:one\n"
                     "environment:a.png\n"
                     "npc2:two\n"
                     "collisionmap:\n"
                     "environment:NONE\n"),
              clearedWith({{"collisionMapPath", ""}, {"npcLines[2]", "two"}, {"environmentPath", "NONE"}}));
}

TEST(SceneDescription, KeyWithoutValueFieldIsSkipped) {
    Description d;
    // A key with no colon has no value field and is skipped, so each earlier value stays,
    // including one ended by CR LF. A skipped final line still ends the read at step 1.
    EXPECT_EQ(d.load("environment:kept.png\nenvironment\nnpc4:kept\nnpc4\r\nscrolling"),
              clearedWith({{"environmentPath", "kept.png"}, {"npcLines[4]", "kept"}}));
    EXPECT_EQ(d.env.setupStep, 1);
}

TEST(SceneDescription, EmptyMissingAndNonsenseFilesReadAsNothing) {
    const Values untouched = clearedWith({});
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"only line ends", "\n\r\n\r\r\n"},
        {"binary", std::string("\0\xff\xfe:\x01\0:\n\0npc1", 13)},
        {"colons", "::\n:::\n:\n"},
        {"long nonsense", std::string(100000, 'x') + ":" + std::string(100000, ':')},
    };
    for (const auto& [name, bytes] : cases) {
        Description d;
        EXPECT_EQ(d.load(bytes), untouched) << name;
        EXPECT_EQ(d.env.setupStep, 1) << name;
    }
    Description d;
    // A missing file still records the requested name and ends at step 1, with every field
    // cleared.
    d.env.loadEnvironment("does-not-exist.vqk");
    EXPECT_EQ(descriptionValues(d.env), untouched);
    EXPECT_EQ(d.env.descriptionName, "does-not-exist.vqk");
    EXPECT_EQ(d.env.setupStep, 1);
}

TEST(SceneDescription, ReadingAgainStartsFromClearedValuesAndEndsTheRequest) {
    Description d;
    d.load(kFullDescription);
    // The scene state is set away from its cleared values to check which fields a new read resets.
    d.env.setupStep = 4;
    d.env.sceneWidth = 640;
    d.env.sceneHeight = 480;
    d.env.sceneAlpha = 1.0f;
    d.env.pendingAction = PendingAction::ReloadSlot;
    d.env.actionArgument = "2";
    // These two switches must survive the reload, unlike the scene state above, which returns to
    // zero, None or empty.
    d.env.musicOn = true;
    d.env.soundOn = true;

    EXPECT_EQ(d.load("npc1:only\n"), clearedWith({{"npcLines[1]", "only"}}));
    EXPECT_EQ(d.env.setupStep, 1);
    EXPECT_EQ(d.env.sceneWidth, 0);
    EXPECT_EQ(d.env.sceneHeight, 0);
    EXPECT_EQ(d.env.sceneAlpha, 0.0f);
    EXPECT_EQ(d.env.pendingAction, PendingAction::None);
    EXPECT_EQ(d.env.actionArgument, "");
    EXPECT_TRUE(d.env.musicOn);
    EXPECT_TRUE(d.env.soundOn);
}
