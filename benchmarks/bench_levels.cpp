// The real levels as a player meets them: every level description of the
// built data folder (the main menu's aside) is loaded through the
// application's own loading, then played for a few seconds at its busiest
// place, and each figure is set against its floor:
//   frame  update + clear + draw + glFinish per frame (median, 99th
//          percentile) against the same pictures at the same places drawn
//          with bare GL, frame by frame, interleaved with the game's frames;
//   load   the one update that runs the setup steps against decoding the
//          same pictures and music with libpng and mpg123 one after another;
//   memory the resident set in play against the decoded size of the pictures
//          and sounds held, and its growth from one round of loads to the next.
// Run by hand, through scripts/bench.sh (all cores, then two).
// QM_BENCH_DATA=<folder> plays the data folder there;
// QM_BENCH_VERBOSE=1 prints the resident set at the stages of each load;
// QM_BENCH_SMAPS=<folder> keeps the process's memory map in play there;
// QM_BENCH_FRAMES=<folder> saves the game's and the floor's frame at the
// middle of each level's play as PNGs there.
#include <benchmark/benchmark.h>

#include <mpg123.h>
#include <png.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestData.h"
#include "ofHeadless.h"
#include "ofMain.h"
#include "testApp.h"
#include "vQKConstants.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kW = 1024;
const int kH = 768;
const int kWarmFrames = 30;   // the first frames upload the level's textures
const int kPlayFrames = 480;  // eight seconds at 60 a second
const int kEventFrames = 80;  // one attack, jump or hurt in each stretch
// A new game's parameter line (health and stamina 100, player point 0), slot 1.
const std::string kParameters = vQK::newGameParameters(1);

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

double median(const std::vector<double>& v) { return percentile(v, 0.5); }

// The built data folder, or another one named by QM_BENCH_DATA (to measure
// an older build on the same data).
std::string dataRoot() {
    const char* other = std::getenv("QM_BENCH_DATA");
    return other ? std::string(other) + "/" : builtDataPath("");
}

// Every level description in the data folder but the main menu's.
std::vector<std::string> realLevels() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dataRoot() + "Maps", ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && e.path().extension() == ".vqk" && name != "mainmenu.vqk") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The pictures and sounds of the data folder opened while it watches.
class OpenedFiles {
public:
    explicit OpenedFiles(const std::string& root) : root_(root), fd_(inotify_init1(IN_NONBLOCK)) {
        if (fd_ < 0) return;
        std::error_code ec;
        watch(root_);
        for (const auto& e : fs::recursive_directory_iterator(root_, ec))
            if (e.is_directory()) watch(e.path().string() + "/");
    }
    ~OpenedFiles() {
        if (fd_ >= 0) close(fd_);
    }
    // Data-relative paths of the .png and .mp3 files opened so far.
    std::set<std::string> take() {
        alignas(inotify_event) char buf[64 * 1024];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
                if (ev->len > 0) {
                    const std::string path = dirs_[ev->wd] + ev->name;
                    const std::string ext = fs::path(path).extension().string();
                    if (ext == ".png" || ext == ".mp3") opened_.insert(path.substr(root_.size()));
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
        return opened_;
    }

private:
    void watch(const std::string& dir) {
        const int wd = inotify_add_watch(fd_, dir.c_str(), IN_OPEN);
        if (wd >= 0) dirs_[wd] = dir;
    }
    std::string root_;
    int fd_;
    std::map<int, std::string> dirs_;
    std::set<std::string> opened_;
};

// --- the decode floor -------------------------------------------------------

bool decodePng(const std::string& path, std::vector<unsigned char>& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool decodeMp3(const std::string& path, std::vector<unsigned char>& out) {
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised) return false;
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) return false;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    bool ok = mpg123_open(mh, path.c_str()) == MPG123_OK;
    unsigned char chunk[32768];
    while (ok) {
        size_t done = 0;
        const int err = mpg123_read(mh, chunk, sizeof chunk, &done);
        out.insert(out.end(), chunk, chunk + done);
        if (err == MPG123_DONE) break;
        if (err != MPG123_OK && err != MPG123_NEW_FORMAT) ok = false;
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    return ok;
}

struct Decoded {
    double ms = 0;
    double bytes = 0;
};

// One after the other, each into memory of its own held to the end, as a
// level holds its pictures.
Decoded decodeOneAfterAnother(const std::set<std::string>& files) {
    std::vector<std::vector<unsigned char>> held(files.size());
    Decoded d;
    const auto t0 = Clock::now();
    size_t i = 0;
    for (const std::string& f : files) {
        const std::string path = dataRoot() + f;
        if (fs::path(f).extension() == ".png") decodePng(path, held[i]);
        else decodeMp3(path, held[i]);
        d.bytes += static_cast<double>(held[i].size());
        ++i;
    }
    d.ms = msBetween(t0, Clock::now());
    return d;
}

// --- the frame floor: the same pictures at the same places, bare GL --------

struct Quad {
    int texture;  // index into Floor::textures
    float x, y, w, h, s, t;
    float r, g, b, a;
};

struct FloorFrame {
    float viewX = 0, viewY = 0;  // centre of the view
    std::vector<Quad> quads;
};

class Floor {
public:
    ~Floor() {
        for (auto& kv : names_) glDeleteTextures(1, &kv.second);
    }
    // A texture of its own for a picture, made once (before any timing), of
    // a copy's pixels: asking the game's picture would keep its bytes in
    // memory and stop its file being shared by the next level's loads.
    int textureOf(const void* key, const ofImage& image) {
        auto it = index_.find(key);
        if (it != index_.end()) return it->second;
        ofImage reader = image;
        const ofPixels& pixels = reader.getPixelsRef();
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_RECTANGLE, name);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, pixels.getWidth(), pixels.getHeight(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.getPixels());
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        const int i = static_cast<int>(textures_.size());
        textures_.push_back(name);
        names_[key] = name;
        index_[key] = i;
        return i;
    }

    void draw(const FloorFrame& f) const {
        glClearColor(20 / 255.0f, 20 / 255.0f, 20 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(f.viewX - kW / 2, f.viewX + kW / 2, f.viewY + kH / 2, f.viewY - kH / 2, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glEnable(GL_TEXTURE_RECTANGLE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        for (const Quad& q : f.quads) {
            glBindTexture(GL_TEXTURE_RECTANGLE, textures_[q.texture]);
            glColor4f(q.r, q.g, q.b, q.a);
            glBegin(GL_QUADS);
            glTexCoord2f(q.s, q.t);
            glVertex2f(q.x, q.y);
            glTexCoord2f(q.s + q.w, q.t);
            glVertex2f(q.x + q.w, q.y);
            glTexCoord2f(q.s + q.w, q.t + q.h);
            glVertex2f(q.x + q.w, q.y + q.h);
            glTexCoord2f(q.s, q.t + q.h);
            glVertex2f(q.x, q.y + q.h);
            glEnd();
        }
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        glDisable(GL_TEXTURE_RECTANGLE);
        glColor4f(1, 1, 1, 1);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glFinish();
    }

private:
    std::vector<GLuint> textures_;
    std::map<const void*, GLuint> names_;
    std::map<const void*, int> index_;
};

// A sprite as its quad was last uploaded: place, frame and alpha.
void addSprite(Floor& floor, FloorFrame& f, const ofImage& image, const vQKSprite& s, float x, float y) {
    const ofMesh& m = s.mesh;
    if (!image.isAllocated() || m.getTexCoords().size() < 4 || m.getColors().size() < 4) return;
    const ofVec2f t0 = m.getTexCoords()[0], t3 = m.getTexCoords()[3];
    const ofFloatColor c = m.getColors()[0];
    f.quads.push_back({floor.textureOf(&image, image), x, y, t3.x - t0.x, t3.y - t0.y, t0.x, t0.y, c.r, c.g, c.b, c.a});
}

void addPicture(Floor& floor, FloorFrame& f, ofImage& image, float x, float y, float w, float h) {
    if (!image.isAllocated()) return;
    w = std::min(w, image.getWidth());
    h = std::min(h, image.getHeight());
    if (w <= 0 || h <= 0) return;
    f.quads.push_back({floor.textureOf(&image, image), x, y, w, h, 0, 0, 1, 1, 1, 1});
}

float barWidth(int value) { return static_cast<float>(value * 4.925 + 33); }

// What vQKMap::draw drew this frame, read back from the level: the text (the
// HUD's "0" and marks, the text-box lines) is left out.
FloorFrame recordFrame(Floor& floor, vQKMap& map, ofVec3f view) {
    FloorFrame f;
    f.viewX = view.x;
    f.viewY = view.y;
    f.quads.push_back({floor.textureOf(&map.background, map.background), 0, 0,
                       static_cast<float>(map.sceneWidth), static_cast<float>(map.sceneHeight), 0, 0, 1, 1, 1,
                       map.sceneAlpha});
    const float heroY = map.hero.getYPos();
    auto characters = [&](bool behind) {
        for (vQKNPC& n : map.npcs)
            if (n.active && (n.getYPos() <= heroY) == behind)
                addSprite(floor, f, n.image, n, n.xPos, n.yPos);
        for (vQKEnemy& e : map.enemies)
            if (e.active && (e.getYPos() <= heroY) == behind)
                addSprite(floor, f, e.image, e, e.xPos, e.yPos);
    };
    characters(true);
    ofImage& sheet = map.hero.sheets[map.hero.currentSheet];
    addSprite(floor, f, sheet, map.hero, map.hero.xPos, map.hero.yPos);
    characters(false);
    if (!map.upperLayerPath.empty())
        addSprite(floor, f, map.upperLayer.image, map.upperLayer, 0, 0);
    const float left = map.camX - kW / 2, top = map.camY - kH / 2;
    addPicture(floor, f, map.subBarImage, left + 112, top + 720, 1e9f, 1e9f);
    for (int k = 0; k < vQKMap::itemIconCount; ++k)
        addPicture(floor, f, map.itemIcons[k], left + 395 + 46.0f * k, top + 737, 1e9f, 1e9f);
    addPicture(floor, f, map.healthOverlay, left + 112, top + 721, barWidth(map.hero.health), 23);
    addPicture(floor, f, map.staminaOverlay, left + 112, top + 743, barWidth(map.hero.stamina), 24);
    addSprite(floor, f, map.textBox.image, map.textBox, map.textBox.xPos,
              map.textBox.yPos);
    return f;
}

// --- the application, offscreen ---------------------------------------------

struct Harness {
    bool ok = false;
    std::unique_ptr<testApp> app;
    double baseMB = 0;
    double menuDecodedBytes = 0;
    std::set<std::string> menuFiles;

    Harness() {
        ofSetDataPathRoot(dataRoot());
        // Game time runs on the kit's clock, a frame's worth a frame: animation
        // and fades see 60 frames a second however long a frame takes here,
        // and the loading indicator's sleeps move that clock, not the wall's.
        ofUseManualClock(1000);
        if (!ofHeadlessBegin(kW, kH)) return;
        baseMB = residentMB();
        app.reset(new testApp());
        OpenedFiles menuOpened(dataRoot());
        app->setup();
        for (int i = 0; i < 2000 && app->appState != AppState::Menu; ++i) frame();
        menuFiles = menuOpened.take();
        menuDecodedBytes = decodeOneAfterAnother(menuFiles).bytes;
        ok = app->appState == AppState::Menu;
    }
    ~Harness() {
        app.reset();
        ofHeadlessEnd();
    }

    void advanceClock() {
        static int n = 0;
        ofAdvanceClockMillis(++n % 3 == 0 ? 16 : 17);
    }
    void frame() {
        app->update();
        app->draw();
        glFinish();
        advanceClock();
    }
};

Harness& harness() {
    static Harness h;
    return h;
}

struct Load {
    double updateMs = 0;       // the update that ran setup steps 2 to 4
    double firstDrawMs = 0;    // the level's first frame drawn
    double firstFrameMs = 0;   // the level's first frame, its update and drawing
    double loadingDrawMax = 0; // the slowest frame drawn on the way
    // The slowest frame of the loading screen, update and drawing, but for
    // the update that runs the setup steps (updateMs).
    double loadingFrameMax = 0;
    double descriptionMs = 0;  // reading the description, when the game starts or loads
    int frames = 0;
    std::set<std::string> files;
};

// A game loaded as the menu or a door starts one: the description first, then
// frames at the window's pace until the level plays.
Load loadLevel(Harness& h, const std::string& level) {
    Load r;
    OpenedFiles files(dataRoot());
    testApp& app = *h.app;
    app.setAppState(AppState::LoadingLevel);
    auto t0 = Clock::now();
    app.loadLevel(level, kParameters);
    r.descriptionMs = msBetween(t0, Clock::now());
    auto deadline = Clock::now();
    const bool verbose = std::getenv("QM_BENCH_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "%s: before load %.1f MB\n", level.c_str(), residentMB());
    for (; r.frames < 2000 && app.appState != AppState::Playing; ++r.frames) {
        const int stepBefore = app.map.setupStep;
        t0 = Clock::now();
        app.update();
        const double ms = msBetween(t0, Clock::now());
        const bool steps = stepBefore != 4 && app.map.setupStep == 4;
        if (steps) {
            r.updateMs = ms;
            if (verbose) std::fprintf(stderr, "  after the setup steps %.1f MB\n", residentMB());
        }
        const bool playing = app.appState == AppState::Playing;
        t0 = Clock::now();
        app.draw();
        glFinish();
        const double drawMs = msBetween(t0, Clock::now());
        const double frameMs = drawMs + (steps ? 0 : ms);
        if (playing) {
            r.firstDrawMs = drawMs;
            r.firstFrameMs = frameMs;
        } else {
            r.loadingDrawMax = std::max(r.loadingDrawMax, drawMs);
            r.loadingFrameMax = std::max(r.loadingFrameMax, frameMs);
        }
        if (playing && verbose) std::fprintf(stderr, "  after the first draw %.1f MB\n", residentMB());
        h.advanceClock();
        deadline += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(deadline);
    }
    r.files = files.take();
    return r;
}

// The place of the level whose view holds the most characters and enemies
// (ties: the most of their area), and a hero position there that the
// collision image allows.
void goToBusiestPlace(vQKMap& map) {
    struct Box {
        float x, y, w, h;
    };
    std::vector<Box> boxes;
    for (vQKNPC& n : map.npcs)
        if (n.active) boxes.push_back({n.xPos, n.yPos, float(n.width), float(n.height)});
    for (vQKEnemy& e : map.enemies)
        if (e.active) boxes.push_back({e.xPos, e.yPos, float(e.width), float(e.height)});
    float bestX = map.camX, bestY = map.camY;
    int bestCount = -1;
    double bestArea = -1;
    for (int cy = kH / 2; cy <= std::max(kH / 2, map.sceneHeight - kH / 2); cy += 32) {
        for (int cx = kW / 2; cx <= std::max(kW / 2, map.sceneWidth - kW / 2); cx += 32) {
            int count = 0;
            double area = 0;
            for (const Box& b : boxes) {
                const float ix = std::min(b.x + b.w, cx + kW / 2.0f) - std::max(b.x, cx - kW / 2.0f);
                const float iy = std::min(b.y + b.h, cy + kH / 2.0f) - std::max(b.y, cy - kH / 2.0f);
                if (ix > 0 && iy > 0) {
                    ++count;
                    area += double(ix) * iy;
                }
            }
            if (count > bestCount || (count == bestCount && area > bestArea)) {
                bestCount = count;
                bestArea = area;
                bestX = float(cx);
                bestY = float(cy);
            }
        }
    }
    // The camera aims 128 pixels right of and below the hero's corner.
    float hx = bestX - 128, hy = bestY - 128;
    for (int r = 0; r <= 800; r += 16) {
        bool found = false;
        for (int dy = -r; dy <= r && !found; dy += 16) {
            for (int dx = -r; dx <= r && !found; dx += 16) {
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                if (map.positionAllowed(bestX - 128 + dx, bestY - 128 + dy, HeroState::Walk, 256, 256)) {
                    hx = bestX - 128 + dx;
                    hy = bestY - 128 + dy;
                    found = true;
                }
            }
        }
        if (found) break;
    }
    map.hero.setPosition(hx, hy);
    map.camX = hx + 128;
    map.camY = hy + 128;
    map.camera.setPosition(map.camX, map.camY, map.camZ);
}

// The player's part of frame n: walk a diagonal and back, and in each stretch
// one attack, one jump or one hit, each a switch of the hero's sheet there
// and back.
void playerInput(vQKMap& map, int n) {
    static const int arrows[4] = {359, 357, 358, 356};  // down, up, right, left
    const int stretch = n / kEventFrames, at = n % kEventFrames;
    const int arrow = arrows[stretch % 4];
    if (at < 30 && at % 2 == 0) map.keyPressed(arrow);  // held: the key repeats
    if (at == 30) map.keyReleased(arrow);
    if (at == 34) {
        switch (stretch % 3) {
            case 0: map.keyPressed(120); map.keyReleased(120); break;  // attack
            case 1: map.keyPressed(122); map.keyReleased(122); break;  // jump
            default: map.hero.getAttacked(1, map.hero.xPos + 40, map.hero.yPos + 40); break;  // hurt
        }
    }
    // The hero stays alive and on this level whatever the slimes do.
    map.hero.health = std::max(map.hero.health, 20);
    map.pendingAction = PendingAction::None;
}

struct Play {
    std::vector<double> game, floor;
    std::vector<double> steady;  // the frames without a sheet switch
    double switchMax = 0;        // the slowest frame with one
    int switches = 0;
    double residentMB = 0;
    int floorDiffering = -1;  // pixels where the floor's frame differs from the game's, mid-play
};

// Pixels whose colour differs between two frames of the same size.
int differingPixels(const ofPixels& a, const ofPixels& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::memcmp(a.getPixels() + i, b.getPixels() + i, 3) != 0) ++n;
    return n;
}

void savePng(const std::string& path, const ofPixels& frame) {
    std::vector<unsigned char> rgba(frame.getPixels(), frame.getPixels() + frame.size());
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the target keeps blended alpha
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.getWidth());
    image.height = static_cast<png_uint_32>(frame.getHeight());
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
}

Play play(Harness& h, const std::string& level) {
    Play p;
    const char* frames = std::getenv("QM_BENCH_FRAMES");
    vQKMap& map = h.app->map;
    goToBusiestPlace(map);
    for (int n = 0; n < kWarmFrames; ++n) h.frame();
    // In play, before the floor makes textures of its own.
    p.residentMB = residentMB();
    if (const char* smaps = std::getenv("QM_BENCH_SMAPS")) {
        std::ifstream in("/proc/self/smaps");
        std::ofstream(std::string(smaps) + "/" + level + ".smaps") << in.rdbuf();
    }
    Floor floor;
    for (int n = 0; n < kPlayFrames; ++n) {
        const int sheetBefore = map.hero.currentSheet;
        const ofVec3f view = map.camera.getPosition();
        // The keys arrive between frames and count in the frame they start.
        auto t0 = Clock::now();
        playerInput(map, n);
        map.update();
        ofBackground(20, 20, 20, 255);
        map.draw();
        glFinish();
        const double ms = msBetween(t0, Clock::now());
        FloorFrame f = recordFrame(floor, map, view);
        h.advanceClock();
        p.game.push_back(ms);
        if (map.hero.currentSheet != sheetBefore) {
            ++p.switches;
            p.switchMax = std::max(p.switchMax, ms);
        } else {
            p.steady.push_back(ms);
        }
        const bool middle = n == kPlayFrames / 2;
        ofPixels gameFrame;
        if (middle) gameFrame = ofHeadlessGrabPixels();
        // The floor's frame right after the game's, under the same load.
        t0 = Clock::now();
        floor.draw(f);
        p.floor.push_back(msBetween(t0, Clock::now()));
        if (middle) {
            const ofPixels floorFrame = ofHeadlessGrabPixels();
            p.floorDiffering = differingPixels(gameFrame, floorFrame);
            if (frames) {
                savePng(std::string(frames) + "/" + level + ".game.png", gameFrame);
                savePng(std::string(frames) + "/" + level + ".floor.png", floorFrame);
            }
        }
    }
    return p;
}

// The files whose pictures and sounds the level holds: those its load opened,
// and those of pictures it shares with what earlier loads opened (the hero's
// sheets, the HUD); the menu's count on their own, unless the level opened
// them too (its music).
std::set<std::string> levelHolds(const Harness& h, const Load& load) {
    std::set<std::string> files = load.files;
    const std::string root = dataRoot();
    for (const std::string& full : ofImageFilesShown())
        if (full.compare(0, root.size(), root) == 0) files.insert(full.substr(root.size()));
    for (const std::string& f : h.menuFiles)
        if (!load.files.count(f)) files.erase(f);
    return files;
}

void BM_Level(benchmark::State& state, std::string level) {
    Harness& h = harness();
    if (!h.ok) {
        state.SkipWithError("no offscreen context, or the main menu did not load");
        return;
    }
    for (auto _ : state) {
        const Load load = loadLevel(h, level);
        if (h.app->appState != AppState::Playing) {
            state.SkipWithError("the level did not reach play");
            return;
        }
        const Decoded floor = decodeOneAfterAnother(load.files);
        const Play p = play(h, level);
        const double rss = p.residentMB;
        state.SetIterationTime(median(p.game) / 1000.0);

        state.counters["frame_p50"] = median(p.game);
        state.counters["frame_p99"] = percentile(p.game, 0.99);
        state.counters["frame_max"] = percentile(p.game, 1.0);
        state.counters["floor_p50"] = median(p.floor);
        state.counters["floor_p99"] = percentile(p.floor, 0.99);
        state.counters["ratio_p99"] = percentile(p.game, 0.99) / percentile(p.floor, 0.99);
        state.counters["steady_p99"] = percentile(p.steady, 0.99);
        state.counters["switch_max"] = p.switchMax;
        state.counters["floor_diff_px"] = p.floorDiffering;
        state.counters["first_draw"] = load.firstDrawMs;
        state.counters["loading_draw_max"] = load.loadingDrawMax;
        state.counters["first_frame"] = load.firstFrameMs;
        state.counters["loading_frame_max"] = load.loadingFrameMax;
        state.counters["switches"] = p.switches;
        state.counters["load"] = load.updateMs;
        state.counters["load_floor"] = floor.ms;
        state.counters["load_ratio"] = load.updateMs / floor.ms;
        state.counters["description"] = load.descriptionMs;
        state.counters["rss_MB"] = rss;
        const double heldMB = (decodeOneAfterAnother(levelHolds(h, load)).bytes + h.menuDecodedBytes) / (1024.0 * 1024.0);
        state.counters["decoded_MB"] = heldMB;
        state.counters["rss_ratio"] = rss / heldMB;
        state.counters["base_MB"] = h.baseMB;
    }
}

// Rounds of loading every level in turn: the resident set after each load,
// round against round.
void BM_LoadRounds(benchmark::State& state) {
    Harness& h = harness();
    const std::vector<std::string> levels = realLevels();
    if (!h.ok || levels.empty()) {
        state.SkipWithError("no offscreen context or no levels");
        return;
    }
    const int rounds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<double> first, last;
        for (int r = 0; r < rounds; ++r) {
            for (const std::string& level : levels) {
                loadLevel(h, level);
                // A few frames of play, so the textures are made as in a game.
                for (int n = 0; n < 5; ++n) h.frame();
                (r == 0 ? first : last).push_back(residentMB());
            }
            if (r > 0 && r < rounds - 1) last.clear();
        }
        double growth = 0;
        for (size_t i = 0; i < first.size() && i < last.size(); ++i) growth = std::max(growth, last[i] - first[i]);
        state.counters["rss_first_MB"] = first.empty() ? 0 : first.back();
        state.counters["rss_last_MB"] = last.empty() ? 0 : last.back();
        state.counters["growth_MB"] = growth;
        state.counters["levels"] = static_cast<double>(levels.size());
        state.SetIterationTime(1);
    }
}

const bool registered = [] {
    for (const std::string& level : realLevels())
        benchmark::RegisterBenchmark(("Level/" + level).c_str(), BM_Level, level)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadRounds", BM_LoadRounds)->Arg(3)->Iterations(1)->Repetitions(1)->UseManualTime();
    return true;
}();

}  // namespace
