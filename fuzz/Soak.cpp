// The soak: the whole game headless for a given time under the address and
// undefined-behaviour checks, with seeded random key presses and releases,
// level changes, returns to the menu and new and loaded games. At every level
// load it notes the resident memory and the heap in use; the heap must not
// grow from one load to the next.
//
//   qm_soak DATA_FOLDER SECONDS [SEED]
//
// The data folder is copied to a temporary one, so the run's saves stay there.
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ofHeadless.h"
#include "testApp.h"

namespace fs = std::filesystem;

namespace {

// Loads before the heap is taken as settled: the first of each kind of scene
// fills caches (fonts, GL objects) that later loads reuse.
const int kWarmUpLoads = 3;
// How far the heap's floor may rise over a run. What the game holds at a
// given moment (which sheets, sounds and pictures) moves the heap by some
// 20 MB from one load to the next, the same way for the same seed; a leak of
// 1 MB a level load lifts the floor past this in under a hundred loads, a
// few minutes of soak. A forgotten level picture takes a handful.
const long long kHeapSlackBytes = 32ll << 20;
// Loads of one kind, after the warm-up, that the floors are taken from.
const size_t kComparedLoads = 6;
// A busy machine plays far fewer frames a second, so a short run goes on past
// its time until the level loads can be compared, up to this many times it.
const double kMostOvertime = 4;
const int kSettleFrames = 60;

long long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qm_soak DATA_FOLDER SECONDS [SEED]\n");
        return 2;
    }
    const fs::path source = argv[1];
    const double seconds = std::atof(argv[2]);
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 20261215u;

    std::string pattern = (fs::temp_directory_path() / "qm-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    const fs::path data = fs::path(pattern) / "data";
    fs::copy(source, data, fs::copy_options::recursive);
    for (const char* slot : {"file1.vqk.save", "file2.vqk.save", "file3.vqk.save", "options.vqk"})
        fs::remove(data / slot);
    ofSetDataPathRoot(data.string() + "/");
    // llvmpipe rasterises on the calling thread. With its raster threads, a
    // busy machine makes it keep spare scenes, each holding command blocks
    // and textures the game has already deleted, for dozens of loads: the heap
    // would step by tens of MB with the machine's load, not the game's. Set
    // over whatever the caller has, so every run measures the same way.
    setenv("LP_NUM_THREADS", "0", 1);
    if (!ofHeadlessBegin(1024, 768)) {
        std::fprintf(stderr, "soak: no offscreen GL context\n");
        return 2;
    }
    ofUseManualClock(1000);

    testApp* app = new testApp();
    app->setup();
    std::mt19937 random(seed);
    const int keys[] = {OF_KEY_LEFT, OF_KEY_RIGHT, OF_KEY_UP, OF_KEY_DOWN, 'x', 'z', OF_KEY_RETURN, ' '};

    struct Load {
        bool level;
        long long frame, resident, heap;
    };
    std::vector<Load> loads;
    long long frames = 0;
    int previousState = app->appState;
    int framesInState = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    // Level loads after the warm-up: the kind every run must get to compare.
    auto comparableLevels = [&] {
        size_t count = 0;
        for (size_t i = kWarmUpLoads; i < loads.size(); ++i) count += loads[i].level;
        return count;
    };
    while (elapsed() < seconds || (comparableLevels() < kComparedLoads && elapsed() < seconds * kMostOvertime)) {
        ofAdvanceClockMillis(16);
        app->update();
        if (frames % 4 == 0) app->draw();
        ++frames;
        ++framesInState;

        const int state = app->appState;
        if (state != previousState) {
            previousState = state;
            framesInState = 0;
        }
        // Measured a second into each menu or level, once its loading is over.
        if (framesInState == kSettleFrames && (state == AppState::Playing || state == AppState::Menu)) {
            // The GL frees the storage of deleted textures once it has finished
            // with them; without this the heap swings by whole pictures.
            glFinish();
            loads.push_back({state == AppState::Playing, frames, residentBytes(),
                             static_cast<long long>(__sanitizer_get_current_allocated_bytes())});
            std::printf("soak: load %zu (%s) at frame %lld: resident %.1f MB, heap %.1f MB\n", loads.size(),
                        state == AppState::Playing ? "level" : "menu", frames, loads.back().resident / 1048576.0,
                        loads.back().heap / 1048576.0);
            std::fflush(stdout);
        }

        if (state == AppState::Menu && framesInState > 30 && app->mainMenu.pendingAction == PendingAction::None) {
            // Mostly the menu's keys; after a while a new or a loaded game.
            if (framesInState > 120) {
                app->mainMenu.pendingAction = random() % 2 ? PendingAction::NewGame : PendingAction::LoadGame;
                app->mainMenu.actionArgument = ofToString(1 + static_cast<int>(random() % 3));
            } else if (random() % 10 == 0) {
                const int menuKeys[] = {OF_KEY_UP, OF_KEY_DOWN, OF_KEY_LEFT, OF_KEY_RIGHT};
                app->keyPressed(menuKeys[random() % 4]);
            }
        } else if (state == AppState::Playing) {
            const int key = keys[random() % 8];
            if (random() % 3 == 0) app->keyPressed(key);
            if (random() % 4 == 0) app->keyReleased(key);
            if (framesInState > 400 && app->map.pendingAction == PendingAction::None) {
                // A level change as a door's script makes it, now and then the way back to the menu.
                if (random() % 5 == 0) {
                    app->map.pendingAction = PendingAction::BackToMenu;
                } else {
                    app->map.save(app->map.descriptionName, static_cast<int>(random() % 2));
                    app->map.pendingAction = PendingAction::ReloadSlot;
                    app->map.actionArgument = ofToString(app->map.saveSlot);
                }
            }
        }
    }

    delete app;
    // Leaks are looked for once while the context is still up, where all that
    // Mesa holds is still reachable, and again at exit (soak.sh), where only
    // Mesa's own, named in the suppressions file, are let through.
    const bool leaked = __lsan_do_recoverable_leak_check() != 0;
    ofHeadlessEnd();
    std::error_code ec;
    fs::remove_all(pattern, ec);

    // A leak raises the floor of the heap from load to load; what a level
    // happens to hold at the moment (sounds, the pictures of one scene or
    // another) only moves it about. So the lowest heap of the last third of
    // the loads of one kind is held against the lowest of the first third.
    // A short run on a busy machine may not get that far; it says so rather
    // than show a floor it never measured.
    bool grew = false;
    char floors[2][64];
    for (int kind = 0; kind < 2; ++kind) {
        std::vector<long long> heaps;
        for (size_t i = kWarmUpLoads; i < loads.size(); ++i)
            if (loads[i].level == (kind == 1)) heaps.push_back(loads[i].heap);
        if (heaps.size() < kComparedLoads) {
            std::snprintf(floors[kind], sizeof floors[kind], "not compared (%zu of %zu loads)", heaps.size(),
                          kComparedLoads);
            continue;
        }
        const size_t third = heaps.size() / 3;
        const long long first = *std::min_element(heaps.begin(), heaps.begin() + third);
        const long long last = *std::min_element(heaps.end() - third, heaps.end());
        std::snprintf(floors[kind], sizeof floors[kind], "%.1f -> %.1f MB", first / 1048576.0, last / 1048576.0);
        if (last > first + kHeapSlackBytes) grew = true;
    }
    std::printf("soak: %.0f s, %lld frames, %zu loads, seed %u; lowest heap, first and last third: "
                "level %s, menu %s%s\n",
                elapsed(), frames, loads.size(), seed, floors[1], floors[0], grew ? " - GREW" : "");
    if (loads.empty()) {
        std::fprintf(stderr, "soak: the menu never came up; the run did not get anywhere\n");
        return 1;
    }
    if (leaked) std::fprintf(stderr, "soak: memory leaked (report above)\n");
    return grew || leaked ? 1 : 0;
}
