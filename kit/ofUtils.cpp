/*
 * Holds the kit's process-wide helpers: resolving names against the data folder, splitting and
 * converting text, a millisecond clock that tests can switch to manual, a shared random engine,
 * and opening web addresses. Each piece of shared state (data root, clock, engine) is a
 * function-local static made on first use. ofSetDataPathRoot must run before paths are resolved if
 * the folder beside the executable is not wanted. On the manual clock, time moves only through
 * ofSleepMillis, ofSetClockMillis and ofAdvanceClockMillis.
 */
#include "ofUtils.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so the opener inherits this process's environment.
extern char** environ;

// ---------------------------------------------------------------- data folder

namespace {

// Falls back to "." when getcwd fails, for example on a path longer than the buffer.
std::string workingDir() {
    char buf[4096];
    return getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string(".");
}

std::string executableDir() {
    char buf[4096];
    // readlink writes no terminator, so the string is built from the returned length; n <= 0 falls
    // back to the working directory.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return workingDir();
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Built on the first call: an executable at /g/game gives "/g/data/". ofSetDataPathRoot assigns
// through this reference.
std::string& dataRoot() {
    static std::string root = executableDir() + "/data/";
    return root;
}

}  // namespace

void ofSetDataPathRoot(const std::string& root) {
    // With working directory /w, "levels" becomes "/w/levels/" and an empty root becomes "/w/./".
    std::string r = root.empty() ? std::string("./") : root;
    if (r.back() != '/') r += '/';
    // Kept absolute, so a name resolved once is recognised and never resolved again.
    if (r[0] != '/') r = workingDir() + "/" + r;
    dataRoot() = r;
}

std::string ofGetDataPathRoot() { return dataRoot(); }

std::string ofToDataPath(const std::string& path, bool /*makeAbsolute*/) {
    // The root is absolute already; a path that is absolute (or was resolved
    // before) stays as it is, so resolving twice is harmless.
    if (!path.empty() && path[0] == '/') return path;
    // No normalisation: "Maps/a.vqk" becomes root + "Maps/a.vqk", and an empty path gives the root
    // itself.
    return dataRoot() + path;
}

// ----------------------------------------------------------------------- text

std::vector<std::string> ofSplitString(const std::string& source, const std::string& delimiter,
                                       bool ignoreEmpty, bool trim) {
    std::vector<std::string> fields;
    // Trim runs before the empty test, so with both flags a field of blanks only is dropped.
    auto add = [&](std::string field) {
        if (trim) {
            size_t b = field.find_first_not_of(" \t\r\n");
            size_t e = field.find_last_not_of(" \t\r\n");
            field = b == std::string::npos ? std::string() : field.substr(b, e - b + 1);
        }
        if (!(ignoreEmpty && field.empty())) fields.push_back(field);
    };
    if (delimiter.empty()) {
        add(source);
        return fields;
    }
    // "a::b:" split at ":" gives "a", "", "b", "": a trailing delimiter leaves a trailing empty
    // field.
    size_t start = 0;
    while (true) {
        size_t at = source.find(delimiter, start);
        if (at == std::string::npos) {
            add(source.substr(start));
            break;
        }
        add(source.substr(start, at - start));
        // Skipping the whole delimiter means overlapping matches are not found: "aaa" split at
        // "aa" gives "" and "a".
        start = at + delimiter.size();
    }
    return fields;
}

namespace {

size_t skipBlanks(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int ofToInt(const std::string& text) {
    size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    bool any = false;
    while (i < text.size() && isDigit(text[i])) {
        any = true;
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps long digit runs from overflowing and lets "-2147483648"
        // read exactly INT_MIN; a positive value that large is clamped to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
        ++i;
    }
    // A sign alone or a non-digit start, such as "-" or "abc", reads 0.
    if (!any) return 0;
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float ofToFloat(const std::string& text) {
    // Only a plain decimal number counts (no hex, inf or nan), read up to the
    // first character that cannot continue it.
    size_t i = skipBlanks(text);
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    // Digits are counted across both parts, so ".5" and "5." are numbers while "." and "-." read
    // 0.
    while (i < text.size() && isDigit(text[i])) { ++i; ++digits; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) { ++i; ++digits; }
    }
    if (digits == 0) return 0.0f;
    // The exponent is taken only when a digit follows: "1e" and "1e+" read as 1.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    // Only the scanned span is parsed, so trailing text such as "3px" cannot fail the extraction;
    // the classic locale keeps "." as the decimal point.
    std::istringstream in(text.substr(start, i - start));
    in.imbue(std::locale::classic());
    // Straight into a float: one rounding, and a number too large for a
    // float reads as the largest one.
    float value = 0.0f;
    in >> value;
    return value;
}

bool ofToBool(const std::string& text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    // Otherwise "1", " +1" and "1abc" are true; "2" and "yes" are false.
    return ofToInt(text) == 1;
}

std::string ofToString(int value) { return std::to_string(value); }
std::string ofToString(unsigned value) { return std::to_string(value); }
std::string ofToString(long value) { return std::to_string(value); }
std::string ofToString(unsigned long value) { return std::to_string(value); }
std::string ofToString(float value) {
    std::ostringstream out;
    // The classic locale keeps "." as the decimal point whatever the global locale is.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}
std::string ofToString(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}
// "1" and "0" read back through ofToBool as true and false.
std::string ofToString(bool value) { return value ? "1" : "0"; }
std::string ofToString(const std::string& value) { return value; }

bool ofIsStringInString(const std::string& haystack, const std::string& needle) {
    // An empty needle is found in any haystack.
    return haystack.find(needle) != std::string::npos;
}

// ----------------------------------------------------------------------- time

namespace {

using SteadyClock = std::chrono::steady_clock;

// start is taken when the clock is first touched; manualMillis is read only while manual is true.
struct KitClock {
    SteadyClock::time_point start = SteadyClock::now();
    bool manual = false;
    long long manualMillis = 0;
};

KitClock& kitClock() {
    static KitClock clock;
    return clock;
}

}  // namespace

int ofGetElapsedTimeMillis() {
    KitClock& c = kitClock();
    long long ms = c.manual
        ? c.manualMillis
        : std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - c.start).count();
    // Clamped to the int range.
    return static_cast<int>(std::clamp<long long>(ms, INT_MIN, INT_MAX));
}

void ofSleepMillis(int millis) {
    // Zero or negative returns at once, neither sleeping nor moving the manual clock.
    if (millis <= 0) return;
    KitClock& c = kitClock();
    if (c.manual) {
        c.manualMillis += millis;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

void ofUseManualClock(int startMillis) {
    kitClock().manual = true;
    // ofUseRealClock later resumes from the real start, not from manualMillis; setting or
    // advancing the manual value while the real clock runs has no effect until manual mode
    // returns.
    kitClock().manualMillis = startMillis;
}

void ofUseRealClock() { kitClock().manual = false; }

bool ofIsManualClock() { return kitClock().manual; }

void ofSetClockMillis(int millis) { kitClock().manualMillis = millis; }

void ofAdvanceClockMillis(int millis) { kitClock().manualMillis += millis; }

// --------------------------------------------------------------------- chance

namespace {

std::mt19937& randomEngine() {
    // Seeded once from random_device; ofSeedRandom reseeds it for repeatable sequences.
    static std::mt19937 engine(std::random_device{}());
    return engine;
}

}  // namespace

// A negative max is swapped below, so ofRandom(-3) draws from [-3, 0).
float ofRandom(float max) { return ofRandom(0.0f, max); }

float ofRandom(float min, float max) {
    // Equal bounds return min without drawing, so the engine's sequence does not advance.
    if (min == max) return min;
    if (max < min) std::swap(min, max);
    std::uniform_real_distribution<float> dist(min, max);
    float value = dist(randomEngine());
    // The distribution may round up to max in single precision.
    return value < max ? value : min;
}

void ofSeedRandom(unsigned seed) { randomEngine().seed(seed); }

// -------------------------------------------------------------------- desktop

void ofLaunchBrowser(const std::string& url) {
    bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) {
        std::cerr << "ofLaunchBrowser: refused to open \"" << url << "\": only http and https addresses\n";
        return;
    }
    // The address is one argument of the opener, never seen by a shell.
    const char* opener = "xdg-open";
    // The argument array's type requires non-const pointers.
    char* const argv[] = {const_cast<char*>(opener), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // The opener is looked up on PATH; a nonzero result means it did not start, not what it did
    // with the address.
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        std::cerr << "ofLaunchBrowser: could not start " << opener << " for \"" << url << "\"\n";
        return;
    }
    // Reap the opener in the background so it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        // The opener's exit status is collected and discarded.
        waitpid(pid, &status, 0);
    }).detach();
}
