// Saves that never tear: a child process saves in a loop, alternating two
// different games, and is killed at random moments. After every kill the slot
// must hold one of the two saves whole. The child marks in shared memory
// whether it is inside a save, so the suite also knows how many kills landed
// mid-write (a run where none did would prove nothing). The kill moments are
// taken from the child's own progress (its first, second or third save
// begun, then a part of what its saves take right now), so however busy the
// machine, every run has saves finished and saves cut short to judge.
//
// QM_SAVE_KILLS sets the number of kills (default 150; scripts/soak.sh runs
// the long form with several thousand). The slot lives in shared memory unless
// QM_SAVE_KILL_DIR names another folder: a kill, unlike a power cut, leaves
// the page cache alone, so the outcome is the same and the saves are quicker.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "ofMain.h"
#include "vQKMap.h"

namespace {

const char* const kSlot = "file2.vqk.save";

// Two saves of the shape the game writes, different in length and content.
std::string saveText(int which) {
    std::string params = "LEVELPARAMS:";
    const int health = which == 0 ? 40 : 7;
    params += std::to_string(health) + ",40," + std::to_string(which * 3) + ",";
    for (int i = 0; i < 20; ++i) params += (which == 1 && i % 3 == 0) ? "1," : "-1,";
    for (int i = 0; i < 5; ++i) params += std::to_string(which * 1000 + i) + ",";
    params += which == 0 ? "2,0,0,0,0,2," : "2,2,2,2,2,2,";
    return std::string("LEVELNAME:") + (which == 0 ? "tech01.vqk" : "core02.vqk") + "\n" + params;
}

struct Shared {
    std::atomic<int> insideSave;
    std::atomic<long> savesDone;
    std::atomic<int> savesBegun;    // by the child now running
    std::atomic<long> saveNanos;    // how long its last save took
};

// Writes the save in the game's way: the first line with endl (a flush), then
// the parameter line in pieces.
void writeThroughKit(int which) {
    const std::string text = saveText(which);
    const size_t eol = text.find('\n');
    ofFile file(kSlot, ofFile::WriteOnly, true);
    file << text.substr(0, eol) << std::endl;
    const std::string rest = text.substr(eol + 1);
    for (size_t at = 0; at < rest.size(); at += 16) file << rest.substr(at, 16) << std::flush;
    file.close();
}

// The same bytes written straight over the slot, as a plain stream does.
void writeInPlace(int which) {
    const std::string text = saveText(which);
    const size_t eol = text.find('\n');
    std::ofstream file(ofToDataPath(kSlot), std::ios::binary | std::ios::trunc);
    file << text.substr(0, eol) << std::endl;
    const std::string rest = text.substr(eol + 1);
    for (size_t at = 0; at < rest.size(); at += 16) file << rest.substr(at, 16) << std::flush;
}

struct KillRun {
    int kills = 0;
    int midWrite = 0;
    int torn = 0;
    long saves = 0;
    std::string firstTorn;
};

long nowNanos() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000L + now.tv_nsec;
}

// Spins for about `nanos` on the monotonic clock: the kill moment only has
// to be random, nothing is measured.
void spin(long nanos) {
    const long start = nowNanos();
    while (nowNanos() - start < nanos) {
    }
}

// A data folder for the slot, removed afterwards.
class KillFolder {
public:
    KillFolder() : previous_(ofGetDataPathRoot()) {
        const char* env = std::getenv("QM_SAVE_KILL_DIR");
        std::string base = env && *env ? env : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        std::string pattern = base + "/qm-save-kill-XXXXXX";
        if (mkdtemp(&pattern[0])) root_ = pattern + "/";
        ofSetDataPathRoot(root_);
    }
    ~KillFolder() {
        // With whatever temporaries the killed saves left.
        std::error_code ec;
        if (ok()) std::filesystem::remove_all(root_, ec);
        ofSetDataPathRoot(previous_);
    }
    bool ok() const { return !root_.empty(); }
    std::string read(const std::string& name) const {
        std::ifstream in(root_ + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string previous_;
    std::string root_;
};

KillRun killWhileSaving(KillFolder& data, const std::function<void(int)>& save, int kills, unsigned seed,
                        const std::string& a, const std::string& b) {
    KillRun run;
    void* mem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) {
        ADD_FAILURE() << "no shared memory";
        return run;
    }
    Shared* shared = new (mem) Shared();
    std::mt19937 rng(seed);
    // A first idea of how long one save takes; from the first kill on the
    // child's own timing takes over, which follows the machine's load.
    const long t0 = nowNanos();
    for (int i = 0; i < 8; ++i) save(i % 2);
    shared->saveNanos = std::max(1L, (nowNanos() - t0) / 8);
    std::printf("[ figures  ] one save takes %ld us here\n", shared->saveNanos.load() / 1000);
    save(0);  // a complete save is there before the first kill
    for (int k = 0; k < kills; ++k) {
        shared->insideSave = 0;
        shared->savesBegun = 0;
        // In the child's first, second or third save, or a little after it.
        const int begun = 1 + static_cast<int>(rng() % 3);
        const long after = static_cast<long>(rng() % static_cast<unsigned long>(shared->saveNanos.load() * 3 / 2 + 1));
        pid_t child = fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            break;
        }
        if (child == 0) {
            for (int i = 0;; ++i) {
                shared->insideSave = 1;
                ++shared->savesBegun;
                const long start = nowNanos();
                save((k + i) % 2);
                shared->saveNanos = std::max(1L, nowNanos() - start);
                shared->insideSave = 0;
                ++shared->savesDone;
            }
        }
        int status = 0;
        bool died = false;
        while (shared->savesBegun.load() < begun && !died) {
            died = waitpid(child, &status, WNOHANG) == child;
            sched_yield();
        }
        if (died) {
            ADD_FAILURE() << "the saving child ended on its own, status " << status;
            break;
        }
        spin(after);
        const int inside = shared->insideSave.load();
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ++run.kills;
        run.midWrite += inside;
        const std::string now = data.read(kSlot);
        if (now != a && now != b) {
            if (run.torn++ == 0) run.firstTorn = now;
        }
    }
    run.saves = shared->savesDone.load();
    munmap(mem, sizeof(Shared));
    return run;
}

int killCount() {
    const char* env = std::getenv("QM_SAVE_KILLS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 150;
}

TEST(SaveKill, KitWriteLeavesTheOldOrTheNewSaveWhole) {
    KillFolder data;
    ASSERT_TRUE(data.ok());
    const int kills = killCount();
    KillRun run = killWhileSaving(data, writeThroughKit, kills, 20261215u, saveText(0), saveText(1));
    EXPECT_EQ(run.kills, kills);
    EXPECT_EQ(run.torn, 0) << "first torn slot: \"" << run.firstTorn << "\"";
    // The kills must really land inside saves, or the test proves nothing.
    EXPECT_GT(run.midWrite, kills / 10) << run.midWrite << " of " << run.kills << " kills mid-save";
    // Some saves finished too, so the slot was seen changing.
    EXPECT_GT(run.saves, 0);
    std::printf("[ figures  ] %d kills, %d mid-save, %ld saves completed, 0 torn\n", run.kills, run.midWrite,
                run.saves);
    // What a killed save left beside the slot does not stand in the next one's way.
    writeThroughKit(1);
    EXPECT_EQ(data.read(kSlot), saveText(1));
}

// The level's own save, two games in turn: the one a door's script writes.
TEST(SaveKill, LevelSaveLeavesTheOldOrTheNewSaveWhole) {
    KillFolder data;
    ASSERT_TRUE(data.ok());
    vQKMap map;
    map.saveSlot = 2;
    auto save = [&](int which) {
        map.hero.health = which ? 7 : 40;
        map.globals.fill(which ? 1 : -1);
        map.counters.fill(which * 1000);
        map.save(which ? "core02-a-longer-name.vqk" : "tech01.vqk", which * 3);
    };
    save(0);
    const std::string a = data.read(kSlot);
    save(1);
    const std::string b = data.read(kSlot);
    ASSERT_NE(a, b);
    const int kills = killCount();
    KillRun run = killWhileSaving(data, save, kills, 99u, a, b);
    EXPECT_EQ(run.torn, 0) << "first torn slot: \"" << run.firstTorn << "\"";
    EXPECT_GT(run.midWrite, kills / 10) << run.midWrite << " of " << run.kills << " kills mid-save";
    std::printf("[ figures  ] level save: %d kills, %d mid-save, %ld saves completed, %d torn\n", run.kills,
                run.midWrite, run.saves, run.torn);
}

// The same harness finds the tear of a save written in place, so a clean run
// above means something.
TEST(SaveKill, HarnessCatchesASaveWrittenInPlace) {
    KillFolder data;
    ASSERT_TRUE(data.ok());
    KillRun run = killWhileSaving(data, writeInPlace, 100, 7u, saveText(0), saveText(1));
    EXPECT_GT(run.torn, 0) << run.midWrite << " of " << run.kills << " kills mid-save, none torn";
    std::printf("[ figures  ] written in place: %d of %d kills left a torn slot\n", run.torn, run.kills);
}

}  // namespace
