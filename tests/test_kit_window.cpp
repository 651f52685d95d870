// The desktop window under a virtual X server: the frame loop, key delivery
// (a held arrow key), Escape, ofExit and window shape. Skipped when Xvfb or
// xdotool is missing, unless CI is set.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TestEnvironment.h"
#include "TestSound.h"
#include "ofMain.h"
#include "ofSoundDevice.h"

extern char** environ;

namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

// Waits for a child for at most the given time; kills it if it is still there.
int reap(pid_t pid, std::chrono::milliseconds limit) {
    if (pid <= 0) return -1;
    auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// A virtual X server of our own for the suite, with a quick key repeat.
class VirtualScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!onPath("Xvfb") || !onPath("xdotool")) return;
        // Xvfb picks a free display number itself and writes it to fd 3, so
        // suites running side by side never share a server.
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        // -terminate: the server goes when its last client does, so it never
        // outlives this process, however the process ends.
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-terminate", "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp", "-ardelay", "200", "-arinterval", "30", nullptr};
        pid_t pid = 0;
        int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        struct pollfd wait = {fds[0], POLLIN, 0};
        while (spawned == 0 && poll(&wait, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (spawned != 0) return;
        std::string display = ":" + number;
        Display* d = number.empty() ? nullptr : XOpenDisplay(display.c_str());
        if (!d) {
            kill(pid, SIGTERM);
            reap(pid, std::chrono::milliseconds(3000));
            return;
        }
        held_ = d;  // keeps the server up between the suite's windows
        server_ = pid;
        setenv("DISPLAY", display.c_str(), 1);
    }
    static void TearDownTestSuite() {
        if (server_ == 0) return;
        XCloseDisplay(held_);
        held_ = nullptr;
        kill(server_, SIGTERM);
        reap(server_, std::chrono::milliseconds(3000));
        server_ = 0;
        unsetenv("DISPLAY");
    }
    void SetUp() override {
        if (server_ == 0) QM_SKIP_UNLESS_CI("needs Xvfb and xdotool");
    }
    static pid_t server_;
    static Display* held_;
};
pid_t VirtualScreen::server_ = 0;
Display* VirtualScreen::held_ = nullptr;

struct Event {
    char kind;  // 'P' press, 'R' release
    int key;
    bool operator==(const Event& o) const { return kind == o.kind && key == o.key; }
};

// What the application saw, kept by the test beyond the application's life.
struct Seen {
    std::vector<Event> events;
    std::vector<std::pair<int, int>> sizes;
    int setups = 0, updates = 0, draws = 0, exits = 0;
    int background[3] = {-1, -1, -1};
    bool destroyed = false;
};

// Records what the kit delivers; from the third frame on, a typist plays the keys.
struct Recorder : ofBaseApp {
    Seen* seen = nullptr;
    std::vector<std::string> typistCommand;
    int exitAtUpdate = 0;
    int exitStatus = 0;
    pid_t typist = 0;
    ofSoundPlayer music;

    void setup() override {
        ++seen->setups;
        ofSetFrameRate(60);
        ofSetWindowTitle("kit window test");
        // Playing to the end, so every way out has a sound device to close.
        music.loadSound(soundFixture("tone440_1s.mp3"));
        music.setLoop(true);
        music.setVolume(0.0f);
        music.play();
    }
    void update() override {
        ++seen->updates;
        if (seen->updates == 3 && !typistCommand.empty()) typist = spawn(typistCommand);
        if (seen->updates == exitAtUpdate) ofExit(exitStatus);
        if (seen->updates > 60 * 30) ofExit(99);  // a bound only: a status no test expects
    }
    void draw() override {
        ++seen->draws;
        ofBackground(20, 40, 60, 255);
        unsigned char px[4] = {0, 0, 0, 0};
        glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        for (int c = 0; c < 3; ++c) seen->background[c] = px[c];
    }
    void exit() override { ++seen->exits; }
    void keyPressed(int key) override { seen->events.push_back({'P', key}); }
    void keyReleased(int key) override { seen->events.push_back({'R', key}); }
    void windowResized(int w, int h) override {
        seen->sizes.push_back({w, h});
        ofSetWindowShape(1024, 758);  // as the game answers every resize
    }
    ~Recorder() override {
        reap(typist, std::chrono::milliseconds(5000));
        seen->destroyed = true;
    }
};

void run(Recorder* app) {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(app);
}

}  // namespace

TEST_F(VirtualScreen, HeldArrowRepeatsPressesThenOneReleaseAndEscapeEnds) {
    Seen seen;
    Recorder* app = new Recorder;
    app->seen = &seen;
    app->typistCommand = {"xdotool", "search", "--sync", "--name", "kit window test", "windowfocus", "--sync",
                          "keydown", "Right", "sleep", "0.6", "keyup", "Right", "sleep", "0.2",
                          "key", "x", "sleep", "0.2", "key", "Escape"};
    run(app);
    EXPECT_TRUE(seen.destroyed);
    EXPECT_FALSE(ofSoundDeviceIsOpen());
    EXPECT_EQ(seen.setups, 1);
    EXPECT_EQ(seen.exits, 1);
    EXPECT_GT(seen.draws, 3);
    EXPECT_EQ(seen.background[0], 20);
    EXPECT_EQ(seen.background[1], 40);
    EXPECT_EQ(seen.background[2], 60);
    ASSERT_FALSE(seen.events.empty());
    // Presses of the right arrow (the first and the repeats) with no release among them...
    size_t i = 0;
    while (i < seen.events.size() && seen.events[i] == Event{'P', OF_KEY_RIGHT}) ++i;
    EXPECT_GE(i, 3u) << "the held key should repeat";
    // ...then its one release, a tap of x, and Escape, after which nothing more comes.
    std::vector<Event> rest(seen.events.begin() + static_cast<long>(i), seen.events.end());
    std::vector<Event> want = {{'R', OF_KEY_RIGHT}, {'P', 'x'}, {'R', 'x'}, {'P', OF_KEY_ESC}};
    EXPECT_EQ(rest, want);
    // The first size is the one asked for; the answer to it sticks.
    ASSERT_GE(seen.sizes.size(), 2u);
    EXPECT_EQ(seen.sizes[0], std::make_pair(1024, 768));
    EXPECT_EQ(seen.sizes.back(), std::make_pair(1024, 758));
    EXPECT_LE(seen.sizes.size(), 3u) << "answering a resize must not start another";
    EXPECT_EQ(ofGetWindowWidth(), 1024);
    EXPECT_EQ(ofGetWindowHeight(), 758);
}

TEST_F(VirtualScreen, ExitEndsTheProgramWithItsStatusAfterTheCurrentCallback) {
    // The program ends, so it runs in a child process of its own; what the
    // application saw comes back on the child's error output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Reporter : Recorder {
        ~Reporter() override {
            std::fprintf(stderr, "setups %d updates %d draws %d exits %d\n", seen->setups, seen->updates,
                         seen->draws, seen->exits);
        }
    };
    auto runUntilExit = [](int status) {
        Seen seen;
        Reporter* app = new Reporter;
        app->seen = &seen;
        app->exitAtUpdate = 5;
        app->exitStatus = status;
        run(app);
        std::fprintf(stderr, "ofRunApp returned\n");
        std::exit(100);
    };
    // The frame that asked to end is not drawn; the application is told and
    // destroyed; nothing follows (OpenAL would report a device left open).
    EXPECT_EXIT(runUntilExit(3), testing::ExitedWithCode(3), "setups 1 updates 5 draws 4 exits 1\n$");
    EXPECT_EXIT(runUntilExit(0), testing::ExitedWithCode(0), "setups 1 updates 5 draws 4 exits 1\n$");
}

namespace {
// Runs a program to its end, bounded in time; its exit status, or -1.
int runToEnd(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
    return reap(spawn(args), limit);
}

bool isColour(const unsigned char* p, int r, int g, int b, int tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}
}  // namespace

TEST_F(VirtualScreen, DemoShowsPictureAndTextThroughTheCameraAndQuitsOnEscape) {
    const std::string demo = std::string(QM_DATA_DIR) + "/../kitdemo";
    if (access(demo.c_str(), X_OK) != 0) QM_SKIP_UNLESS_CI("kitdemo not built");
    if (!onPath("import")) QM_SKIP_UNLESS_CI("needs ImageMagick's import");
    char shotDir[] = "/tmp/kitdemo-shot-XXXXXX";
    ASSERT_NE(mkdtemp(shotDir), nullptr);
    const std::string shot = std::string(shotDir) + "/screen.png";

    pid_t pid = spawn({demo});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(runToEnd({"xdotool", "search", "--sync", "--name", "kit demo"}, std::chrono::seconds(20)), 0);
    // Screenshots until a drawn frame shows (bounded), then look at it.
    ofImage screen;
    bool drawn = false;
    for (int tries = 0; tries < 50 && !drawn; ++tries) {
        runToEnd({"import", "-window", "kit demo", shot}, std::chrono::seconds(10));
        if (screen.loadImage(shot) && screen.getWidth() >= 1024)
            drawn = isColour(screen.getPixels() + (10 * static_cast<int>(screen.getWidth()) + 10) * 4, 20, 20, 20, 0);
        if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Focus first, then a plain key: a key sent to a named window would go by
    // XSendEvent, and the window is gone before the key-up.
    EXPECT_EQ(runToEnd({"xdotool", "search", "--name", "kit demo", "windowfocus", "--sync"}, std::chrono::seconds(20)), 0);
    EXPECT_EQ(runToEnd({"xdotool", "key", "Escape"}, std::chrono::seconds(20)), 0);
    EXPECT_EQ(reap(pid, std::chrono::seconds(20)), 0) << "the demo should end cleanly on Escape";
    std::remove(shot.c_str());
    rmdir(shotDir);
    ASSERT_TRUE(drawn) << "no frame of the demo showed up";

    const int w = static_cast<int>(screen.getWidth());
    auto px = [&](int x, int y) { return screen.getPixels() + (static_cast<size_t>(y) * w + x) * 4; };
    // The board's top-left cell and its right neighbour, where the camera puts them.
    EXPECT_TRUE(isColour(px(384, 200), 40, 170, 160, 0));
    EXPECT_TRUE(isColour(px(383, 200), 20, 20, 20, 0));
    EXPECT_TRUE(isColour(px(384 + 32, 200), 230, 120, 30, 0));
    EXPECT_TRUE(isColour(px(639, 455), 40, 170, 160, 0));
    EXPECT_TRUE(isColour(px(640, 455), 20, 20, 20, 0));
    // The line of text: yellow ink above its baseline at y 700, none below the descenders.
    int yellow = 0, inkBelow = 0;
    for (int y = 670; y < 720; ++y)
        for (int x = 30; x < 600; ++x) {
            const unsigned char* p = px(x, y);
            if (isColour(p, 255, 255, 0, 0)) ++yellow;
            if (y > 707 && !isColour(p, 20, 20, 20, 0)) ++inkBelow;
        }
    EXPECT_GT(yellow, 100);
    EXPECT_EQ(inkBelow, 0);
}
