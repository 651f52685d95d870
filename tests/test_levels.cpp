// The levels as shipped in the data folder: for every level description,
// what it names exists, its collision image is a fifth of its background in
// the five colours, everything stands on ground its walk rules allow, doors,
// switches and potions point at the right slots and flags; the Workshop can be
// crossed from the start to the Yard door by walking, pushing and jumping,
// and not before; nobody who holds the hero in a conversation can be talked
// to from an event area; the crate hint is read from its plate; and frames of
// the Workshop drawn offscreen to look at, a page of text among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OffscreenSuite.h"
#include "TestPng.h"
#include "ofHeadless.h"
#include "test_levels_support.h"

namespace {

using namespace levels;

const int kHeroDurations[8] = {220, 220, 200, 220, 220, 230, 260, 400};

const std::set<std::string> kScriptKeywords = {
    "SHOW_TEXTBOX", "HIDE_TEXTBOX", "ABORT_IF_GLOBAL_NOT_ONE", "DO_NOT_MOVE", "MOVE_AGAIN",
    "TURN_EMITTING_SPRITE_TO_HERO", "TURN_EMITTING_SPRITE_BACK", "TEXTBOX_TEXT", "WAIT_FOR_BUTTON",
    "SAVE", "TELEPORT", "PLAY_SOUND", "CLEAR"};

bool isKnownKind(const std::string& k) { return k == "DOOR" || k == "DOOR_SWITCH" || k == "POTION" || k == "PUSHANDPULLABLE"; }

std::vector<std::string> fields(const std::string& s, const std::string& sep) { return ofSplitString(s, sep, false, false); }

bool marksSlot(const std::string& line) { return line.empty() || line == "NONE"; }

class Levels : public ::testing::TestWithParam<std::string> {
protected:
    BuiltData built;
    vQKMap map;
};

// ------------------------------------------------------------ named files

TEST_P(Levels, EveryFileItNamesExists) {
    const std::string name = GetParam();
    map.loadEnvironment(name);
    for (const std::string* path : {&map.environmentPath, &map.collisionMapPath, &map.backgroundMusicPath}) {
        EXPECT_FALSE(path->empty()) << name;
        EXPECT_TRUE(builtFileExists(*path)) << name << ": " << *path;
    }
    if (!map.upperLayerPath.empty()) {
        EXPECT_TRUE(builtFileExists(map.upperLayerPath)) << map.upperLayerPath;
    }

    std::vector<std::string> scripts;
    for (int i = 0; i < vQKEnvironment::npcCount; ++i) {
        if (marksSlot(map.npcLines[i])) continue;
        const std::vector<std::string> f = fields(map.npcLines[i], ",");
        ASSERT_GE(f.size(), 10u) << name << " npc" << i;
        EXPECT_TRUE(builtFileExists(f[5])) << name << " npc" << i << ": " << f[5];
        const std::string& script = map.npcScripts[i];
        if ((f[0] == "DOOR" || !isKnownKind(f[0])) && !marksSlot(script)) scripts.push_back(script);
        if (f[0] == "DOOR") {
            EXPECT_FALSE(marksSlot(script)) << name << ": door npc" << i << " has no script";
        }
    }
    for (int i = 0; i < vQKEnvironment::enemyCount; ++i) {
        if (marksSlot(map.enemyLines[i])) continue;
        const std::vector<std::string> f = fields(map.enemyLines[i], ",");
        ASSERT_GE(f.size(), 10u) << name << " enemy" << i;
        EXPECT_TRUE(builtFileExists(f[5])) << name << " enemy" << i << ": " << f[5];
    }
    for (int i = 0; i < vQKEnvironment::eventPointCount; ++i) {
        if (marksSlot(map.eventPoints[i])) continue;
        EXPECT_EQ(fields(map.eventPoints[i], ",").size(), 4u) << name << " eventpoint" << i;
        ASSERT_FALSE(marksSlot(map.eventScripts[i])) << name << ": eventpoint" << i << " has no script";
        scripts.push_back(map.eventScripts[i]);
    }

    // Each script: only known commands, text that fits the box, and saves
    // that name a level and an entry point that exist.
    for (const std::string& script : scripts) {
        SCOPED_TRACE(name + ": " + script);
        ASSERT_TRUE(builtFileExists("Scripts/" + script));
        for (const std::string& line : fileLines("Scripts/" + script)) {
            if (line.empty()) continue;
            const std::vector<std::string> f = fields(line, ":");
            EXPECT_TRUE(kScriptKeywords.count(f[0])) << "unknown command: " << line;
            if (f[0] == "TEXTBOX_TEXT") {
                ASSERT_EQ(f.size(), 2u) << "text cut short by a colon: " << line;
                const std::vector<std::string> pieces = fields(f[1], "\xc2\xa3");
                EXPECT_LE(pieces.size(), 5u) << line;
                for (const std::string& p : pieces) {
                    EXPECT_LE(p.size(), 92u) << "too long for the text box: " << p;
                    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](char c) { return c >= 32 && c < 127; }))
                        << "not plain text: " << p;
                }
            }
            if (f[0] == "SAVE") {
                ASSERT_EQ(f.size(), 2u) << line;
                const std::vector<std::string> target = fields(f[1], ",");
                ASSERT_EQ(target.size(), 2u) << line;
                ASSERT_TRUE(builtFileExists("Maps/" + target[0])) << line;
                vQKMap next;
                next.loadEnvironment(target[0]);
                const int point = ofToInt(target[1]);
                ASSERT_TRUE(point >= 0 && point < vQKEnvironment::playerPointCount) << line;
                EXPECT_EQ(fields(next.playerPoints[point], ",").size(), 3u) << line << ": no such entry point";
            }
        }
    }
}

// ------------------------------------------------------- collision image

struct Picture {
    ofImage image;
    int w = 0, h = 0;
    explicit Picture(const std::string& path) {
        image.loadImage(path);
        w = int(image.getWidth());
        h = int(image.getHeight());
    }
    const unsigned char* px(int x, int y) { return &image.getPixels()[(size_t(y) * w + x) * 4]; }
};

TEST_P(Levels, CollisionImageIsAFifthOfTheBackgroundInTheFiveColours) {
    map.loadEnvironment(GetParam());
    Picture bg(map.environmentPath), col(map.collisionMapPath);
    ASSERT_GT(bg.w, 0);
    ASSERT_GT(col.w, 0);
    EXPECT_EQ(bg.w % 5, 0);
    EXPECT_EQ(bg.h % 5, 0);
    EXPECT_EQ(col.w * 5, bg.w);
    EXPECT_EQ(col.h * 5, bg.h);
    // Two screens each way at least, so the level scrolls.
    EXPECT_GE(bg.w, 2048);
    EXPECT_GE(bg.h, 1536);
    if (!map.upperLayerPath.empty()) {
        Picture up(map.upperLayerPath);
        EXPECT_EQ(up.w, bg.w);
        EXPECT_EQ(up.h, bg.h);
    }
    std::map<unsigned, int> counts;
    for (int y = 0; y < col.h; ++y)
        for (int x = 0; x < col.w; ++x) {
            const unsigned char* p = col.px(x, y);
            ++counts[(unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]];
        }
    const std::set<unsigned> allowed = {0x000000, 0x00ffff, 0x0000ff, 0xff0000, 0x00ff00, 0xffffff};
    for (const auto& [colour, n] : counts)
        EXPECT_TRUE(allowed.count(colour)) << std::hex << "colour " << colour << std::dec << " in " << n << " cells";
    EXPECT_GT(counts[0xffffff], col.w * col.h / 10) << "hardly any walkable ground";
    EXPECT_GT(counts[0x0000ff], 0) << "no walls";
}

// ------------------------------------------------------ standing ground

// The colours under a foot box; for frames too small for the level's own
// test (under 25 pixels), the one cell under the box's centre.
std::string groundUnder(vQKMap& map, const vQKSprite& s) {
    if (s.width >= 25) return map.positionCheck(s.xPos, s.yPos, s.width, s.height);
    Picture col(map.collisionMapPath);
    const int cx = int(feetX(s)) / 5, cy = int(feetY(s)) / 5;
    if (cx < 0 || cy < 0 || cx >= col.w || cy >= col.h) return "red,";
    const unsigned char* p = col.px(cx, cy);
    const unsigned c = (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
    return c == 0 ? "black," : c == 0x00ffff ? "cyan," : c == 0x0000ff ? "blue," : c == 0xff0000 ? "red," : "";
}

bool standable(const std::string& tokens) {
    for (const char* t : {"black,", "cyan,", "blue,", "red,"})
        if (tokens.find(t) != std::string::npos) return false;
    return true;
}

TEST_P(Levels, EveryoneStandsOnGroundTheirWalkRulesAllow) {
    const std::string name = GetParam();
    map.loadEnvironment(name);
    std::vector<int> points;
    for (int p = 0; p < vQKEnvironment::playerPointCount; ++p)
        if (!map.playerPoints[p].empty()) points.push_back(p);
    ASSERT_FALSE(points.empty()) << name << " has no entry point";
    ASSERT_EQ(map.playerPoints[0].empty(), false) << name << ": a level is entered at point 0";
    for (int p : points) {
        SCOPED_TRACE(name + " playerpoint" + std::to_string(p));
        vQKMap m;
        loadLevel(m, name, p);
        const std::vector<std::string> f = fields(m.playerPoints[p], ",");
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(m.hero.xPos, ofToInt(f[0]));
        EXPECT_EQ(m.hero.yPos, ofToInt(f[1]));
        EXPECT_TRUE(standable(m.positionCheck(m.hero.xPos, m.hero.yPos, 256, 256)))
            << m.positionCheck(m.hero.xPos, m.hero.yPos, 256, 256);
        // Nobody stands on the hero's feet where it arrives.
        for (const vQKNPC& npc : m.npcs) {
            EXPECT_FALSE(npc.active && m.hero.collidesWith(npc)) << npc.kind;
        }
        for (const vQKEnemy& e : m.enemies) {
            EXPECT_FALSE(e.active && m.hero.collidesWith(e));
        }
    }
    loadLevel(map, name);
    const std::vector<std::string> start = fields(map.playerStartingPoint, ",");
    ASSERT_EQ(start.size(), 2u);
    EXPECT_TRUE(standable(map.positionCheck(ofToFloat(start[0]), ofToFloat(start[1]), 256, 256)));
    for (int i = 0; i < vQKEnvironment::npcCount; ++i) {
        const vQKNPC& npc = map.npcs[i];
        if (!npc.active) continue;
        EXPECT_TRUE(standable(groundUnder(map, npc))) << name << " npc" << i << " " << npc.kind << ": "
                                                     << groundUnder(map, npc);
        for (int j = i + 1; j < vQKEnvironment::npcCount; ++j)
            EXPECT_FALSE(map.npcs[j].active && npc.collidesWith(map.npcs[j])) << "npc" << i << " on npc" << j;
    }
    for (int i = 0; i < vQKEnvironment::enemyCount; ++i) {
        const vQKEnemy& e = map.enemies[i];
        if (!e.active) continue;
        EXPECT_TRUE(map.positionAllowed(e.xPos, e.yPos, HeroState::Walk, e.width, e.height)) << name << " enemy" << i;
        EXPECT_TRUE(standable(groundUnder(map, e))) << name << " enemy" << i << ": " << groundUnder(map, e);
    }
    // Event areas lie inside the scene.
    for (int i = 0; i < vQKEnvironment::eventPointCount; ++i) {
        const vQKEvent& ev = map.events[i];
        if (!ev.active) continue;
        EXPECT_TRUE(ev.xPos >= 0 && ev.yPos >= 0 && ev.xPos + ev.width <= map.sceneWidth &&
                    ev.yPos + ev.height <= map.sceneHeight)
            << name << " eventpoint" << i;
    }
}

// ----------------------------------------------- doors, switches, potions

TEST(LevelFlags, DoorsSwitchesAndPotionsPointAtTheirSlotsAndOwnFlags) {
    BuiltData built;
    std::map<int, std::string> flagOwner;  // across levels: the slot keeps them all
    const std::vector<std::string> names = descriptions();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        vQKMap map;
        loadLevel(map, name);
        std::set<int> doorsOpened;
        for (int i = 0; i < vQKEnvironment::npcCount; ++i) {
            const vQKNPC& npc = map.npcs[i];
            if (!npc.active) continue;
            const std::string who = name + " npc" + std::to_string(i);
            const std::vector<std::string> v = fields(map.npcScripts[i], ",");
            auto own = [&](int flag) {
                EXPECT_TRUE(flag >= 0 && flag < vQKMap::globalCount) << who << ": flag " << flag;
                EXPECT_FALSE(flagOwner.count(flag)) << who << " shares flag " << flag << " with " << flagOwner[flag];
                flagOwner[flag] = who;
            };
            if (npc.kind == "DOOR_SWITCH") {
                ASSERT_EQ(v.size(), 2u) << who << ": " << map.npcScripts[i];
                own(ofToInt(v[0]));
                const int door = ofToInt(v[1]);
                ASSERT_TRUE(door >= 0 && door < vQKEnvironment::npcCount) << who;
                EXPECT_EQ(map.npcs[door].kind, "DOOR") << who << " opens npc" << door;
                doorsOpened.insert(door);
            } else if (npc.kind == "POTION") {
                ASSERT_EQ(v.size(), 1u) << who << ": " << map.npcScripts[i];
                own(ofToInt(v[0]));
            }
        }
        // A door a switch opens leaves the level when touched: it saves, then
        // travels. Doors no switch opens stay shut, as scenery.
        for (int d : doorsOpened) {
            const std::vector<std::string> lines = fileLines("Scripts/" + map.npcScripts[d]);
            const auto save =
                std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("SAVE:", 0) == 0; });
            const auto go = std::find(lines.begin(), lines.end(), "TELEPORT");
            EXPECT_TRUE(save != lines.end() && go != lines.end() && save < go) << name << " door npc" << d;
        }
    }
}

// A switch's flag in the parameter line comes back as a worked switch and an
// open door; the potion's flag as a potion taken.
TEST(LevelFlags, TheWorkshopDoorStaysOpenAfterAReload) {
    BuiltData built;
    vQKMap map;
    loadLevel(map, "tech01.vqk");
    int sw = -1, potion = -1;
    for (int i = 0; i < vQKEnvironment::npcCount; ++i) {
        if (map.npcs[i].kind == "DOOR_SWITCH") sw = i;
        if (map.npcs[i].kind == "POTION") potion = i;
    }
    ASSERT_GE(sw, 0);
    ASSERT_GE(potion, 0);
    const std::vector<std::string> v = fields(map.npcScripts[sw], ",");
    const int flag = ofToInt(v[0]), door = ofToInt(v[1]), potionFlag = ofToInt(map.npcScripts[potion]);
    EXPECT_GE(map.npcs[door].alpha, 0.1f);
    std::vector<std::string> params = fields(
        "40,40,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0,0,0,0,2,0,0,0,0,1", ",");
    params[3 + flag] = "1";
    params[3 + potionFlag] = "1";
    std::string line;
    for (const std::string& f : params) line += f + ",";
    map.applyParameters(line);
    EXPECT_LT(map.npcs[door].alpha, 0.1f);
    EXPECT_EQ(map.npcs[sw].animation, 1);
    EXPECT_FALSE(map.npcs[potion].active);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, Levels, ::testing::ValuesIn(descriptions()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             std::string n = i.param.substr(0, i.param.find('.'));
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// ------------------------------------------------------------ reachability

// How far the hero's jumps carry, measured by running the hero itself on the
// test clock: a walking jump and a running jump down-right, and the height of
// the arc.
struct JumpReach {
    float walk = 0, run = 0, arc = 0;
};

JumpReach measureJumps() {
    JumpReach out;
    for (bool running : {false, true}) {
        ofUseManualClock(100000);
        vQKPlayableChar hero;
        hero.clear();
        hero.setup(2000, 2000, "Sprites/Yelbor/yelbor", kHeroDurations);
        hero.keyPressed(kRight);
        ofAdvanceClockMillis(40);
        hero.keyPressed(kRight);
        if (running) {
            hero.keyReleased(kRight);
            ofAdvanceClockMillis(40);
            hero.keyPressed(kRight);
        }
        ofAdvanceClockMillis(40);
        hero.keyPressed(kRight);
        EXPECT_EQ(hero.state, running ? HeroState::Run : HeroState::Walk);
        hero.keyPressed(kJump);
        EXPECT_EQ(hero.state, HeroState::Jump);
        const float x0 = hero.xPos, y0 = hero.yPos;
        // The arc is what the feet rise above the straight diagonal line.
        float lift = 0;
        for (int frame = 0; frame < 200 && hero.state == HeroState::Jump; ++frame) {
            ofAdvanceClockMillis(16);
            hero.update();
            lift = std::max(lift, (hero.xPos - x0) - (hero.yPos - y0));
        }
        EXPECT_EQ(hero.state, HeroState::Walk);
        (running ? out.run : out.walk) = hero.xPos - x0;
        out.arc = std::max(out.arc, lift);
    }
    return out;
}

// The collision image as the hero's search sees it, in cells, with sums so
// that any block of cells is one look-up.
class Ground {
public:
    explicit Ground(const std::string& path) : pic(path), w(pic.w), h(pic.h) {
        walkStop.assign(size_t(w + 1) * (h + 1), 0);
        jumpStop = black = walkStop;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = pic.px(x, y);
                const unsigned c = (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
                const bool hard = c == 0x0000ff || c == 0xff0000;
                add(walkStop, x, y, hard || c == 0x00ffff);
                add(jumpStop, x, y, hard);
                add(black, x, y, c == 0);
            }
    }
    // Counts over the n x n block from cell (c, r); outside the image counts.
    int walkStops(int c, int r, int n) const { return count(walkStop, c, r, n); }
    int jumpStops(int c, int r, int n) const { return count(jumpStop, c, r, n); }
    int pits(int c, int r, int n) const { return count(black, c, r, n); }
    Picture pic;
    int w, h;

private:
    std::vector<int> walkStop, jumpStop, black;
    void add(std::vector<int>& s, int x, int y, bool v) const {
        s[size_t(y + 1) * (w + 1) + x + 1] =
            v + s[size_t(y) * (w + 1) + x + 1] + s[size_t(y + 1) * (w + 1) + x] - s[size_t(y) * (w + 1) + x];
    }
    int count(const std::vector<int>& s, int c, int r, int n) const {
        if (c < 0 || r < 0 || c + n > w || r + n > h) return 1 << 20;
        auto S = [&](int x, int y) { return s[size_t(y) * (w + 1) + x]; };
        return S(c + n, r + n) - S(c, r + n) - S(c + n, r) + S(c, r);
    }
};

struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
Box footBox(float x, float y, int w, int h) {
    return {x + 0.415f * w, y + 0.69f * h, x + 0.415f * w + 0.2f * w, y + 0.69f * h + 0.2f * w};
}
Box nearBox(float x, float y, int w, int h) {
    return {x + 0.4f * w, y + 0.6f * h, x + 0.4f * w + 0.25f * w, y + 0.6f * h + 0.25f * w};
}

// A breadth-first search over where a mover's foot box can stand: a state is
// the cell of the box's top-left corner. Walkers step a cell in any of the
// eight ways (a zig-zag of diagonals makes the straight ones); the hero also
// jumps the measured lengths along the four diagonals, over cyan but not
// through walls, landing where it may walk, with the arc lifting its feet.
class Reach {
public:
    Reach(const Ground& g, int frame, std::vector<Box> blockers, const JumpReach* jumps)
        : g_(g), frame_(frame), n_(int(0.2f * frame) / 5), blockers_(std::move(blockers)), jumps_(jumps) {
        seen_.assign(size_t(g.w) * g.h, 0);
    }

    // The sprite top-left for a state, and back.
    float spriteX(int c) const { return c * 5.0f + 2.0f - std::trunc(0.415f * frame_); }
    float spriteY(int r) const { return r * 5.0f + 2.0f - std::trunc(0.69f * frame_); }
    int cellOf(float x) const { return int(std::trunc(x + std::trunc(0.415f * frame_))) / 5; }
    int rowOf(float y) const { return int(std::trunc(y + std::trunc(0.69f * frame_))) / 5; }

    bool walkable(int c, int r) const {
        if (g_.walkStops(c, r, n_) || g_.pits(c, r, n_)) return false;
        return !touches(c, r);
    }
    bool jumpable(int c, int r) const { return g_.jumpStops(c, r, n_) == 0 && !touches(c, r); }
    bool touches(int c, int r) const {
        const Box b = footBox(spriteX(c), spriteY(r), frame_, frame_);
        for (const Box& o : blockers_)
            if (b.overlaps(o)) return true;
        return false;
    }

    void from(float x, float y) {
        const int c = cellOf(x), r = rowOf(y);
        ASSERT_TRUE(walkable(c, r)) << "the search starts where the mover cannot stand";
        std::deque<std::pair<int, int>> q{{c, r}};
        seen_[idx(c, r)] = 1;
        while (!q.empty()) {
            const auto [cc, rr] = q.front();
            q.pop_front();
            for (const auto& [nc, nr] : moves(cc, rr)) {
                if (seen_[idx(nc, nr)]) continue;
                seen_[idx(nc, nr)] = 1;
                q.emplace_back(nc, nr);
            }
        }
    }

    std::vector<std::pair<int, int>> moves(int c, int r) const {
        std::vector<std::pair<int, int>> out;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr)
                if ((dc || dr) && inside(c + dc, r + dr) && walkable(c + dc, r + dr)) out.emplace_back(c + dc, r + dr);
        for (int k : jumpLengths())
            for (int dc : {-1, 1})
                for (int dr : {-1, 1})
                    if (jumpLands(c, r, dc, dr, k)) out.emplace_back(c + dc * k, r + dr * k);
        return out;
    }
    std::vector<int> jumpLengths() const {
        if (!jumps_) return {};
        return {int(jumps_->walk / 5), int(jumps_->run / 5)};
    }
    // A jump of k cells along (dc, dr) from a standing place: clear of walls
    // all the way, the arc lifting the feet, and landing where it may walk.
    bool jumpLands(int c, int r, int dc, int dr, int k) const {
        for (int i = 1; i < k; ++i) {
            const float t = float(i) / k;
            const int lift = int(jumps_->arc * (1 - std::fabs(2 * t - 1)) / 5);
            if (!inside(c + dc * i, r + dr * i - lift) || !jumpable(c + dc * i, r + dr * i - lift)) return false;
        }
        return inside(c + dc * k, r + dr * k) && walkable(c + dc * k, r + dr * k);
    }

    // Searching backwards: every place from which the mover gets to walk
    // into the sprite's foot box.
    void towards(const vQKSprite& s) {
        const Box target = footBox(s.xPos, s.yPos, s.width, s.height);
        std::deque<std::pair<int, int>> q;
        const int c0 = cellOf(s.xPos + 0.515f * s.width - 0.515f * frame_), r0 = rowOf(s.yPos + 0.79f * s.width - 0.79f * frame_);
        for (int r = r0 - 30; r <= r0 + 30; ++r)
            for (int c = c0 - 30; c <= c0 + 30; ++c) {
                if (!inside(c, r) || !walkable(c, r)) continue;
                bool adjacent = false;
                for (int dc = -1; dc <= 1; ++dc)
                    for (int dr = -1; dr <= 1; ++dr)
                        adjacent = adjacent || footBox(spriteX(c + dc), spriteY(r + dr), frame_, frame_).overlaps(target);
                if (adjacent) {
                    seen_[idx(c, r)] = 1;
                    q.emplace_back(c, r);
                }
            }
        while (!q.empty()) {
            const auto [c, r] = q.front();
            q.pop_front();
            auto arrive = [&](int pc, int pr) {
                if (!inside(pc, pr) || seen_[idx(pc, pr)] || !walkable(pc, pr)) return;
                seen_[idx(pc, pr)] = 1;
                q.emplace_back(pc, pr);
            };
            for (int dc = -1; dc <= 1; ++dc)
                for (int dr = -1; dr <= 1; ++dr)
                    if (dc || dr) arrive(c - dc, r - dr);
            for (int k : jumpLengths())
                for (int dc : {-1, 1})
                    for (int dr : {-1, 1}) {
                        const int pc = c - dc * k, pr = r - dr * k;
                        if (inside(pc, pr) && !seen_[idx(pc, pr)] && jumpLands(pc, pr, dc, dr, k)) arrive(pc, pr);
                    }
        }
    }

    bool reached(int c, int r) const { return inside(c, r) && seen_[idx(c, r)]; }
    size_t count() const { return size_t(std::count(seen_.begin(), seen_.end(), 1)); }

    // Whether the mover gets near a sprite (its near box meets the sprite's).
    bool getsNear(const vQKSprite& s) const {
        const Box target = nearBox(s.xPos, s.yPos, s.width, s.height);
        return any([&](int c, int r) { return nearBox(spriteX(c), spriteY(r), frame_, frame_).overlaps(target); });
    }
    // Whether it walks into a sprite's foot box from somewhere it stands.
    bool touches(const vQKSprite& s) const {
        const Box target = footBox(s.xPos, s.yPos, s.width, s.height);
        return any([&](int c, int r) {
            for (int dc = -1; dc <= 1; ++dc)
                for (int dr = -1; dr <= 1; ++dr)
                    if (footBox(spriteX(c + dc), spriteY(r + dr), frame_, frame_).overlaps(target)) return true;
            return false;
        });
    }
    bool any(const std::function<bool(int, int)>& f) const {
        for (int r = 0; r < g_.h; ++r)
            for (int c = 0; c < g_.w; ++c)
                if (seen_[idx(c, r)] && f(c, r)) return true;
        return false;
    }
    template <typename F>
    void each(F f) const {
        for (int r = 0; r < g_.h; ++r)
            for (int c = 0; c < g_.w; ++c)
                if (seen_[idx(c, r)]) f(c, r);
    }
    bool inside(int c, int r) const { return c >= 0 && r >= 0 && c < g_.w && r < g_.h; }

private:
    size_t idx(int c, int r) const { return size_t(r) * g_.w + c; }
    const Ground& g_;
    int frame_, n_;
    std::vector<Box> blockers_;
    const JumpReach* jumps_;
    std::vector<unsigned char> seen_;
};

class WorkshopReach : public ::testing::Test {
protected:
    void SetUp() override {
        loadLevel(map, "tech01.vqk");
        for (int i = 0; i < vQKEnvironment::npcCount; ++i) {
            const vQKNPC& n = map.npcs[i];
            if (n.kind == "PUSHANDPULLABLE") crate = i;
            else if (n.kind == "DOOR_SWITCH") lever = i;
            else if (n.kind == "POTION") potion = i;
            else if (n.kind == "DOOR") door = i;
            else if (n.active) tamsin = i;
        }
        ASSERT_TRUE(crate >= 0 && lever >= 0 && potion >= 0 && door >= 0 && tamsin >= 0);
        jumps = measureJumps();
    }
    std::vector<Box> blockers() const {
        std::vector<Box> b;
        for (const vQKNPC& n : map.npcs)
            if (n.active) b.push_back(footBox(n.xPos, n.yPos, n.width, n.height));
        return b;
    }
    BuiltData built;
    vQKMap map;
    int crate = -1, lever = -1, potion = -1, door = -1, tamsin = -1;
    JumpReach jumps;
};

TEST_F(WorkshopReach, JumpsMeasuredFromTheHeroCarryTheirSpeedForFourJumpFrames) {
    // 800 ms of jump at 20 or 30 pixels per 114 ms.
    EXPECT_NEAR(jumps.walk, 20.0f * 800 / 114, 6.0f);
    EXPECT_NEAR(jumps.run, 30.0f * 800 / 114, 8.0f);
    EXPECT_GT(jumps.arc, 10.0f);
}

TEST_F(WorkshopReach, TheCrateKeepsTheHeroInTheStartRoomUntilItIsPushed) {
    Ground ground(map.collisionMapPath);
    Reach hero(ground, 256, blockers(), &jumps);
    hero.from(map.hero.xPos, map.hero.yPos);
    EXPECT_TRUE(hero.getsNear(map.npcs[tamsin]));
    EXPECT_TRUE(hero.getsNear(map.npcs[crate]));
    EXPECT_FALSE(hero.getsNear(map.npcs[lever]));
    EXPECT_FALSE(hero.getsNear(map.npcs[potion]));
    EXPECT_FALSE(hero.touches(map.npcs[door]));
}

// Pushed three times along the passage, the crate stands in the boiler hall.
void pushCrateAway(vQKNPC& crate) {
    crate.xPos += 3 * 4 * 13.34f;
    crate.yPos -= 3 * 4 * 13.34f;
}

TEST_F(WorkshopReach, WithTheCratePushedAJumpOverTheRailLeadsToLeverPotionAndDoor) {
    pushCrateAway(map.npcs[crate]);
    Ground ground(map.collisionMapPath);
    Reach hero(ground, 256, blockers(), &jumps);
    hero.from(map.hero.xPos, map.hero.yPos);
    EXPECT_TRUE(hero.getsNear(map.npcs[lever]));
    EXPECT_TRUE(hero.getsNear(map.npcs[potion]));
    EXPECT_TRUE(hero.touches(map.npcs[door]));
    for (const vQKEnemy& e : map.enemies)
        if (e.active) {
            EXPECT_TRUE(hero.getsNear(e)) << "the slime cannot be reached for the sword";
        }

    // Walking alone, the rail stops the hero before the door hall.
    Reach walker(ground, 256, blockers(), nullptr);
    walker.from(map.hero.xPos, map.hero.yPos);
    EXPECT_FALSE(walker.getsNear(map.npcs[lever]));
    EXPECT_FALSE(walker.touches(map.npcs[door]));
    EXPECT_LT(walker.count(), hero.count());
}

TEST_F(WorkshopReach, FromEverywhereTheHeroCanGetTheDoorStaysWithinReach) {
    // No corner to be stuck in, the slime pen included: every place reached
    // from the start can still reach the door.
    pushCrateAway(map.npcs[crate]);
    Ground ground(map.collisionMapPath);
    Reach hero(ground, 256, blockers(), &jumps);
    hero.from(map.hero.xPos, map.hero.yPos);
    Reach back(ground, 256, blockers(), &jumps);
    back.towards(map.npcs[door]);
    int stuck = 0;
    hero.each([&](int c, int r) {
        if (!back.reached(c, r) && stuck++ < 5) ADD_FAILURE() << "no way to the door from cell " << c << "," << r;
    });
    EXPECT_EQ(stuck, 0);
    EXPECT_TRUE(back.reached(hero.cellOf(map.hero.xPos), hero.rowOf(map.hero.yPos)));
}

TEST_F(WorkshopReach, TheSlimeStaysInItsPen) {
    Ground ground(map.collisionMapPath);
    const vQKEnemy* slime = nullptr;
    for (const vQKEnemy& e : map.enemies)
        if (e.active) slime = &e;
    ASSERT_NE(slime, nullptr);
    Reach pen(ground, slime->width, {}, nullptr);
    pen.from(slime->xPos, slime->yPos);
    Reach hero(ground, 256, {}, &jumps);
    hero.from(map.hero.xPos, map.hero.yPos);
    EXPECT_LT(pen.count() * 10, hero.count());
    for (int n : {lever, potion, door, tamsin, crate}) {
        const vQKNPC& s = map.npcs[n];
        EXPECT_FALSE(pen.reached(pen.cellOf(feetX(s) - 0.515f * slime->width), pen.rowOf(feetY(s) - 0.79f * slime->width)))
            << s.kind;
    }
    EXPECT_FALSE(pen.reached(pen.cellOf(feetX(map.hero) - 0.515f * slime->width),
                             pen.rowOf(feetY(map.hero) - 0.79f * slime->width)));
}

// ------------------------------------------------ conversations and areas

// A conversation that holds the hero still must not start where the hero's
// feet are on an event area: the area's script runs in every frame and takes
// over, and nothing is left to let the hero go.
class TalkReach : public ::testing::TestWithParam<std::string> {
protected:
    // Everywhere the hero gets from the level's entry points, walking and
    // jumping. Crates are left out: pushed, they free the ground they stood on.
    Reach& reachFromEntries() {
        jumps = measureJumps();
        ground = std::make_unique<Ground>(map.collisionMapPath);
        std::vector<Box> blockers;
        for (const vQKNPC& n : map.npcs)
            if (n.active && n.kind != "PUSHANDPULLABLE") blockers.push_back(footBox(n.xPos, n.yPos, n.width, n.height));
        reach = std::make_unique<Reach>(*ground, 256, blockers, &jumps);
        for (const std::string& point : map.playerPoints) {
            const std::vector<std::string> p = fields(point, ",");
            if (p.size() >= 2) reach->from(ofToFloat(p[0]), ofToFloat(p[1]));
        }
        return *reach;
    }
    BuiltData built;
    vQKMap map;
    JumpReach jumps;
    std::unique_ptr<Ground> ground;
    std::unique_ptr<Reach> reach;
};

bool scriptHas(const std::string& script, const std::string& command) {
    if (marksSlot(script)) return false;
    for (const std::string& l : fileLines("Scripts/" + script))
        if (fields(l, ":")[0] == command) return true;
    return false;
}
bool holdsTheHero(const std::string& script) { return scriptHas(script, "DO_NOT_MOVE"); }
bool showsText(const std::string& script) { return scriptHas(script, "SHOW_TEXTBOX"); }

TEST_P(TalkReach, NoEventAreaUnderTheFeetWhereAConversationHoldsTheHero) {
    const std::string name = GetParam();
    loadLevel(map, name);
    const Reach& hero = reachFromEntries();
    ASSERT_GT(hero.count(), 0u);

    int talkers = 0, faults = 0;
    vQKPlayableChar& probe = map.hero;
    for (int i = 0; i < vQKEnvironment::npcCount; ++i) {
        const vQKNPC& npc = map.npcs[i];
        // Switches, potions and crates run no script; a door talks like anyone.
        const bool talks = !isKnownKind(npc.kind) || npc.kind == "DOOR";
        if (!npc.active || !talks || !holdsTheHero(map.npcScripts[i])) continue;
        ++talkers;
        const Box talk = nearBox(npc.xPos, npc.yPos, npc.width, npc.height);
        hero.each([&](int c, int r) {
            // Every whole-pixel place of the cell, with a pixel to spare.
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const float x = hero.spriteX(c) + dx, y = hero.spriteY(r) + dy;
                    const Box near = nearBox(x, y, 256, 256);
                    if (!near.overlaps({talk.x0 - 2, talk.y0 - 2, talk.x1 + 2, talk.y1 + 2})) continue;
                    probe.xPos = x;
                    probe.yPos = y;
                    if (!probe.isNear(npc)) continue;
                    for (int e = 0; e < vQKEnvironment::eventPointCount; ++e) {
                        if (map.eventScripts[e].empty() || !map.events[e].collidesWith(probe)) continue;
                        if (faults++ < 3)
                            ADD_FAILURE() << name << ": talking to npc" << i << " " << npc.kind << " with the hero at "
                                          << x << "," << y << ", its feet are on eventpoint" << e << " ("
                                          << map.eventScripts[e] << ")";
                    }
                }
        });
    }
    EXPECT_EQ(faults, 0) << name << ": places where a held conversation meets an event area";
    if (name == "tech01.vqk") {
        EXPECT_GT(talkers, 0) << "Tamsin holds the hero while she talks";
    }
}

// A door that its switch has not opened leads nowhere: Return beside it runs
// its script too, and the level change would skip the switch.
TEST_P(TalkReach, AShutDoorLeadsNowhere) {
    const std::string name = GetParam();
    loadLevel(map, name);
    map.saveSlot = 1;
    for (int i = 0; i < vQKEnvironment::npcCount; ++i) {
        if (!map.npcs[i].active || map.npcs[i].kind != "DOOR_SWITCH") continue;
        const std::vector<std::string> f = fields(map.npcScripts[i], ",");
        ASSERT_GE(f.size(), 2u) << name << ": npc" << i;
        const int flag = ofToInt(f[0]), door = ofToInt(f[1]);
        if (map.npcs[door].kind != "DOOR") continue;
        map.globals[flag] = -1;
        map.pendingAction = PendingAction::None;
        map.executeScript(map.npcScripts[door], door);
        EXPECT_EQ(map.pendingAction, PendingAction::None) << name << ": npc" << door << " before its switch";
        EXPECT_FALSE(built.data.exists("file1.vqk.save")) << name << ": npc" << door << " saved before its switch";
    }
}

// Whoever answers Return with a text box answers it on every side the hero
// can walk up to: at every reachable place where a walking or running step
// would take his feet into the talker's, so that he stands stopped against
// it, the talker is near him; and from one such place on each side a real
// Return opens its text.
TEST_P(TalkReach, ATalkerAnswersOnEverySideTheHeroWalksUpTo) {
    const std::string name = GetParam();
    loadLevel(map, name);
    const Reach& hero = reachFromEntries();
    ASSERT_GT(hero.count(), 0u);

    vQKPlayableChar& probe = map.hero;
    const float homeX = probe.xPos, homeY = probe.yPos;
    int talkers = 0;
    for (int i = 0; i < vQKEnvironment::npcCount; ++i) {
        const vQKNPC& npc = map.npcs[i];
        const bool talks = !isKnownKind(npc.kind) || npc.kind == "DOOR";
        if (!npc.active || !talks || !showsText(map.npcScripts[i])) continue;
        ++talkers;
        const std::string who = name + " npc" + std::to_string(i) + " " + npc.kind;
        // Per side of the talker (where the hero's feet are from its feet):
        // places he stops against it, how many of them are deaf, and one.
        std::map<std::string, int> places, deaf;
        std::map<std::string, std::pair<float, float>> sample;
        hero.each([&](int c, int r) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const float x = hero.spriteX(c) + dx, y = hero.spriteY(r) + dy;
                    probe.setPosition(x, y);
                    if (probe.collidesWith(npc) || !map.positionAllowed(x, y, HeroState::Walk, 256, 256)) continue;
                    bool stopped = false;
                    for (int sx : {-1, 1})
                        for (int sy : {-1, 1})
                            for (int k = 1; k <= 5 && !stopped; ++k) {
                                probe.setPosition(x + sx * k, y + sy * k);
                                stopped = probe.collidesWith(npc);
                            }
                    if (!stopped) continue;
                    probe.setPosition(x, y);
                    const float fx = feetX(probe) - feetX(npc), fy = feetY(probe) - feetY(npc);
                    const std::string side = std::fabs(fx) > std::fabs(fy) ? (fx < 0 ? "left" : "right")
                                                                           : (fy < 0 ? "above" : "below");
                    if (!places[side]++) sample[side] = {x, y};
                    if (!probe.isNear(npc) && deaf[side]++ < 2)
                        ADD_FAILURE() << who << ": from " << side << ", stopped against it at " << x << "," << y
                                      << ", Return does not reach it";
                }
        });
        EXPECT_FALSE(places.empty()) << who << ": the hero cannot walk up to it";
        for (const auto& [side, n] : places) {
            EXPECT_EQ(deaf[side], 0) << who << ": deaf at " << deaf[side] << " of the " << n << " places "
                                     << side;
            // Return at the side's first place, the level otherwise as loaded.
            map.textBoxVisible = map.waitingForButton = false;
            map.currentScript.clear();
            map.resumeLine = 0;
            probe.frozen = false;
            probe.setPosition(sample[side].first, sample[side].second);
            map.keyReleased(kReturn);
            EXPECT_TRUE(map.textBoxVisible && map.currentScript == map.npcScripts[i])
                << who << ": Return from " << side << " at " << probe.xPos << "," << probe.yPos;
        }
    }
    probe.setPosition(homeX, homeY);
    if (name == "yard01.vqk") {
        EXPECT_EQ(talkers, 1) << "Cog keeps watch in the Yard";
    }
}

// The crate hint is read standing on its plate: the plate shows on the floor,
// and wherever the hero's feet are on it the text box stays up with the hint
// in it, frame after frame, while the areas' scripts run again.
TEST_F(WorkshopReach, TheCrateHintShowsItsTextWhileTheHeroStandsOnItsPlate) {
    Ground ground(map.collisionMapPath);
    auto green = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= ground.w || y >= ground.h) return false;
        const unsigned char* p = ground.pic.px(x, y);
        return p[0] == 0 && p[1] == 255 && p[2] == 0;
    };
    // Of the hint ground, the plate that lies nearest the crate.
    const vQKNPC& c = map.npcs[crate];
    int px = -1, py = -1;
    float best = 1e9f;
    for (int y = 0; y < ground.h; ++y)
        for (int x = 0; x < ground.w; ++x) {
            const float d = std::hypot(x * 5 + 2.5f - feetX(c), y * 5 + 2.5f - feetY(c));
            if (green(x, y) && d < best) best = d, px = x, py = y;
        }
    ASSERT_GE(px, 0) << "no hint ground in the Workshop";
    std::set<std::pair<int, int>> plate;
    std::deque<std::pair<int, int>> q{{px, py}};
    plate.insert({px, py});
    while (!q.empty()) {
        const auto [x, y] = q.front();
        q.pop_front();
        for (const auto& [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}})
            if (green(nx, ny) && plate.insert({nx, ny}).second) q.emplace_back(nx, ny);
    }

    // Drawn as a plate, not as the tiles round it.
    Picture background(map.environmentPath);
    auto meanColour = [&](const std::function<bool(int, int)>& take) {
        double sum[3] = {0, 0, 0};
        int n = 0;
        for (int y = py - 20; y <= py + 20; ++y)
            for (int x = px - 20; x <= px + 20; ++x) {
                if (x < 0 || y < 0 || x >= ground.w || y >= ground.h || !take(x, y)) continue;
                const unsigned char* p = background.px(x * 5 + 2, y * 5 + 2);
                for (int k = 0; k < 3; ++k) sum[k] += p[k];
                ++n;
            }
        return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
    };
    const auto onPlate = meanColour([&](int x, int y) { return plate.count({x, y}) > 0; });
    const auto floor = meanColour([&](int x, int y) {
        const unsigned char* p = ground.pic.px(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    });
    EXPECT_GT(std::fabs(onPlate[0] - floor[0]) + std::fabs(onPlate[1] - floor[1]) + std::fabs(onPlate[2] - floor[2]),
              40.0)
        << "the hint ground looks like any other floor";

    Reach hero(ground, 256, blockers(), &jumps);
    hero.from(map.hero.xPos, map.hero.yPos);
    int stood = 0, blank = 0;
    hero.each([&](int cc, int r) {
        const float x = hero.spriteX(cc), y = hero.spriteY(r);
        if (!plate.count({int(x + 0.515f * 256) / 5, int(y + 0.79f * 256) / 5})) return;
        ++stood;
        map.textBoxVisible = false;
        map.hero.setPosition(x, y);
        for (int f = 0; f < 3; ++f) {
            ofAdvanceClockMillis(16);
            map.update();
        }
        if (!map.textBoxVisible || map.textLines[0].rfind("That crate", 0) != 0) {
            if (blank++ < 3)
                ADD_FAILURE() << "with the feet at " << feetX(map.hero) << "," << feetY(map.hero)
                              << " on the plate the box shows \"" << map.textLines[0] << "\" visible "
                              << map.textBoxVisible;
        }
    });
    EXPECT_GT(stood, 20);
    EXPECT_EQ(blank, 0);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, TalkReach, ::testing::ValuesIn(descriptions()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             return i.param.substr(0, i.param.find('.'));
                         });

// ---------------------------------------------------------------- slimes

// Whether every collision cell under a box is walkable ground (white, or
// the green of hint ground).
bool openGround(Picture& col, const Box& b) {
    if (b.x0 < 0 || b.y0 < 0) return false;
    for (int y = int(b.y0) / 5; y <= int(b.y1) / 5; ++y)
        for (int x = int(b.x0) / 5; x <= int(b.x1) / 5; ++x) {
            if (x >= col.w || y >= col.h) return false;
            const unsigned char* p = col.px(x, y);
            if (p[1] != 255 || p[2] != p[0] || (p[0] != 0 && p[0] != 255)) return false;
        }
    return true;
}

bool noPit(Picture& col, const Box& b) {
    for (int y = std::max(0, int(b.y0) / 5); y <= int(b.y1) / 5 && y < col.h; ++y)
        for (int x = std::max(0, int(b.x0) / 5); x <= int(b.x1) / 5 && x < col.w; ++x) {
            const unsigned char* p = col.px(x, y);
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) return false;
        }
    return true;
}

// Each slime of a level alone with the hero, the other enemies taken off:
// the hero is put down round the slime's place, his feet up to 120 pixels
// from its feet each way, wherever all the ground between the two is open,
// he stands on no event area and touches no one, the slime included.
class SlimeFights : public ::testing::TestWithParam<std::string> {
protected:
    struct Start {
        int slot;
        float x, y;
    };
    static constexpr int kFewSeconds = 6000;

    void SetUp() override {
        ofUseManualClock(100000);
        loadLevel(map, GetParam());
        for (int i = 0; i < vQKEnvironment::enemyCount; ++i)
            if (map.enemies[i].active && map.enemies[i].hostile) slimes.push_back({i, map.enemies[i].xPos, map.enemies[i].yPos});
    }

    std::vector<std::pair<float, float>> placesNear(const Start& s) {
        Picture col(map.collisionMapPath);
        vQKEnemy& e = map.enemies[s.slot];
        e.setPosition(s.x, s.y);
        const Box from = footBox(s.x, s.y, e.width, e.height);
        std::vector<std::pair<float, float>> out;
        for (int dy = -120; dy <= 120; dy += 40)
            for (int dx = -120; dx <= 120; dx += 40) {
                const float x = std::round(s.x + 0.515f * e.width + dx - 0.515f * 256);
                const float y = std::round(s.y + 0.79f * e.width + dy - 0.79f * 256);
                const Box to = footBox(x, y, 256, 256);
                const Box between{std::min(from.x0, to.x0) - 3, std::min(from.y0, to.y0) - 3,
                                  std::max(from.x1, to.x1) + 3, std::max(from.y1, to.y1) + 3};
                if (!openGround(col, between)) continue;
                map.hero.setPosition(x, y);
                bool clear = true;
                for (int a = 0; a < vQKEnvironment::eventPointCount; ++a)
                    clear = clear && !(map.events[a].active && map.events[a].collidesWith(map.hero));
                for (const vQKNPC& n : map.npcs) clear = clear && !(n.active && map.hero.collidesWith(n));
                clear = clear && !map.hero.collidesWith(e);
                if (clear) out.emplace_back(x, y);
            }
        return out;
    }

    // The slime back at its start, fresh, the others parked out of play, and
    // the hero standing at (x, y) with full health.
    void restart(const Start& s, float x, float y) {
        for (const Start& o : slimes) {
            vQKEnemy& e = map.enemies[o.slot];
            const bool on = o.slot == s.slot;
            e.dead = e.hit = false;
            e.setEnemyBehaviour("SLIME");
            e.hostile = e.active = on;
            e.alpha = 1;
            e.setPosition(on ? o.x : -1000, on ? o.y : -1000);
            e.lastX = e.xPos;
            e.lastY = e.yPos;
            e.targetX = e.targetY = e.knockTargetX = e.knockTargetY = -1;
            e.pauseStart = e.pauseDuration = e.knockStart = e.knockDuration = e.lastMoveTime = 0;
            e.setAnimation(0, true, 0);
        }
        // Whatever the hero was doing (hurt, swinging) is over.
        ofAdvanceClockMillis(2000);
        map.hero.update();
        ASSERT_EQ(map.hero.state, HeroState::Walk);
        map.hero.setPosition(x, y);
        map.hero.safeX = x;
        map.hero.safeY = y;
        map.hero.health = map.hero.maxHealth;
        map.hero.updateMesh();
    }

    void frame() {
        ofAdvanceClockMillis(16);
        map.update();
    }

    // The facing row whose side holds the slime's corner, seen from the hero's.
    int rowTowards(const vQKEnemy& e) const {
        const vQKPlayableChar& h = map.hero;
        return e.yPos >= h.yPos ? (e.xPos <= h.xPos ? 0 : 1) : (e.xPos >= h.xPos ? 2 : 3);
    }
    // Turns to the slime if need be, and swings.
    void swingAt(const vQKEnemy& e) {
        const int row = rowTowards(e);
        if (map.hero.animation != row) {
            map.keyPressed(kTurn[row]);
            map.keyReleased(kTurn[row]);
        }
        map.keyPressed(kSword);
        map.keyReleased(kSword);
    }
    // Arrows by the row they turn the hero to.
    static constexpr int kTurn[4] = {kDown, kRight, kUp, kLeft};

    BuiltData built;
    vQKMap map;
    std::vector<Start> slimes;
};

// The hero stands still; the slime comes to him and nips his feet.
TEST_P(SlimeFights, ASlimeLeftToChaseHurtsTheHeroWhereverHeStandsNearIt) {
    int faults = 0;
    for (const Start& s : slimes) {
        const std::vector<std::pair<float, float>> places = placesNear(s);
        EXPECT_GE(places.size(), 3u) << GetParam() << " enemy" << s.slot << ": hardly any open ground round it";
        for (const auto& [x, y] : places) {
            restart(s, x, y);
            int ms = 0;
            while (ms < kFewSeconds && map.hero.health == map.hero.maxHealth) {
                frame();
                ms += 16;
            }
            const vQKEnemy& e = map.enemies[s.slot];
            if (map.hero.health == map.hero.maxHealth && faults++ < 4)
                ADD_FAILURE() << GetParam() << " enemy" << s.slot << " from " << s.x << "," << s.y
                              << ": the hero at " << x << "," << y << " is not hurt in " << kFewSeconds
                              << " ms; it stopped at " << e.xPos << "," << e.yPos;
        }
    }
    EXPECT_EQ(faults, 0);
}

// The hero stands his ground, facing the slime as it comes and swinging
// whenever he can: it falls to the sword before it reaches his feet.
TEST_P(SlimeFights, ASwingFacingTheSlimeStrikesIt) {
    int faults = 0;
    for (const Start& s : slimes) {
        for (const auto& [x, y] : placesNear(s)) {
            restart(s, x, y);
            const vQKEnemy& e = map.enemies[s.slot];
            for (int ms = 0; ms < kFewSeconds && !e.dead; ms += 16) {
                if (map.hero.state == HeroState::Walk) swingAt(e);
                frame();
            }
            if ((!e.dead || map.hero.health < map.hero.maxHealth) && faults++ < 4)
                ADD_FAILURE() << GetParam() << " enemy" << s.slot << " from " << s.x << "," << s.y
                              << ": swinging at it from " << x << "," << y << (e.dead ? " it is struck only after it nipped" : " does not strike it") << "; it is at "
                              << e.xPos << "," << e.yPos << ", the hero at " << map.hero.xPos << ","
                              << map.hero.yPos;
        }
    }
    EXPECT_EQ(faults, 0);
}

// A slime that reaches the hero where he has just entered, before any key:
// the refused moves of his knock-back leave him where he entered.
TEST_P(SlimeFights, ASlimeThatReachesTheHeroBeforeAnyKeyLeavesHimWhereHeEntered) {
    if (slimes.empty()) return;
    const float x = map.hero.xPos, y = map.hero.yPos;
    for (const Start& o : slimes) map.enemies[o.slot].active = false;
    vQKEnemy& e = map.enemies[slimes[0].slot];
    e.active = true;
    // Where its chase ends: its corner on his.
    e.setPosition(x, y);
    e.lastX = x;
    e.lastY = y;
    for (int ms = 0; ms < 1000; ms += 16) {
        frame();
        ASSERT_TRUE(map.hero.xPos == x && map.hero.yPos == y)
            << GetParam() << " after " << ms << " ms: the hero entered at " << x << "," << y << ", is at "
            << map.hero.xPos << "," << map.hero.yPos;
    }
    EXPECT_EQ(map.hero.health, map.hero.maxHealth - 1);
}

// The hero stands still until the slime has nipped him, then fights back
// whenever he can act: he walks at it while it is out of reach and swings
// facing it once it is near. He is not held in his hurt while it sits on
// him; it falls to the sword and he keeps most of his health. Only where the
// nip's knock-back, 80 pixels on each axis away from the slime, lands on no
// pit, which would be fatal.
TEST_P(SlimeFights, AHeroWhoFightsBackAfterTheFirstNipKillsTheSlimeAndLives) {
    const float reach = 4 * 20 + 5;
    Picture col(map.collisionMapPath);
    int faults = 0, fights = 0;
    for (const Start& s : slimes) {
        for (const auto& [x, y] : placesNear(s)) {
            // A slime coming in nearly straight may end on either side of his corner.
            const Box feet = footBox(x, y, 256, 256);
            const Box knocked{feet.x0 - (s.x > x - 40 ? reach : 0), feet.y0 - (s.y > y - 40 ? reach : 0),
                              feet.x1 + (s.x < x + 40 ? reach : 0), feet.y1 + (s.y < y + 40 ? reach : 0)};
            if (!noPit(col, knocked)) continue;
            ++fights;
            restart(s, x, y);
            const vQKEnemy& e = map.enemies[s.slot];
            const vQKPlayableChar& h = map.hero;
            int ms = 0;
            for (; ms < kFewSeconds && h.health == h.maxHealth; ms += 16) frame();
            const int nipped = ms;
            int held = -1;  // the arrow held down, if any
            for (; ms < nipped + kFewSeconds && !e.dead; ms += 16) {
                if (h.state == HeroState::Walk) {
                    const int arrow = kTurn[rowTowards(e)];
                    if (held >= 0 && (held != arrow || h.isNear(e))) {
                        map.keyReleased(held);
                        held = -1;
                    }
                    if (!h.isNear(e)) {
                        held = arrow;
                        map.keyPressed(held);
                    } else {
                        swingAt(e);
                    }
                }
                frame();
            }
            if (held >= 0) map.keyReleased(held);
            if ((!e.dead || h.health < h.maxHealth - 2) && faults++ < 4)
                ADD_FAILURE() << GetParam() << " enemy" << s.slot << " from " << s.x << "," << s.y << ", the hero at "
                              << x << "," << y << " nipped after " << nipped << " ms: "
                              << (e.dead ? "killed" : "not killed") << " in " << ms - nipped
                              << " ms more, the hero's health " << h.health << "; it is at " << e.xPos << ","
                              << e.yPos << ", the hero at " << h.xPos << "," << h.yPos;
        }
    }
    EXPECT_TRUE(slimes.empty() || fights > 0) << GetParam() << ": no ground to fight on";
    EXPECT_EQ(faults, 0);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, SlimeFights, ::testing::ValuesIn(descriptions()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             return i.param.substr(0, i.param.find('.'));
                         });

// ---------------------------------------------------------------- frames

class WorkshopFrames : public OffscreenSuite {
protected:
    void SetUp() override {
        if (!headless) QM_SKIP_UNLESS_CI("no offscreen GL context");
        ofUseManualClock(50000);
        loadLevel(map, "tech01.vqk");
        // As the level stands once its fade-in is over.
        map.setAlpha(1);
    }

    // The view with the hero's feet at (fx, fy) and the camera at rest there.
    ofPixels shot(float fx, float fy, int row, const std::string& file) {
        map.hero.setPosition(fx - 0.515f * 256, fy - 0.79f * 256);
        map.hero.setAnimation(row, false, 0);
        map.hero.updateMesh();
        map.camX = map.hero.xPos + 128;
        map.camY = map.hero.yPos + 128;
        ofPixels p = drawAndKeepShot(map, file);
        return p;
    }
    static size_t colours(const ofPixels& p) {
        std::set<unsigned> s;
        for (size_t i = 0; i + 3 < p.size(); i += 4 * 7)
            s.insert((unsigned(p.getPixels()[i]) << 16) | (unsigned(p.getPixels()[i + 1]) << 8) | p.getPixels()[i + 2]);
        return s.size();
    }
    BuiltData built;
    vQKMap map;
};

TEST_F(WorkshopFrames, TheStartingViewAndAFewPlacesAreDrawn) {
    // The starting view exactly as a new game shows it.
    const float fx = feetX(map.hero), fy = feetY(map.hero);
    const ofPixels start = shot(fx, fy, map.hero.animation, "tech01_start.png");
    EXPECT_GT(colours(start), 2000u);
    // The frame is level all over: nothing of the grey behind the scene shows
    // in the middle of the view.
    const unsigned char* mid = &start.getPixels()[(size_t(384) * 1024 + 512) * 4];
    EXPECT_FALSE(mid[0] == 20 && mid[1] == 20 && mid[2] == 20);

    const struct {
        int npc;
        float dx, dy;
        int row;
        const char* file;
    } places[] = {
        {3, -40, 70, 2, "tech01_crate.png"},    // before the crate
        {1, -20, 90, 2, "tech01_door.png"},     // the Yard door
        {2, 60, 40, 3, "tech01_lever.png"},     // the big lever, the pen beyond
        {4, -70, -10, 1, "tech01_potion.png"},  // the tonic by the pen
    };
    for (const auto& p : places) {
        const vQKNPC& n = map.npcs[p.npc];
        EXPECT_GT(colours(shot(feetX(n) + p.dx, feetY(n) + p.dy, p.row, p.file)), 2000u) << p.file;
    }
    // Just behind the boiler hall's inner wall the upper layer covers the
    // hero's legs: the pixels under its feet are the wall's, not the hero's.
    const float bx = 320 + 32 * 32 + (10.5f - 14.2f) * 32, by = 320 + (10.5f + 14.2f) * 32;
    const ofPixels behind = shot(bx, by, 0, "tech01_behind_wall.png");
    map.hero.active = false;
    map.hero.alpha = 0;
    map.hero.updateMesh();
    ofBackground(20, 20, 20);
    map.draw();
    const ofPixels empty = ofHeadlessGrabPixels();
    auto at = [](const ofPixels& p, int x, int y) { return &p.getPixels()[(size_t(y) * 1024 + x) * 4]; };
    // The view is centred 128 pixels from the hero's corner: its feet are
    // at about (516, 458) in the window.
    int sameAtFeet = 0, sameAtHead = 0;
    for (int dx = -6; dx <= 6; ++dx) {
        sameAtFeet += std::equal(at(behind, 516 + dx, 452), at(behind, 516 + dx, 452) + 3, at(empty, 516 + dx, 452));
        sameAtHead += std::equal(at(behind, 512 + dx, 350), at(behind, 512 + dx, 350) + 3, at(empty, 512 + dx, 350));
    }
    EXPECT_GT(sameAtFeet, 10) << "the wall hides the feet";
    EXPECT_LT(sameAtHead, 4) << "the head shows over the wall";
}


// A page of Tamsin's lesson as the player reads it: every line stands on the
// panel's glass with room to spare, none touches its frame. Where the hero
// reads the crate hint is kept too.
TEST_F(WorkshopFrames, TheTextBoxLinesStandClearOfItsFrame) {
    const vQKNPC& tamsin = map.npcs[0];
    ASSERT_EQ(tamsin.kind, "TAMSIN");
    shot(feetX(tamsin), feetY(tamsin) + 56, 2, "tech01_tamsin_near.png");
    ASSERT_TRUE(map.hero.isNear(tamsin));
    map.keyReleased(kReturn);
    ASSERT_TRUE(map.textBoxVisible);
    for (int i = 0; i < 60; ++i) {
        ofAdvanceClockMillis(16);
        map.update();
    }
    map.camX = map.hero.xPos + 128;
    map.camY = map.hero.yPos + 128;
    const ofPixels page = drawAndKeepShot(map, "tech01_tamsin_page.png");
    map.textBoxVisible = false;
    const ofPixels bare = drawAndKeepShot(map, "tech01_tamsin_bare.png");

    // The lines' extent: where the page differs from the bare panel.
    const int panelTop = 570;
    int top = 768, bottom = -1, left = 1024, right = -1;
    for (int y = panelTop; y < panelTop + 140; ++y)
        for (int x = 0; x < 1024; ++x) {
            const unsigned char* a = &page.getPixels()[(size_t(y) * 1024 + x) * 4];
            const unsigned char* b = &bare.getPixels()[(size_t(y) * 1024 + x) * 4];
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60) {
                top = std::min(top, y - panelTop), bottom = std::max(bottom, y - panelTop);
                left = std::min(left, x), right = std::max(right, x);
            }
        }
    ASSERT_GE(bottom, top) << "no lines drawn";

    // Glass, two pixels round the lines: teal, not brass nor the outline.
    Picture panel("Sprites/Util/textbox.png");
    ASSERT_EQ(panel.w, 1024);
    ASSERT_EQ(panel.h, 140);
    int frame = 0;
    for (int y = std::max(0, top - 2); y <= std::min(139, bottom + 2); ++y)
        for (int x = std::max(0, left - 2); x <= std::min(1023, right + 2); ++x) {
            const unsigned char* p = panel.px(x, y);
            const bool glass = p[1] > p[0] + 20 && p[2] > p[0] + 20 && p[3] > 200;
            if (!glass && frame++ < 3)
                ADD_FAILURE() << "the frame at " << x << "," << y << " of the panel, lines from row " << top;
        }
    EXPECT_EQ(frame, 0);

    // The crate hint read from its plate.
    map.textBoxVisible = false;
    map.textBox.alpha = 0;
    const vQKEvent& hint = map.events[1];
    ASSERT_EQ(map.eventScripts[1], "tech01_crate_hint.vqs");
    shot(hint.xPos + hint.width / 2.0f, hint.yPos + hint.height / 2.0f, 3, "tech01_crate_hint_bare.png");
    for (int i = 0; i < 60; ++i) {
        ofAdvanceClockMillis(16);
        map.update();
    }
    EXPECT_TRUE(map.textBoxVisible);
    drawAndKeepShot(map, "tech01_crate_hint.png");
}

}  // namespace
