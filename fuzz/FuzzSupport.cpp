/*
 * Gives every fuzz body one scratch data folder per process, plus file writes and removals
 * relative to it. The first call to fuzzDataFolder makes the folder, sets it as the kit's data
 * path root and has it removed at exit. fuzzWriteFile and fuzzRemoveFile call fuzzDataFolder
 * themselves, so any of them may come first.
 */
#include "FuzzSupport.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "ofUtils.h"

namespace {

void makeFolders(const std::string& path) {
    // Starts at index 1 so a leading slash gives no empty prefix; each prefix up to a slash is
    // made, and failures on folders that already exist are ignored. For "/tmp/a/b/x.png" it makes
    // /tmp, /tmp/a and /tmp/a/b, never x.png.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0755);
}

void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    // A missing source copies nothing and reports nothing.
    if (!in) return;
    makeFolders(to);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
}

std::string& madeFolder() {
    static std::string path;
    return path;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

void removeMadeFolder() {
    // FTW_DEPTH visits a folder's contents before the folder, so std::remove finds it empty;
    // FTW_PHYS removes links without following them.
    if (!madeFolder().empty()) ::nftw(madeFolder().c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string makeFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    // Shared memory keeps millions of small writes off the disk.
    struct stat st;
    if (!(tmp && *tmp) && ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) base = "/dev/shm";
    std::string pattern = base + "/qm-fuzz-XXXXXX";
    // mkdtemp rewrites the Xs in place, which is why the pattern must be a writable string.
    if (!::mkdtemp(&pattern[0])) std::abort();
    // The path is stored before the exit handler is registered, so removal always has a name to
    // work on.
    madeFolder() = pattern;
    std::atexit(removeMadeFolder);
    std::string root = pattern + "/data/";
    ::mkdir((pattern + "/data").c_str(), 0755);
#ifdef QM_DATA_DIR
    copyFile(std::string(QM_DATA_DIR) + "/Scripts/PalatinoLinotype.ttf", root + "Scripts/PalatinoLinotype.ttf");
#endif
    return root;
}

}  // namespace

const std::string& fuzzDataFolder() {
    static const std::string root = [] {
        std::string r = makeFolder();
        // The root ends in a slash, so relative paths are simply appended to it.
        ofSetDataPathRoot(r);
        return r;
    }();
    return root;
}

void fuzzWriteFile(const std::string& relativePath, const uint8_t* data, size_t size) {
    const std::string path = fuzzDataFolder() + relativePath;
    makeFolders(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void fuzzWriteFile(const std::string& relativePath, const std::string& bytes) {
    fuzzWriteFile(relativePath, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void fuzzRemoveFile(const std::string& relativePath) { std::remove((fuzzDataFolder() + relativePath).c_str()); }

void fuzzSilenceConsole() {
    static std::ofstream nowhere;  // never opened: every write is dropped
    std::cerr.rdbuf(nowhere.rdbuf());
    std::cout.rdbuf(nowhere.rdbuf());
}
