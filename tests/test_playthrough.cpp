// The whole adventure played through the application itself: the real data
// folder and the real levels, on the offscreen context and the test clock.
//
// Each frame goes as the kit's loop runs it: the clock moves on by a sixtieth
// of a second, the keys that came in since the last frame reach testApp's key
// handlers, then update and draw. The keys come from a keyboard with the
// usual auto-repeat, driven by an autopilot that reads the hero's position from
// the application's map and holds the arrow of the diagonal toward the next
// waypoint of the level's route. Routes are text files beside this one
// (tests/playthrough/*.route, the steps listed in README.md there); a step
// that fails says which route, which step and where the hero stood.
//
// A few frames are kept as PNGs under build/playthrough/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "OffscreenSuite.h"
#include "TestData.h"
#include "TestPng.h"
#include "ofGLContext.h"
#include "ofHeadless.h"
#include "ofMain.h"
#include "testApp.h"
#include "vQKConstants.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// A keyboard's auto-repeat, set short as players often do: the first repeat
// after 250 ms, then one every 33 ms.
constexpr int kRepeatDelay = 250;
constexpr int kRepeatInterval = 33;
// How close (along each diagonal, in scene pixels) the hero comes to a waypoint;
// a held arrow moves it about 3 pixels a repeat.
constexpr float kArrive = 2.0f;
// How close (corner to corner, on either axis) a slime comes before the hero
// stops to let it come into his sword's reach.
constexpr float kStandOff = 96.0f;
const int kArrows[] = {OF_KEY_LEFT, OF_KEY_UP, OF_KEY_RIGHT, OF_KEY_DOWN};

struct RouteFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string routePath(const std::string& name) {
    return std::string(QM_SOURCE_DIR) + "/tests/playthrough/" + name;
}

// build/playthrough: beside the suites' own folder, whatever the working directory.
fs::path keptFramesDir() {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    fs::path dir = ec ? fs::current_path() / "playthrough" : exe.parent_path().parent_path() / "playthrough";
    fs::create_directories(dir, ec);
    return dir;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) out.push_back(piece);
    if (!text.empty() && text.back() == separator) out.push_back("");
    return out;
}

// ---------------------------------------------------------------- routes

struct Step {
    int line = 0;
    std::string text;                // the line as written, for messages
    std::vector<std::string> words;  // split on blanks; a "quoted text" is one word
};

struct Route {
    std::string file;
    std::string level;  // the scene description the route plays
    std::vector<Step> steps;
};

Route readRoute(const std::string& file) {
    Route route;
    route.file = file;
    std::ifstream in(routePath(file));
    if (!in) throw RouteFailure("route " + file + " cannot be read from " + routePath(file));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t hash = line.find('#');
        std::string body = line.substr(0, hash);
        Step step;
        step.line = number;
        step.text = body;
        std::size_t i = 0;
        while (i < body.size()) {
            if (body[i] == ' ' || body[i] == '\t') {
                ++i;
            } else if (body[i] == '"') {
                std::size_t end = body.find('"', i + 1);
                if (end == std::string::npos)
                    throw RouteFailure(file + ":" + std::to_string(number) + ": unclosed quote");
                step.words.push_back(body.substr(i + 1, end - i - 1));
                i = end + 1;
            } else {
                std::size_t end = body.find_first_of(" \t", i);
                if (end == std::string::npos) end = body.size();
                step.words.push_back(body.substr(i, end - i));
                i = end;
            }
        }
        if (step.words.empty()) continue;
        while (!step.text.empty() && (step.text.back() == ' ' || step.text.back() == '\t')) step.text.pop_back();
        if (step.words[0] == "level" && step.words.size() == 2) {
            route.level = step.words[1];
            continue;
        }
        route.steps.push_back(step);
    }
    if (route.level.empty()) throw RouteFailure("route " + file + " names no level (a line 'level NAME.vqk')");
    return route;
}

// The four diagonals by the hero's facing rows: 0 down-left, 1 down-right, 2 up-right, 3 up-left.
struct Diagonal {
    const char* name;
    int row;
    int key;
    int sx, sy;  // signs of the move on each axis
};
const Diagonal kDiagonals[] = {
    {"down-left", 0, OF_KEY_DOWN, -1, 1},
    {"down-right", 1, OF_KEY_RIGHT, 1, 1},
    {"up-right", 2, OF_KEY_UP, 1, -1},
    {"up-left", 3, OF_KEY_LEFT, -1, -1},
};

const Diagonal* diagonalNamed(const std::string& name) {
    for (const Diagonal& d : kDiagonals)
        if (name == d.name) return &d;
    return nullptr;
}

const Diagonal& diagonalOf(float dx, float dy) {
    for (const Diagonal& d : kDiagonals)
        if ((dx >= 0) == (d.sx > 0) && (dy >= 0) == (d.sy > 0)) return d;
    return kDiagonals[0];
}

// ---------------------------------------------------------------- save slots

struct SaveSlot {
    std::string levelName;
    std::vector<int> params;  // the 34 values of the parameter line
    bool complete() const { return params.size() >= 34; }
    int point() const { return params[2]; }
    int flag(int i) const { return params[3 + i]; }
    int slot() const { return params[33]; }
};

SaveSlot readSlot(const std::string& bytes) {
    SaveSlot save;
    for (const std::string& raw : split(bytes, '\n')) {
        std::string line = raw;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields = split(line, ':');
        if (fields.size() < 2) continue;
        if (fields[0] == "LEVELNAME") save.levelName = fields[1];
        if (fields[0] == "LEVELPARAMS") {
            save.params.clear();
            for (const std::string& v : split(fields[1], ','))
                if (!v.empty()) save.params.push_back(std::atoi(v.c_str()));
        }
    }
    return save;
}

std::string flagList(const std::vector<int>& flags) {
    std::string out;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i] == 1) out += (out.empty() ? "" : ",") + std::to_string(i);
    return out.empty() ? "none" : out;
}

// ---------------------------------------------------------------- keyboard

// Keys as a keyboard sends them: presses and releases queued by the
// autopilot reach the application at the next frame's event poll; the key
// pressed last repeats while it is held (another press, no release), as X does.
class Keyboard {
public:
    explicit Keyboard(testApp*& app) : app_(app) {}

    bool held(int key) const { return std::find(held_.begin(), held_.end(), key) != held_.end(); }
    bool repeating(int key) const { return repeating_ == key; }

    void press(int key) {
        if (held(key)) return;
        held_.push_back(key);
        queue_.push_back({key, true});
        repeating_ = key;
        repeatPending_ = true;
    }
    void release(int key) {
        if (!held(key)) return;
        held_.erase(std::find(held_.begin(), held_.end(), key));
        queue_.push_back({key, false});
        if (repeating_ == key) repeating_ = 0;
    }
    void releaseArrows() {
        for (int key : kArrows) release(key);
    }
    void releaseAll() {
        std::vector<int> keys = held_;
        for (int key : keys) release(key);
    }

    // The event poll of one frame, at the clock reading `now`.
    void deliver(int now) {
        std::vector<Event> events;
        events.swap(queue_);
        for (const Event& e : events) {
            if (e.down)
                app_->keyPressed(e.key);
            else
                app_->keyReleased(e.key);
        }
        if (repeatPending_) {
            nextRepeat_ = now + kRepeatDelay;
            repeatPending_ = false;
        } else if (repeating_ != 0 && now >= nextRepeat_) {
            app_->keyPressed(repeating_);
            nextRepeat_ += kRepeatInterval;
            if (nextRepeat_ <= now) nextRepeat_ = now + kRepeatInterval;
        }
    }

private:
    struct Event {
        int key;
        bool down;
    };
    testApp*& app_;
    std::vector<int> held_;
    std::vector<Event> queue_;
    int repeating_ = 0;
    bool repeatPending_ = false;
    int nextRepeat_ = 0;
};

// ---------------------------------------------------------------- the player

class Player {
public:
    explicit Player(const std::string& name) : keys_(app_), name_(name) {}
    ~Player() { stop(); }

    testApp* app_ = nullptr;

    // A fresh start of the game, as main does it; the data folder stays.
    void start() {
        stop();
        app_ = new testApp();
        app_->setup();
    }
    void stop() {
        delete app_;
        app_ = nullptr;
    }

    vQKMap& map() { return app_->map; }
    vQKPlayableChar& hero() { return app_->map.hero; }
    int frames() const { return frames_; }

    // One frame of the kit's loop.
    void frame() {
        ++frames_;
        const int before = frames_ - 1;
        // Whole milliseconds that keep a sixtieth of a second on average (16, 17, 17, ...).
        ofAdvanceClockMillis(frames_ * 1000 / 60 - before * 1000 / 60);
        keys_.deliver(ofGetElapsedTimeMillis());
        app_->update();
        ofGLBeginFrame(kWidth, kHeight);
        app_->draw();
        if (observer_) observer_();
    }

    // Frames until the condition holds; false when the budget ran out first.
    bool frameUntil(const std::function<bool()>& done, int budget) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    // The share of the frame just drawn that is not the clear colour (20, 20, 20).
    double litShare() {
        ofPixels pixels = ofHeadlessGrabPixels();
        const unsigned char* p = pixels.getPixels();
        const std::size_t n = static_cast<std::size_t>(pixels.getWidth()) * pixels.getHeight();
        std::size_t lit = 0;
        for (std::size_t i = 0; i < n; ++i, p += 4)
            if (std::abs(p[0] - 20) > 8 || std::abs(p[1] - 20) > 8 || std::abs(p[2] - 20) > 8) ++lit;
        return n ? static_cast<double>(lit) / n : 0;
    }

    void keep(const std::string& name) {
        ofPixels pixels = ofHeadlessGrabPixels();
        const unsigned char* p = pixels.getPixels();
        const int w = pixels.getWidth();
        const fs::path path = keptFramesDir() / (name_ + "_" + name + ".png");
        writeTestPng(path.string(), w, pixels.getHeight(), [&](int x, int y) {
            const unsigned char* q = p + (static_cast<std::size_t>(y) * w + x) * 4;
            return Rgba{q[0], q[1], q[2], 255};
        });
        kept_.push_back(path.string());
    }
    const std::vector<std::string>& keptFrames() const { return kept_; }
    // The frame on which a run stopped.
    void keepFailure() {
        if (app_) keep("failed");
    }

    // ---- the menu, by its keys

    // From setup to the main page, fully shown.
    void toMenu() {
        where_ = "starting the game";
        if (!frameUntil([&] { return app_->appState == AppState::Menu; }, 200))
            fail("the main menu did not come up after 200 frames (state " + std::to_string(app_->appState) + ")");
        if (!frameUntil([&] { return app_->mainMenu.sceneAlpha >= 1.0f; }, 120)) fail("the main menu did not fade in");
    }

    void menuKey(int key) {
        keys_.press(key);
        frame();
        keys_.release(key);
        frame();
    }

    // Main page entry `entry` (1 new game, 2 load game), then the slot on the page it opens.
    void chooseSlot(int entry, int slot) {
        vQKMainMenu& menu = app_->mainMenu;
        if (app_->appState != AppState::Menu) fail("not on the main menu");
        while (menu.selectedEntry != entry) menuKey(OF_KEY_DOWN);
        menuKey(OF_KEY_RETURN);
        const int page = entry == 1 ? 5 : 2;
        if (menu.page != page) fail("Return on main entry " + std::to_string(entry) + " opened page " +
                                    std::to_string(menu.page) + ", not " + std::to_string(page));
        chooseOnThisPage(slot);
    }

    // The menu's request is carried out in the frame after Return.
    void chooseOnThisPage(int slot) {
        vQKMainMenu& menu = app_->mainMenu;
        while (menu.selectedEntry != slot) menuKey(OF_KEY_DOWN);
        keys_.press(OF_KEY_RETURN);
        frame();  // the menu raises its request in the key handler; this update carries it out
        keys_.release(OF_KEY_RETURN);
        if (app_->appState != AppState::LoadingLevel)
            fail("choosing slot " + std::to_string(slot) + " did not start loading a level");
    }

    // ---- arriving on a level

    // Follows LoadingLevel into play: the level must be set up while the
    // screen shows the loading indicator and no level. From the menu the
    // indicator fades well in; on a level change the screen is already dark
    // and the indicator barely shows before play begins.
    void arrive(const std::string& level, int point, const std::vector<int>& flags, bool fromMenu = false) {
        where_ = "loading " + level;
        float indicatorSeen = 0;
        int indicatorFrame = 0;
        bool setUpWhileLoading = false;
        double litWhileLoading = -1;  // share of the screen not the clear colour
        observer_ = [&] {
            if (app_->appState != AppState::LoadingLevel) return;
            indicatorSeen = std::max(indicatorSeen, app_->loadingIndicator.alpha);
            indicatorFrame = std::max(indicatorFrame, app_->loadingIndicator.frame);
            if (map().setupStep == 4 && !setUpWhileLoading) {
                setUpWhileLoading = true;
                litWhileLoading = litShare();
                if (fromMenu) keep("loading");
            }
        };
        const bool played = frameUntil([&] { return app_->appState == AppState::Playing; }, 300);
        observer_ = nullptr;
        if (!played) fail("the level did not finish loading in 300 frames");
        if (map().descriptionName != level) fail("the level loaded is " + map().descriptionName + ", not " + level);
        if (!setUpWhileLoading || indicatorFrame != 4)
            fail("the level was not set up behind the loading indicator (its frame went up to " +
                 std::to_string(indicatorFrame) + ")");
        if (fromMenu && indicatorSeen < 0.3f)
            fail("the loading indicator never showed (alpha up to " + std::to_string(indicatorSeen) + ")");
        if (litWhileLoading > 0.03)
            fail("the screen showed more than the loading indicator while the level loaded (" +
                 std::to_string(int(litWhileLoading * 100)) + "% of it lit)");
        // The hero enters at the saved player point, facing its row.
        std::vector<std::string> pp = split(map().playerPoints[point], ',');
        if (pp.size() < 3) fail("player point " + std::to_string(point) + " of " + level + " is not x,y,row");
        if (hero().xPos != std::atoi(pp[0].c_str()) || hero().yPos != std::atoi(pp[1].c_str()) ||
            hero().animation != std::atoi(pp[2].c_str()))
            fail("the hero did not enter at player point " + std::to_string(point) + " (" + map().playerPoints[point] +
                 ")");
        std::vector<int> now(map().globals.begin(), map().globals.end());
        if (now != flags) fail("the story flags on arrival are " + flagList(now) + ", the save had " + flagList(flags));
        if (map().saveSlot != app_->saveSlot) fail("the level plays in slot " + std::to_string(map().saveSlot));
        // Let the level fade in before the route takes over.
        frameUntil([&] { return map().sceneAlpha >= 1.0f; }, 60);
    }

    // ---- routes

    void play(const Route& route) {
        route_ = &route;
        if (map().descriptionName != route.level)
            fail("route " + route.file + " plays " + route.level + " but the game is on " + map().descriptionName);
        for (const Step& step : route.steps) {
            step_ = &step;
            stepStart_ = frames_;
            where_ = route.level + ", " + route.file + ":" + std::to_string(step.line) + " '" + step.text + "'";
            run(step);
            if (std::getenv("PLAYTHROUGH_TRACE"))
                std::cout << route.file << ":" << step.line << " " << step.text << " -> (" << hero().xPos << ", "
                          << hero().yPos << ") row " << hero().animation << " health " << hero().health << ", "
                          << frames_ - stepStart_ << " frames\n";
        }
        step_ = nullptr;
        keys_.releaseAll();
        frame();
    }

    // The last save seen by a level change, and the slot the run plays in.
    SaveSlot lastSave;
    TempDataDir* data = nullptr;

    SaveSlot slotFile(int slot) const { return readSlot(data->read("file" + std::to_string(slot) + ".vqk.save")); }

    [[noreturn]] void fail(const std::string& what) {
        std::ostringstream out;
        out << where_ << ": " << what;
        if (app_ && app_->appState == AppState::Playing) {
            const vQKPlayableChar& h = hero();
            out << "\n  the hero stood at (" << h.xPos << ", " << h.yPos << "), state " << h.state << ", facing row "
                << h.animation << ", health " << h.health << ", stamina " << h.stamina << ", ground under its feet '"
                << map().positionCheck(h.xPos, h.yPos, h.width, h.height) << "'";
            if (map().textBoxVisible) out << ", text box shown";
            for (int i = 0; i < vQKEnvironment::enemyCount; ++i) {
                const vQKEnemy& e = map().enemies[i];
                if (e.active)
                    out << "\n  enemy " << i << " (" << e.kind << (e.dead ? ", dead" : "") << ") at (" << e.xPos << ", "
                        << e.yPos << ")";
            }
        }
        if (app_) out << "\n  the frame is kept as " << (keptFramesDir() / (name_ + "_failed.png")).string();
        if (step_) out << "\n  after " << frames_ - stepStart_ << " frames of this step";
        out << " (" << frames_ << " frames in all)";
        keys_.releaseAll();
        throw RouteFailure(out.str());
    }

private:
    Keyboard keys_;
    std::string name_;
    int frames_ = 0;
    std::function<void()> observer_;
    std::vector<std::string> kept_;
    std::string where_ = "setup";
    const Route* route_ = nullptr;
    const Step* step_ = nullptr;
    int stepStart_ = 0;

    int number(const Step& step, std::size_t i) {
        if (i >= step.words.size()) fail("missing value " + std::to_string(i));
        const std::string& w = step.words[i];
        char* end = nullptr;
        long v = std::strtol(w.c_str(), &end, 10);
        if (end == w.c_str() || *end != '\0') fail("'" + w + "' is not a number");
        return static_cast<int>(v);
    }
    const Diagonal& diagonal(const Step& step, std::size_t i) {
        const Diagonal* d = i < step.words.size() ? diagonalNamed(step.words[i]) : nullptr;
        if (!d) fail("expected a diagonal: up-right, down-right, down-left or up-left");
        return *d;
    }

    void run(const Step& step) {
        const std::string& verb = step.words[0];
        if (verb == "start") {
            const float x = number(step, 1), y = number(step, 2);
            if (std::fabs(hero().xPos - x) > 2 || std::fabs(hero().yPos - y) > 2) fail("the hero does not start here");
        } else if (verb == "walk" || verb == "run") {
            walk(number(step, 1), number(step, 2), verb == "run", step.words.size() > 3 ? number(step, 3) : 0);
        } else if (verb == "jump") {
            jump(diagonal(step, 1), step.words.size() > 2 && step.words[2] == "running");
        } else if (verb == "face") {
            face(diagonal(step, 1));
        } else if (verb == "talk") {
            if (const Diagonal* d = optionalDiagonal(1)) approach(*d, "");
            talk();
        } else if (verb == "page") {
            page(step.words.size() > 1 ? step.words[1] : "");
        } else if (verb == "closed") {
            closed();
        } else if (verb == "push") {
            push(diagonal(step, 1));
        } else if (verb == "switch") {
            if (const Diagonal* d = optionalDiagonal(1)) approach(*d, "DOOR_SWITCH");
            workSwitch();
        } else if (verb == "potion") {
            if (const Diagonal* d = optionalDiagonal(1)) approach(*d, "POTION");
            potion(step.words.size() > 2 && step.words[2] == "heals");
        } else if (verb == "nipped") {
            nipped();
        } else if (verb == "attack") {
            attack();
        } else if (verb == "door") {
            door(number(step, 1), number(step, 2), step.words.size() > 3 ? step.words[3] : "",
                 step.words.size() > 4 ? number(step, 4) : -1);
        } else if (verb == "travel") {
            travel(step.words.size() > 1 ? step.words[1] : "", step.words.size() > 2 ? number(step, 2) : -1);
        } else if (verb == "die") {
            die(number(step, 1), number(step, 2));
        } else if (verb == "flag") {
            const int i = number(step, 1), v = number(step, 2);
            if (i < 0 || i >= vQKMap::globalCount) fail("no such flag");
            if (map().globals[i] != v) fail("flag " + std::to_string(i) + " is " + std::to_string(map().globals[i]));
        } else if (verb == "wait") {
            keys_.releaseArrows();
            for (int i = 0, n = number(step, 1); i < n; ++i) frame();
        } else if (verb == "shot") {
            if (step.words.size() < 2) fail("a shot needs a name");
            keep(step.words[1]);
        } else {
            fail("unknown step '" + verb + "'");
        }
    }

    void tap(int key) {
        keys_.press(key);
        frame();
        keys_.release(key);
        frame();
    }

    // Holds one arrow (the others let go); re-pressed when another key has
    // taken the repeat over.
    void hold(int key) {
        for (int other : kArrows)
            if (other != key) keys_.release(other);
        if (keys_.held(key) && !keys_.repeating(key)) {
            keys_.release(key);
            frame();
        }
        keys_.press(key);
    }

    // Frames without the hero moving, while an arrow is held, that count as blocked.
    static constexpr int kBlocked = 120;
    // The first step of a held arrow is a whole 20 pixels: a shorter leg backs
    // off first and comes again.
    static constexpr float kFirstStep = 21.0f;

    // Walks (or runs) to the hero position (x, y): one leg along each
    // diagonal, the longer first. The arrow stays held for the next walk.
    void walk(float x, float y, bool running, int budget) {
        steer([=] { return std::make_pair(x, y); }, [] { return false; }, running, budget,
              "(" + std::to_string(int(x)) + ", " + std::to_string(int(y)) + ")");
    }

    // Walks toward a hero position that may move, until it is reached or
    // `stop` holds.
    void steer(const std::function<std::pair<float, float>()>& target, const std::function<bool()>& stop,
               bool running, int budget, const std::string& to) {
        auto remaining = [&](bool alongU) {
            const auto [x, y] = target();
            const float dx = x - hero().xPos, dy = y - hero().yPos;
            return alongU ? (dx + dy) / 2 : (dx - dy) / 2;  // u: down-right (right arrow), v: up-right (up arrow)
        };
        if (budget <= 0)
            budget = static_cast<int>((std::fabs(remaining(true)) + std::fabs(remaining(false))) / 1.5f * 1.5f) + 300;
        int leg = 0;  // 0 none, 1 along u, 2 along v
        bool backing = false, overshoot = false, first = true;
        float lastX = hero().xPos, lastY = hero().yPos;
        int lastMove = frames_;
        const int end = frames_ + budget;
        while (!stop()) {
            const float u = remaining(true), v = remaining(false);
            if (std::fabs(u) <= kArrive && std::fabs(v) <= kArrive) return;
            float along = leg == 1 ? u : v;
            if (leg == 0 || (!backing && std::fabs(along) <= kArrive)) {
                leg = std::fabs(u) > kArrive && (std::fabs(v) <= kArrive || std::fabs(u) >= std::fabs(v)) ? 1 : 2;
                along = leg == 1 ? u : v;
                backing = std::fabs(along) < kFirstStep;
            }
            if (backing && std::fabs(along) >= kFirstStep + 3) backing = false;
            if (backing && frames_ - lastMove > 45) {
                // No room to back off (a wall behind): overshoot and come back instead.
                backing = false;
                overshoot = true;
                lastMove = frames_;
            }
            auto keyFor = [&] {
                const bool forward = (along > 0) != backing;
                return leg == 1 ? (forward ? OF_KEY_RIGHT : OF_KEY_LEFT) : (forward ? OF_KEY_UP : OF_KEY_DOWN);
            };
            int key = keyFor();
            if (!keys_.held(key) || !keys_.repeating(key)) {
                // A fresh press starts with the long step: too long for what is left.
                if (!backing && !overshoot && std::fabs(along) < kFirstStep) {
                    backing = true;
                    key = keyFor();
                }
                if (running && first) {
                    // A double tap: press, let go, press again within half a second.
                    keys_.releaseArrows();
                    keys_.press(key);
                    frame();
                    keys_.release(key);
                    frame();
                }
                hold(key);
                first = false;
                overshoot = false;
            }
            frame();
            if (stop()) return;
            if (hero().state == HeroState::Dying) fail("the hero fell on the way to " + to);
            if (hero().xPos != lastX || hero().yPos != lastY || hero().frozen ||
                (hero().state != HeroState::Walk && hero().state != HeroState::Run)) {
                lastX = hero().xPos;
                lastY = hero().yPos;
                lastMove = frames_;
            }
            if (frames_ - lastMove > kBlocked)
                fail("blocked on the way to " + to + ": the hero has not moved for " + std::to_string(kBlocked) +
                     " frames");
            if (frames_ > end) fail("did not reach " + to + " within " + std::to_string(budget) + " frames");
        }
    }

    // Turns the hero without moving it: after any release the first press
    // only records the step time.
    void face(const Diagonal& d) {
        keys_.releaseArrows();
        frame();
        if (hero().animation == d.row) return;
        tap(d.key);
        if (hero().animation != d.row) fail(std::string("the hero did not turn ") + d.name);
    }

    void jump(const Diagonal& d, bool running) {
        keys_.releaseAll();
        frame();
        const float x0 = hero().xPos, y0 = hero().yPos;
        if (running) {
            keys_.press(d.key);
            frame();
            keys_.release(d.key);
            frame();
            keys_.press(d.key);
            frame();
            if (hero().state != HeroState::Run) fail("the double tap did not start a run");
        } else {
            // Half a second after the last key, so the press cannot count as a double tap.
            for (int i = 0; i < 31; ++i) frame();
            keys_.press(d.key);  // sets the facing and the velocity
            frame();
        }
        keys_.press('z');
        frame();
        if (hero().state != HeroState::Jump) fail("'z' did not start a jump");
        keys_.releaseAll();
        if (!frameUntil([&] { return hero().state != HeroState::Jump; }, 120)) fail("the jump did not end");
        frame();
        if (hero().state == HeroState::Dying) fail("the hero landed in a pit");
        const float moved = ((hero().xPos - x0) * d.sx + (hero().yPos - y0) * d.sy) / 2;
        if (moved < 100) fail("the jump " + std::string(d.name) + " covered only " + std::to_string(moved) + " px a side");
    }

    // Return, pressed and let go: the action button.
    void action() {
        keys_.releaseArrows();
        frame();
        tap(OF_KEY_RETURN);
    }

    std::string textShown() {
        std::string all;
        for (const std::string& l : map().textLines) all += l + " ";
        return all;
    }
    std::string lastPage_;

    void talk() {
        if (map().textBoxVisible) fail("a text box is already shown; Return would act on nobody");
        action();
        if (!map().textBoxVisible) fail("Return near the character opened no text box");
        if (!hero().frozen) fail("the dialogue did not hold the hero still");
        lastPage_.clear();
    }

    void page(const std::string& expected) {
        if (!frameUntil([&] { return map().textBoxVisible && map().waitingForButton && map().textBox.alpha >= 0.99f; }, 120))
            fail("no page of text waits for the button");
        const std::string shown = textShown();
        if (!expected.empty() && shown.find(expected) == std::string::npos)
            fail("the page shows '" + shown + "', not '" + expected + "'");
        if (shown == lastPage_) fail("the page did not change: '" + shown + "'");
        lastPage_ = shown;
        tap(OF_KEY_RETURN);
        if (map().textBoxVisible && textShown() == shown && map().waitingForButton)
            fail("Return did not resume the dialogue");
    }

    void closed() {
        if (!frameUntil([&] { return !map().textBoxVisible && map().textBox.alpha <= 0.0f; }, 90))
            fail("the text box did not close");
        if (hero().frozen) fail("the hero is still held still after the dialogue");
    }

    // The active character of a kind whose near box meets the hero's; the
    // empty kind stands for any talking character.
    int nearCharacter(const std::string& kind) {
        static const std::string acting[] = {"DOOR", "DOOR_SWITCH", "PUSHANDPULLABLE", "POTION"};
        for (int i = 0; i < vQKEnvironment::npcCount; ++i) {
            const vQKNPC& n = map().npcs[i];
            const bool talker = std::find(std::begin(acting), std::end(acting), n.kind) == std::end(acting);
            if (n.active && (kind.empty() ? talker : n.kind == kind) && hero().isNear(n)) return i;
        }
        return -1;
    }

    // Holds the arrow of a diagonal until a character of the kind is near.
    void approach(const Diagonal& d, const std::string& kind) {
        const float x0 = hero().xPos, y0 = hero().yPos;
        if (nearCharacter(kind) >= 0) return;
        hold(d.key);
        float lastX = x0, lastY = y0;
        int still = 0;
        while (nearCharacter(kind) < 0) {
            frame();
            still = hero().xPos == lastX && hero().yPos == lastY ? still + 1 : 0;
            lastX = hero().xPos;
            lastY = hero().yPos;
            if (still > kBlocked || hero().state == HeroState::Dying)
                fail(std::string("walking ") + d.name + " from (" + std::to_string(int(x0)) + ", " +
                     std::to_string(int(y0)) + ") came near no " + (kind.empty() ? "talking character" : kind));
        }
        keys_.releaseArrows();
        frame();
    }
    const Diagonal* optionalDiagonal(std::size_t i) {
        if (!step_ || i >= step_->words.size()) return nullptr;
        return &diagonal(*step_, i);
    }

    // Walks into the crate along the diagonal until it stops the hero, then
    // shoves it: it must move that way.
    void push(const Diagonal& d) {
        int crate = -1;
        const float x0 = hero().xPos, y0 = hero().yPos;
        hold(d.key);
        int still = 0;
        float lastX = hero().xPos, lastY = hero().yPos;
        for (int i = 0; i < 600 && still < 45; ++i) {  // longer than the repeat delay
            frame();
            still = hero().xPos == lastX && hero().yPos == lastY ? still + 1 : 0;
            lastX = hero().xPos;
            lastY = hero().yPos;
        }
        keys_.releaseArrows();
        frame();
        crate = nearCharacter("PUSHANDPULLABLE");
        if (crate < 0)
            fail(std::string("walking ") + d.name + " from (" + std::to_string(int(x0)) + ", " + std::to_string(int(y0)) +
                 ") met no pushable character");
        const float cx = map().npcs[crate].xPos, cy = map().npcs[crate].yPos;
        if (map().textBoxVisible) fail("a text box is shown, so Return would act on nobody");
        tap(OF_KEY_RETURN);
        if (hero().state != HeroState::Push)
            fail(std::string("no push started: the ground 25 px ") + d.name + " of the hero is refused");
        if (!frameUntil([&] { return hero().state != HeroState::Push; }, 120)) fail("the push did not end");
        const vQKNPC& c = map().npcs[crate];
        const float moved = ((c.xPos - cx) * d.sx + (c.yPos - cy) * d.sy) / 2;
        if (moved < 30) fail("the crate moved only " + std::to_string(moved) + " px " + d.name);
    }

    void workSwitch() {
        const int lever = nearCharacter("DOOR_SWITCH");
        if (lever < 0) fail("no door switch is near the hero");
        std::vector<std::string> v = split(map().npcScripts[lever], ',');
        if (v.size() < 2) fail("the switch's value '" + map().npcScripts[lever] + "' is not flag,door");
        const int flag = std::atoi(v[0].c_str()), doorSlot = std::atoi(v[1].c_str());
        if (map().globals[flag] == 1) fail("the switch's flag " + std::to_string(flag) + " was set already");
        action();
        if (map().globals[flag] != 1) fail("working the switch did not set flag " + std::to_string(flag));
        if (map().npcs[lever].animation != 1) fail("the switch does not show as worked");
        if (map().npcs[doorSlot].kind != "DOOR" || map().npcs[doorSlot].alpha >= 0.1f)
            fail("the switch did not open its door in slot " + std::to_string(doorSlot));
    }

    // The living enemy nearest the hero; -1 for none.
    int nearestEnemy() {
        int target = -1;
        float best = 1e9f;
        for (int i = 0; i < vQKEnvironment::enemyCount; ++i) {
            const vQKEnemy& e = map().enemies[i];
            if (!e.active || e.dead) continue;
            const float d = std::fabs(e.xPos - hero().xPos) + std::fabs(e.yPos - hero().yPos);
            if (d < best) {
                best = d;
                target = i;
            }
        }
        return target;
    }

    // The hero position that puts its feet on those of enemy e.
    std::pair<float, float> onFeetOf(const vQKEnemy& e) {
        return {e.xPos + 0.515f * e.width - 0.515f * hero().width,
                e.yPos + 0.79f * e.height - 0.79f * hero().height};
    }

    // Walks into the nearest slime until it has nipped the hero once.
    void nipped() {
        const int slime = nearestEnemy();
        if (slime < 0) fail("no living enemy to be nipped by");
        const vQKEnemy& e = map().enemies[slime];
        const int before = hero().health;
        try {
            steer([&] { return onFeetOf(e); }, [&] { return hero().health < before; }, false, 900,
                  "enemy " + std::to_string(slime));
        } catch (const RouteFailure&) {
            if (hero().health >= before) throw;
        }
        if (hero().health >= before) fail("walked onto enemy " + std::to_string(slime) + " but it did not nip");
        keys_.releaseAll();
        frameUntil([&] { return hero().state != HeroState::Hurt; }, 120);
    }

    // Takes the potion near the hero; one that heals must find the hero hurt.
    void potion(bool heals) {
        const int flask = nearCharacter("POTION");
        if (flask < 0) fail("no potion is near the hero");
        const int flag = std::atoi(map().npcScripts[flask].c_str());
        const int before = hero().health;
        if (heals && before >= hero().maxHealth) fail("the hero is not hurt, so the potion has nothing to heal");
        action();
        if (map().npcs[flask].active) fail("the potion is still there");
        if (map().globals[flag] != 1) fail("taking the potion did not set flag " + std::to_string(flag));
        if (hero().health != 40) fail("health is " + std::to_string(hero().health) + " after the potion, not 40");
    }

    // Strikes the nearest living enemy until it has faded away: from a place
    // where their near boxes meet but their feet do not (a slime that steps
    // onto the hero's feet keeps him hurt and unable to swing), facing it.
    // Close by, the hero stands facing it while it comes to him; when it does
    // not come, he goes to it.
    void attack() {
        // Turning to it may be cut short by its nip; the loop looks again.
        auto turn = [&](const Diagonal& d) {
            keys_.releaseArrows();
            frame();
            if (hero().animation != d.row && hero().state == HeroState::Walk) tap(d.key);
        };
        const int target = nearestEnemy();
        if (target < 0) fail("no living enemy to strike");
        const vQKEnemy& aim = map().enemies[target];
        const std::string name = "enemy " + std::to_string(target);
        const int end = frames_ + 2400;
        float closest = 1e9f;
        int stale = 0;
        while (aim.active) {
            if (frames_ > end) fail(name + " did not fade within 2400 frames");
            if (hero().state == HeroState::Dying || hero().dead) fail("the hero died fighting " + name);
            // Another slime that has come within reach on the way is dealt with first.
            int now = target;
            for (int i = 0; i < vQKEnvironment::enemyCount; ++i) {
                const vQKEnemy& o = map().enemies[i];
                if (i != target && o.active && !o.dead && hero().isNear(o)) now = i;
            }
            const vQKEnemy& e = map().enemies[now];
            const int s = hero().state;
            if (e.dead || (s != HeroState::Walk && s != HeroState::Run)) {
                keys_.releaseAll();
                frame();
                continue;
            }
            const float ox = e.xPos - hero().xPos, oy = e.yPos - hero().yPos;
            if (hero().isNear(e) && !hero().collidesWith(e)) {
                const Diagonal& d = diagonalOf(ox, oy);
                if (hero().animation != d.row) {
                    turn(d);
                    continue;
                }
                keys_.releaseAll();
                tap('x');
                frameUntil([&] { return hero().state != HeroState::Attack; }, 90);
                continue;
            }
            const float gap = std::max(std::fabs(ox), std::fabs(oy));
            if (gap < closest - 0.5f) {
                closest = gap;
                stale = 0;
            }
            if (gap < kStandOff && !hero().collidesWith(e) && stale++ < 120) {
                const Diagonal& d = diagonalOf(ox, oy);
                if (hero().animation != d.row) {
                    turn(d);
                    continue;
                }
                keys_.releaseAll();
                frame();
                continue;
            }
            // The striking place: the hero's feet 57 from its feet along a
            // diagonal, the open one nearest the hero (a slime held against a
            // wall is struck from its open side). Along down-left/up-right
            // first, which keeps the hero's feet clear of it, then along the
            // other diagonal.
            auto open = [&](float x, float y) { return map().positionAllowed(x, y, HeroState::Walk, 256, 256); };
            const auto [fx, fy] = onFeetOf(e);
            float tx = 0, ty = 0, far = 1e9f;
            for (const Diagonal& d : kDiagonals) {
                const float px = fx + 57.0f * d.sx, py = fy + 57.0f * d.sy;
                const float to = std::fabs(px - hero().xPos) + std::fabs(py - hero().yPos);
                if (open(px, py) && to < far) {
                    tx = px;
                    ty = py;
                    far = to;
                }
            }
            if (far == 1e9f) {
                // No room there (a wall): lead it out first, to where there is.
                bool led = false;
                for (const Diagonal& d : kDiagonals) {
                    const float px = hero().xPos + 96.0f * d.sx, py = hero().yPos + 96.0f * d.sy;
                    if (!open(px, py) || !open(px - 57, py - 57)) continue;
                    walk(px, py, false, 0);
                    led = true;
                    break;
                }
                if (!led) fail("no room to strike " + name + " from");
                continue;
            }
            const float v = ((tx - hero().xPos) - (ty - hero().yPos)) / 2;
            auto ready = [&] {
                for (int i = 0; i < vQKEnvironment::enemyCount; ++i) {
                    const vQKEnemy& o = map().enemies[i];
                    if (&o != &e && o.active && !o.dead && hero().isNear(o)) return true;
                }
                const float near = std::max(std::fabs(e.xPos - hero().xPos), std::fabs(e.yPos - hero().yPos));
                return (hero().isNear(e) && !hero().collidesWith(e)) || e.dead || hero().state == HeroState::Hurt ||
                       (near < kStandOff && stale <= 120);
            };
            const float ix = hero().xPos + v, iy = hero().yPos - v;
            try {
                steer([=] { return std::make_pair(ix, iy); }, ready, false, end - frames_, name);
                steer([=] { return std::make_pair(tx, ty); }, ready, false, end - frames_, name);
            } catch (const RouteFailure&) {
                // Something stands between: let the slime come round to the hero instead.
                if (frames_ > end) throw;
                keys_.releaseArrows();
                for (int i = 0; i < 60; ++i) frame();
            }
        }
        if (!aim.dead) fail(name + " went away without being struck down");
    }

    // A level change: wait for the map's reload request, then check the slot
    // and follow the loading into the next level.
    void travel(const std::string& level, int point) {
        if (!frameUntil([&] { return map().pendingAction == PendingAction::ReloadSlot; }, 240))
            fail("no level change was asked for");
        changeLevel(level, point);
    }
    void changeLevel(const std::string& level, int point) {
        keys_.releaseAll();
        const std::vector<int> flags(map().globals.begin(), map().globals.end());
        const int health = hero().health;
        const SaveSlot save = slotFile(app_->map.saveSlot);
        if (!save.complete()) fail("the save slot holds no complete parameter line");
        if (!level.empty() && save.levelName != level) fail("the slot names " + save.levelName + ", not " + level);
        if (point >= 0 && save.point() != point) fail("the slot's entry point is " + std::to_string(save.point()));
        if (save.params[0] != health) fail("the slot keeps health " + std::to_string(save.params[0]));
        for (int i = 0; i < vQKMap::globalCount; ++i)
            if (save.flag(i) != flags[i]) fail("the slot's flag " + std::to_string(i) + " differs from the level's");
        if (save.slot() != app_->saveSlot) fail("the save names slot " + std::to_string(save.slot()));
        lastSave = save;
        // The map fades out before the slot is read back.
        if (!frameUntil([&] { return app_->appState == AppState::LoadingLevel; }, 60))
            fail("the level did not fade out into loading");
        if (map().sceneAlpha > 0.0f) fail("loading began before the level had faded out");
        arrive(save.levelName, save.point(), std::vector<int>(save.params.begin() + 3, save.params.begin() + 23));
    }

    // Walks into an open door until it asks for the level change.
    void door(float x, float y, const std::string& level, int point) {
        auto asked = [&] { return map().pendingAction == PendingAction::ReloadSlot; };
        const std::string to = "the door at (" + std::to_string(int(x)) + ", " + std::to_string(int(y)) + ")";
        try {
            steer([=] { return std::make_pair(x, y); }, asked, false, 0, to);
        } catch (const RouteFailure&) {
            if (!asked()) throw;
        }
        if (!asked()) fail("reached " + to + " but it asked for no level change (is it open?)");
        changeLevel(level, point);
    }

    void die(float x, float y) {
        steer([=] { return std::make_pair(x, y); }, [&] { return hero().state == HeroState::Dying; }, false, 0,
              "(" + std::to_string(int(x)) + ", " + std::to_string(int(y)) + ")");
        if (hero().state != HeroState::Dying) fail("the hero reached the pit's edge alive");
        keys_.releaseAll();
        if (!frameUntil([&] { return hero().dead; }, 200)) fail("the dying did not end");
        if (!frameUntil([&] { return app_->appState == AppState::Menu; }, 120)) fail("the game did not return to the menu");
    }
};

// Where the run plays: a data folder of its own, holding the built game's
// folders (linked, so saves land here and not in the game's own folder) and an
// options file with music and sound on, played on the silent device.
void linkBuiltData(const TempDataDir& data) {
    for (const auto& entry : fs::directory_iterator(builtDataPath(""))) {
        const std::string name = entry.path().filename().string();
        if (name.find(".vqk.save") != std::string::npos || name == "options.vqk") continue;
        fs::create_symlink(entry.path(), fs::path(data.root()) / name);
    }
    data.write("options.vqk", "MUSIC:TRUE\nSOUND:TRUE\n");
}

class PlayThrough : public OffscreenSuite {
protected:
    TempDataDir data;

    void SetUp() override {
        ASSERT_TRUE(headless) << "no offscreen GL context";
        ofUseManualClock(1000);
        ofSeedRandom(19);
        linkBuiltData(data);
    }
    void TearDown() override { ofUseRealClock(); }

    static std::string newGameBytes(int slot) {
        return "LEVELNAME:tech01.vqk\nLEVELPARAMS:" + vQK::newGameParameters(slot) + "\n";
    }

    // From the main menu, a new game in `slot`: the file's bytes, then the first level.
    static void newGame(Player& p, int slot) {
        p.chooseSlot(1, slot);
        const std::string bytes = p.data->read("file" + std::to_string(slot) + ".vqk.save");
        if (bytes != newGameBytes(slot)) p.fail("the new game wrote '" + bytes + "'");
        p.arrive("tech01.vqk", 0, std::vector<int>(vQKMap::globalCount, -1), true);
        if (p.hero().health != 40 || p.hero().stamina != 40) p.fail("the new hero is not at 40 health and stamina");
    }
};

}  // namespace

// Slot 1: a new game played level by level, then the game started again and
// the slot loaded from the menu: the level last saved comes back.
TEST_F(PlayThrough, FromNewGameThroughTheLevelsAndBackFromTheSlot) {
    Player p("slot1");
    p.data = &data;
    try {
        p.start();
        p.toMenu();
        p.keep("menu");
        newGame(p, 1);
        for (const char* file : {"tech01.route", "yard01.route", "core01.route"}) p.play(readRoute(file));
        // The ending: the moor at dawn, saved in the slot with every lever and tonic of the way.
        const SaveSlot saved = p.slotFile(1);
        if (saved.levelName != "dawn01.vqk" || saved.point() != 0)
            p.fail("the slot ends on " + saved.levelName + " point " + std::to_string(saved.point()) +
                   ", not on the moor at dawn");
        for (int flag : {0, 1, 2, 8, 9, 10, 11})
            if (saved.flag(flag) != 1) p.fail("the ending's save lacks flag " + std::to_string(flag));
        auto thanksShown = [&] {
            return p.map().textBoxVisible && p.map().textBox.alpha >= 0.99f &&
                   std::any_of(p.map().textLines.begin(), p.map().textLines.end(), [](const std::string& l) {
                       return l.find("thank you for playing") != std::string::npos;
                   });
        };
        if (!p.frameUntil(thanksShown, 120)) p.fail("the dawn shows no thanks");

        // Quit and start again: "Load game", slot 1.
        p.start();
        p.toMenu();
        p.chooseSlot(2, 1);
        p.arrive(saved.levelName, saved.point(), std::vector<int>(saved.params.begin() + 3, saved.params.begin() + 23));
        if (!p.frameUntil(thanksShown, 120)) p.fail("the dawn loaded from the slot shows no thanks");
        p.keep("loaded");
    } catch (const RouteFailure& failure) {
        p.keepFailure();
        FAIL() << failure.what();
    }
    std::cout << "[ play-through ] " << p.frames() << " frames; kept:";
    for (const std::string& f : p.keptFrames()) std::cout << " " << f;
    std::cout << "\n";
}

// Slot 2: through the Workshop, then a fall in the Yard's first cut; the menu
// opens its load page, and slot 2 brings the hero back to the Yard door with
// that save's flags.
TEST_F(PlayThrough, AFallReturnsToTheLoadPageAndSlotTwoToTheLastDoor) {
    Player p("slot2");
    p.data = &data;
    try {
        p.start();
        p.toMenu();
        newGame(p, 2);
        p.play(readRoute("tech01.route"));
        const SaveSlot saved = p.slotFile(2);
        p.play(readRoute("yard01_pit.route"));
        vQKMainMenu& menu = p.app_->mainMenu;
        if (menu.page != 2 || menu.selectedEntry != 1 || menu.entryCount != 4)
            p.fail("after the fall the menu shows page " + std::to_string(menu.page) + ", entry " +
                   std::to_string(menu.selectedEntry) + " of " + std::to_string(menu.entryCount));
        p.frameUntil([&] { return menu.sceneAlpha >= 1.0f; }, 120);
        p.keep("load_page");
        if (p.slotFile(2).levelName != saved.levelName) p.fail("the fall changed the slot");
        p.chooseOnThisPage(2);
        p.arrive(saved.levelName, saved.point(), std::vector<int>(saved.params.begin() + 3, saved.params.begin() + 23));
        if (p.hero().health != std::min(saved.params[0], 40)) p.fail("the hero came back with other health");
        p.keep("loaded");
    } catch (const RouteFailure& failure) {
        p.keepFailure();
        FAIL() << failure.what();
    }
    std::cout << "[ play-through ] " << p.frames() << " frames; kept:";
    for (const std::string& f : p.keptFrames()) std::cout << " " << f;
    std::cout << "\n";
}
