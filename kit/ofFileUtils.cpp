#include "ofFileUtils.h"

#include <cstdio>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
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
        tempPath_ = path_ + ".tmp";
        std::fstream::open(tempPath_, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!is_open()) tempPath_.clear();
    }
    return is_open();
}

bool ofFile::close() {
    const bool writeAsked = writePending_;
    writePending_ = false;
    if (!is_open()) return !writeAsked;
    if (mode_ != WriteOnly || tempPath_.empty()) {
        std::fstream::close();
        return true;
    }
    flush();
    bool written = good();
    std::fstream::close();
    written = written && !fail();
    if (written) {
        // Make the bytes durable before the rename makes them the save.
        int fd = ::open(tempPath_.c_str(), O_RDONLY);
        written = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
    }
    written = written && std::rename(tempPath_.c_str(), path_.c_str()) == 0;
    if (written) {
        // Best effort: some file systems refuse to sync a folder, and the new
        // content is in place either way.
        std::string dir = path_.substr(0, path_.rfind('/') + 1);
        int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    } else {
        std::remove(tempPath_.c_str());
    }
    tempPath_.clear();
    return written;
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
