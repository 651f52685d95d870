// Broken data: a copy of the built data folder with one file deleted, cut to
// half or emptied, and the game run headless on the test clock from the menu
// through a new game into the first level, a level change and a few hundred
// frames of play. Each run is a child process, so a crash or a hang is seen
// from outside. It must end cleanly, write nothing outside the data folder,
// and name a missing picture, sound or font on the console. Save slots edited
// by hand go through the same runner. One case per file and way of breaking,
// so each has a time limit of its own however busy the machine is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "TestData.h"
#include "ofHeadless.h"
#include "testApp.h"
#include "vQKConstants.h"

namespace fs = std::filesystem;

namespace {

// Frames of play before and after the level change.
const int kPlayFrames = 150;
const int kFramesAfterChange = 60;
// A run that takes longer than this (wall time) has hung. Idle, a run takes
// about a second; this leaves room for a machine loaded many times over.
const unsigned kHangSeconds = 90;
// After a change of state (the menu up, a level in, the level changed) the
// first frames are drawn, as that is where a picture that failed to load is
// first met; after that one frame in so many, since every draw costs a great
// deal on a software GL.
const int kDrawnAfterChange = 4;
const int kDrawEvery = 32;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The built data folder's files, relative, sorted; the folder markers left out.
std::vector<std::string> builtFiles() {
    std::vector<std::string> out;
    const fs::path root = builtDataPath("");
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file() || it->path().filename() == ".keep") continue;
        out.push_back(fs::relative(it->path(), root).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool isPictureSoundOrText(const std::string& file) {
    const std::string ext = fs::path(file).extension().string();
    return ext == ".png" || ext == ".mp3" || ext == ".vqk" || ext == ".vqs" || ext == ".txt" || ext == ".ttf";
}

// How far a run got; the child writes it for the parent.
enum Reached { Nothing = 0, Menu = 1, Playing = 2, Changed = 3 };

struct RunResult {
    bool exitedCleanly = false;
    int signal = 0;
    Reached reached = Nothing;
    std::string console;
    std::vector<std::string> strayFiles;    // written outside the data folder
    std::vector<std::string> changedFiles;  // in the data folder, other than slots and options
    std::set<std::string> opened;           // files of the data folder the run opened
};

// The play itself, in the child. Keys are seeded, so every run of one case
// presses the same ones.
[[noreturn]] void playInChild(const fs::path& dataRoot, const fs::path& statusFile, bool loadSlot) {
    alarm(kHangSeconds);
    // One rendering thread: many of these runs share the machine at once.
    setenv("LP_NUM_THREADS", "1", 1);
    auto reached = [&](Reached r) { writeAll(statusFile, std::to_string(r)); };
    ofSetDataPathRoot(dataRoot.string() + "/");
    if (!ofHeadlessBegin(1024, 768)) _exit(3);
    ofUseManualClock(1000);
    testApp* app = new testApp();
    app->setup();
    int state = -1, sinceChange = 0;
    auto frame = [&] {
        ofAdvanceClockMillis(16);
        app->update();
        if (app->appState != state) {
            state = app->appState;
            sinceChange = 0;
        }
        if (sinceChange < kDrawnAfterChange || sinceChange % kDrawEvery == 0) app->draw();
        ++sinceChange;
    };
    for (int i = 0; i < 400 && app->appState != AppState::Menu; ++i) frame();
    if (app->appState != AppState::Menu) _exit(4);
    reached(Menu);
    for (int i = 0; i < 20; ++i) frame();
    // The menu's request for slot 1, as its keys raise it.
    app->mainMenu.pendingAction = loadSlot ? PendingAction::LoadGame : PendingAction::NewGame;
    app->mainMenu.actionArgument = "1";
    frame();
    for (int i = 0; i < 600 && app->appState == AppState::LoadingLevel; ++i) frame();
    if (app->appState == AppState::Playing) {
        reached(Playing);
        std::mt19937 keys(1234);
        const int pool[] = {OF_KEY_LEFT, OF_KEY_RIGHT, OF_KEY_UP, OF_KEY_DOWN, 'x', 'z', OF_KEY_RETURN, ' '};
        for (int i = 0; i < kPlayFrames; ++i) {
            const int key = pool[keys() % 8];
            if (keys() % 3 == 0) app->keyPressed(key);
            if (keys() % 4 == 0) app->keyReleased(key);
            frame();
        }
        // A level change as a door's script makes it: save, then reload.
        app->map.save(app->map.descriptionName, 1);
        app->map.pendingAction = PendingAction::ReloadSlot;
        app->map.actionArgument = ofToString(app->map.saveSlot);
        for (int i = 0; i < 200 && app->appState == AppState::Playing; ++i) frame();
        for (int i = 0; i < 600 && app->appState == AppState::LoadingLevel; ++i) frame();
        if (app->appState == AppState::Playing) {
            for (int i = 0; i < kFramesAfterChange; ++i) frame();
            reached(Changed);
        }
    }
    // Out through the destructors, as the game quits. Like the game's own
    // way out (its window closed) the context then goes with the process:
    // ending it would first read every texture back, most of a run's time.
    delete app;
    std::fflush(nullptr);
    _exit(0);
}

std::map<std::string, uintmax_t> snapshot(const fs::path& root) {
    std::map<std::string, uintmax_t> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) files[fs::relative(it->path(), root).string()] = it->file_size();
    return files;
}

bool writtenByDesign(const std::string& file) {
    return file == "options.vqk" || file.rfind("file", 0) == 0;  // the slots and their temporaries
}

// A run directory: data/ (the copy the game plays) and work/ (its working
// folder), under one root that must hold nothing else afterwards.
class GameRun {
public:
    GameRun() {
        std::string pattern = (fs::temp_directory_path() / "qm-broken-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        fs::create_directories(root_ / "work");
        fs::copy(builtDataPath(""), root_ / "data", fs::copy_options::recursive);
    }
    ~GameRun() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path data() const { return root_ / "data"; }

    RunResult play(bool loadSlot = false, bool watchOpens = false) {
        start(loadSlot, watchOpens);
        return finish();
    }

    // The child starts; finish() waits for it and looks at what it left.
    void start(bool loadSlot = false, bool watchOpens = false) {
        before_ = snapshot(data());
        const fs::path status = root_ / "status", console = root_ / "console";
        if (watchOpens) {
            watch_ = inotify_init1(IN_NONBLOCK);
            for (auto it = fs::recursive_directory_iterator(data()); it != fs::recursive_directory_iterator(); ++it)
                if (it->is_directory())
                    dirs_[inotify_add_watch(watch_, it->path().c_str(), IN_OPEN)] =
                        fs::relative(it->path(), data()).string() + "/";
            dirs_[inotify_add_watch(watch_, data().c_str(), IN_OPEN)] = "";
        }
        std::fflush(nullptr);
        child_ = fork();
        if (child_ == 0) {
            if (chdir((root_ / "work").c_str()) != 0) _exit(5);
            if (!std::freopen(console.c_str(), "w", stderr)) _exit(6);
            playInChild(data(), status, loadSlot);
        }
    }

    RunResult finish() {
        RunResult result;
        const fs::path status = root_ / "status", console = root_ / "console";
        int wstatus = 0;
        waitpid(child_, &wstatus, 0);
        result.exitedCleanly = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
        result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
        result.reached = static_cast<Reached>(std::atoi(readAll(status).c_str()));
        result.console = readAll(console);
        if (watch_ >= 0) {
            alignas(inotify_event) char buffer[1 << 16];
            ssize_t got;
            while ((got = read(watch_, buffer, sizeof buffer)) > 0) {
                for (char* p = buffer; p < buffer + got;) {
                    const inotify_event* e = reinterpret_cast<inotify_event*>(p);
                    if (e->len) result.opened.insert(dirs_[e->wd] + e->name);
                    p += sizeof(inotify_event) + e->len;
                }
            }
            close(watch_);
            watch_ = -1;
        }
        for (const auto& entry : fs::directory_iterator(root_)) {
            const std::string name = entry.path().filename().string();
            if (name != "data" && name != "work" && name != "status" && name != "console") result.strayFiles.push_back(name);
        }
        for (const auto& entry : fs::recursive_directory_iterator(root_ / "work"))
            result.strayFiles.push_back("work/" + fs::relative(entry.path(), root_ / "work").string());
        const auto after = snapshot(data());
        for (const auto& [file, size] : after) {
            auto was = before_.find(file);
            if ((was == before_.end() || was->second != size) && !writtenByDesign(file)) result.changedFiles.push_back(file);
        }
        fs::remove(status);
        return result;
    }

private:
    fs::path root_;
    pid_t child_ = -1;
    int watch_ = -1;
    std::map<int, std::string> dirs_;
    std::map<std::string, uintmax_t> before_;
};

std::string describe(const RunResult& r) {
    std::string s = r.exitedCleanly ? "clean exit" : (r.signal ? "killed by signal " + std::to_string(r.signal) : "failed exit");
    if (r.signal == SIGALRM) s += " (hung)";
    s += ", reached " + std::to_string(r.reached);
    const size_t cut = r.console.size() > 1500 ? r.console.size() - 1500 : 0;
    return s + "; console tail:\n" + r.console.substr(cut);
}

void expectSurvived(const RunResult& r, const std::string& what) {
    EXPECT_TRUE(r.exitedCleanly) << what << ": " << describe(r);
    EXPECT_TRUE(r.strayFiles.empty()) << what << " wrote outside the data folder: " << r.strayFiles[0];
    EXPECT_TRUE(r.changedFiles.empty()) << what << " changed a data file: " << r.changedFiles[0];
}

// The unbroken folder, as the sweep plays it; the files it opens.
RunResult playWhole() {
    GameRun run;
    return run.play(false, true);
}

void expectPlaysThrough(const RunResult& r) {
    EXPECT_TRUE(r.exitedCleanly) << "the unbroken data folder: " << describe(r);
    EXPECT_EQ(r.reached, Changed) << "the unbroken data folder did not play through: " << describe(r);
}

// What the files opened depend on: this program and the built data folder.
std::string buildStamp() {
    std::ostringstream stamp;
    auto add = [&](const fs::path& p) {
        std::error_code ec;
        stamp << p.string() << ' ' << fs::file_size(p, ec) << ' '
              << fs::last_write_time(p, ec).time_since_epoch().count() << '\n';
    };
    add(fs::read_symlink("/proc/self/exe"));
    for (const std::string& f : builtFiles()) add(builtDataPath(f));
    return std::to_string(std::hash<std::string>()(stamp.str()));
}

// The files the whole game opens, found once for a build and kept beside this
// program, since every deleted-file case asks and each case is a process.
const std::set<std::string>& openedWhenWhole() {
    static const std::set<std::string> opened = [] {
        const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path();
        const fs::path kept = dir / "broken-data-opened.txt";
        const int lock = open((dir / "broken-data-opened.lock").c_str(), O_CREAT | O_RDWR, 0644);
        if (lock >= 0) flock(lock, LOCK_EX);
        const std::string stamp = buildStamp();
        std::set<std::string> files;
        std::istringstream in(readAll(kept));
        std::string line;
        if (std::getline(in, line) && line == stamp) {
            while (std::getline(in, line)) files.insert(line);
        } else {
            const RunResult r = playWhole();
            expectPlaysThrough(r);
            files = r.opened;
            if (r.exitedCleanly && r.reached == Changed) {
                std::string text = stamp + "\n";
                for (const std::string& f : files) text += f + "\n";
                writeAll(fs::path(kept.string() + ".new"), text);
                fs::rename(kept.string() + ".new", kept);
            }
        }
        if (lock >= 0) close(lock);
        return files;
    }();
    return opened;
}

// Without this the sweep would prove little: its runs go where this one goes.
TEST(WholeData, PlaysThroughTheSweepsPath) {
    const RunResult r = playWhole();
    expectPlaysThrough(r);
    expectSurvived(r, "the unbroken data folder");
    EXPECT_TRUE(r.opened.count("Maps/tech01.vqk")) << "the run never opened the first level";
}

enum Break { Deleted, CutToHalf, Emptied };
const char* const kBreakNames[] = {"deleted", "cut to half", "emptied"};

struct Breakage {
    std::string file;
    Break how;
};

void PrintTo(const Breakage& b, std::ostream* out) { *out << b.file << ' ' << kBreakNames[b.how]; }

std::vector<Breakage> breakages() {
    std::vector<Breakage> out;
    for (const std::string& file : builtFiles())
        for (Break how : {Deleted, CutToHalf, Emptied})
            if (how == Deleted || isPictureSoundOrText(file)) out.push_back({file, how});
    return out;
}

class BrokenData : public ::testing::TestWithParam<Breakage> {};

TEST_P(BrokenData, TheGameSurvives) {
    const Breakage b = GetParam();
    const std::string ext = fs::path(b.file).extension().string();
    // A missing picture, sound or font the game reaches for is named. Text
    // files are read as having no lines, without a word.
    const bool mustBeNamed = b.how == Deleted && (ext == ".png" || ext == ".mp3" || ext == ".ttf") &&
                             openedWhenWhole().count(b.file);
    GameRun run;
    const fs::path target = run.data() / b.file;
    const std::string whole = readAll(target);
    if (b.how == Deleted) fs::remove(target);
    else writeAll(target, b.how == CutToHalf ? whole.substr(0, whole.size() / 2) : "");
    const RunResult r = run.play();
    expectSurvived(r, b.file + " " + kBreakNames[b.how]);
    if (mustBeNamed) {
        EXPECT_NE(r.console.find(fs::path(b.file).filename().string()), std::string::npos)
            << b.file << " deleted, the console does not say so:\n" << r.console;
    }
}

std::string breakageName(const ::testing::TestParamInfo<Breakage>& info) {
    static const char* const suffix[] = {"_deleted", "_cut", "_emptied"};
    std::string name = info.param.file + suffix[info.param.how];
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenData, ::testing::ValuesIn(breakages()), breakageName);

// Save slots edited by hand: the game loads what it can or refuses the slot,
// and goes on (back in the menu, or playing).
const int kRunsAtOnce = 2;

TEST(HandEditedSlots, LoadWhatTheyCanOrAreRefused) {
    const std::string params = vQK::newGameParameters(1);
    struct Case {
        const char* what;
        std::string slot;
        int plays;  // 1: reaches the level, 0: refused, -1: either
    };
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"one letter", "L", 0},
        {"short parameter line", "LEVELNAME:tech01.vqk\nLEVELPARAMS:30,20\n", 1},
        {"long parameter line", "LEVELNAME:tech01.vqk\nLEVELPARAMS:" + params + std::string(4000, ',') + "7,7,7\n", 1},
        {"letters in numbers", "LEVELNAME:tech01.vqk\nLEVELPARAMS:4o,x,one,-l,1e3,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,1\n", 1},
        {"huge numbers", "LEVELNAME:tech01.vqk\nLEVELPARAMS:99999999999999999999,-99999999999999999999,2147483648,"
                         "99999999999,-1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0,0,0,2,0,0,0,0,9999999999\n", 1},
        {"no LEVELPARAMS", "LEVELNAME:tech01.vqk\n", 1},
        {"NEW alone", "NEW\n", 1},
        {"a level that does not exist", "LEVELNAME:nowhere.vqk\nLEVELPARAMS:" + params + "\n", 0},
        {"a level name that climbs out", "LEVELNAME:../../../../../../../../etc/hostname\nLEVELPARAMS:" + params + "\n", -1},
        {"binary", std::string("LEVELNAME:tech01.vqk\n\0\xff\xfe", 24) + "LEVELPARAMS:\x01\x02", 1},
        {"zero bytes", std::string(512, '\0'), 0},
    };
    std::vector<std::unique_ptr<GameRun>> runs;
    for (const Case& c : cases) {
        runs.emplace_back(new GameRun());
        writeAll(runs.back()->data() / "file1.vqk.save", c.slot);
    }
    for (size_t first = 0; first < cases.size(); first += kRunsAtOnce) {
        const size_t last = std::min(cases.size(), first + kRunsAtOnce);
        for (size_t i = first; i < last; ++i) runs[i]->start(true);
        for (size_t i = first; i < last; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.what);
            const RunResult r = runs[i]->finish();
            expectSurvived(r, c.what);
            if (c.plays >= 0) {
                EXPECT_EQ(r.reached >= Playing, c.plays == 1) << describe(r);
            }
        }
    }
}

}  // namespace
