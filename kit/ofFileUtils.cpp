#include "ofFileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "ofUtils.h"

// ---------------------------------------------------------------------- buffer

ofBuffer::ofBuffer() : pos_(0) {}

ofBuffer::ofBuffer(const std::string& bytes) : data_(bytes), pos_(0) {}

void ofBuffer::set(const std::string& bytes) {
    data_ = bytes;
    pos_ = 0;
}

const std::string& ofBuffer::getText() const { return data_; }

size_t ofBuffer::size() const { return data_.size(); }

bool ofBuffer::isLastLine() const { return pos_ >= data_.size(); }

std::string ofBuffer::getNextLine() {
    if (pos_ >= data_.size()) return std::string();
    size_t end = data_.find_first_of("\r\n", pos_);
    if (end == std::string::npos) {
        std::string line = data_.substr(pos_);
        pos_ = data_.size();
        return line;
    }
    std::string line = data_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (data_[end] == '\r' && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    return line;
}

void ofBuffer::resetLineReader() { pos_ = 0; }

// ------------------------------------------------------------------------ file

namespace {

// A write's temporary file is "<name>.tmp." and six of these beside <name>.
const char kTempMark[] = ".tmp.";
const char kTempLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kTempTail = 6;

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isTempName(const char* entry, const std::string& prefix) {
    const size_t length = std::strlen(entry);
    if (length != prefix.size() + kTempTail || prefix.compare(0, prefix.size(), entry, prefix.size()) != 0)
        return false;
    for (size_t i = prefix.size(); i < length; ++i)
        if (!std::memchr(kTempLetters, entry[i], sizeof kTempLetters - 1)) return false;
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

// Removes the temporary files of `path` that no writer holds: those of a
// game killed while saving.
void removeLeftTemps(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string prefix = nameOf(path) + kTempMark;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTempName(entry->d_name, prefix)) continue;
        const std::string full = folder + entry->d_name;
        const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(full.c_str(), &named) == 0 && sameFile(held, named))
            ::unlink(full.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Makes a new temporary file beside `path`, made by this call alone and held
// locked under its name; its mode is what a plain new file gets. -1 when none
// can be made.
int makeTemp(const std::string& path, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char bytes[kTempTail];
        if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
            // No random source: the process, the time and the attempt still differ between writers.
            timespec t;
            ::clock_gettime(CLOCK_REALTIME, &t);
            unsigned long long mix = static_cast<unsigned long long>(t.tv_nsec) * 0x9E3779B97F4A7C15ULL ^
                                     static_cast<unsigned long long>(::getpid()) << 20 ^ attempt;
            for (unsigned char& b : bytes) b = static_cast<unsigned char>(mix >>= 8);
        }
        std::string candidate = path + kTempMark;
        for (unsigned char b : bytes) candidate += kTempLetters[b % (sizeof kTempLetters - 1)];
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST) return -1;
            continue;
        }
        // Another write's clean-up can take the file in the moment before it
        // is held; then it is dropped and another one made. (Where the file
        // system has no locks, none is held, and no clean-up takes it either.)
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat held, named;
        if (!taken && ::fstat(fd, &held) == 0 && ::stat(candidate.c_str(), &named) == 0 && sameFile(held, named)) {
            tempPath = candidate;
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

}  // namespace

ofFile::ofFile() : mode_(Reference) {}

ofFile::ofFile(const std::string& path, Mode mode, bool binary) : mode_(Reference) {
    open(path, mode, binary);
}

ofFile::~ofFile() { close(); }

bool ofFile::open(const std::string& path, Mode mode, bool /*binary*/) {
    close();
    path_ = ofToDataPath(path, false);
    mode_ = mode;
    if (mode == ReadOnly) {
        std::fstream::open(path_, std::ios::in | std::ios::binary);
    } else if (mode == WriteOnly) {
        writePending_ = true;
        removeLeftTemps(path_);
        tempFd_ = makeTemp(path_, tempPath_);
        if (tempFd_ >= 0) std::fstream::open(tempPath_, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!is_open()) dropTemp();
    }
    return is_open();
}

void ofFile::dropTemp() {
    if (tempFd_ < 0) return;
    // Gone before the lock is let go, so no one else sees it unheld.
    ::unlink(tempPath_.c_str());
    ::close(tempFd_);
    tempFd_ = -1;
    tempPath_.clear();
}

bool ofFile::close() {
    const bool writeAsked = writePending_;
    writePending_ = false;
    if (!is_open()) {
        dropTemp();
        return !writeAsked;
    }
    if (mode_ != WriteOnly || tempFd_ < 0) {
        std::fstream::close();
        return true;
    }
    flush();
    bool written = good();
    std::fstream::close();
    written = written && !fail();
    // Make the bytes durable before the rename makes them the file.
    written = written && ::fsync(tempFd_) == 0;
    written = written && std::rename(tempPath_.c_str(), path_.c_str()) == 0;
    if (!written) {
        dropTemp();
        return false;
    }
    // Renamed while still held, so the name never shows an unheld file.
    ::close(tempFd_);
    tempFd_ = -1;
    tempPath_.clear();
    // Best effort: some file systems refuse to sync a folder, and the new
    // content is in place either way.
    int dfd = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool ofFile::create() {
    if (path_.empty()) return false;
    if (!exists()) {
        std::ofstream out(path_, std::ios::out | std::ios::binary);
    }
    return exists();
}

ofBuffer ofFile::readToBuffer() {
    if (path_.empty()) return ofBuffer();
    // Read from the path itself, so a file opened for writing reads what is saved.
    std::ifstream in(path_, std::ios::in | std::ios::binary);
    if (!in) return ofBuffer();
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return ofBuffer(bytes.str());
}

const std::string& ofFile::path() const { return path_; }

bool ofFile::exists() const {
    struct stat st;
    return !path_.empty() && ::stat(path_.c_str(), &st) == 0;
}

bool ofFile::doesFileExist(const std::string& path, bool relativeToData) {
    std::string full = relativeToData ? ofToDataPath(path, false) : path;
    struct stat st;
    return ::stat(full.c_str(), &st) == 0;
}
