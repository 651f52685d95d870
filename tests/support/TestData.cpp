/*
 * Gives each test its own temporary data folder. The constructor creates the folder and points the
 * kit's data root at it, the members read and write below it, and the destructor restores the old
 * root and deletes the folder.
 */
#include "TestData.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ofUtils.h"

namespace fs = std::filesystem;

TempDataDir::TempDataDir() : previousRoot_(ofGetDataPathRoot()) {
    std::string pattern = (fs::temp_directory_path() / "quillmoor-test-XXXXXX").string();
    // mkdtemp fills in the Xs inside the string's own buffer and creates the folder; a failure
    // throws before the data root is changed.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // The trailing slash lets callers join root() and a relative path by plain concatenation.
    root_ = pattern + "/";
    ofSetDataPathRoot(root_);
}

TempDataDir::~TempDataDir() {
    // The old root comes back first, and the error code keeps a failed removal from throwing
    // inside the destructor.
    ofSetDataPathRoot(previousRoot_);
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void TempDataDir::write(const std::string& relativePath, const std::string& bytes) const {
    fs::path p = fs::path(root_) / relativePath;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempDataDir::read(const std::string& relativePath) const {
    std::ifstream in(fs::path(root_) / relativePath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempDataDir::exists(const std::string& relativePath) const {
    return fs::exists(fs::path(root_) / relativePath);
}

void TempDataDir::remove(const std::string& relativePath) const {
    std::error_code ec;
    fs::remove(fs::path(root_) / relativePath, ec);
}

std::vector<std::string> TempDataDir::list(const std::string& relativeFolder) const {
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code, a missing folder gives an empty list instead of an exception.
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root_) / relativeFolder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void TempDataDir::copyFromBuiltData(const std::string& relativePath) const {
    fs::path to = fs::path(root_) / relativePath;
    fs::create_directories(to.parent_path());
    // Overwrites an existing copy; a missing source throws, since no error code is passed.
    fs::copy_file(builtDataPath(relativePath), to, fs::copy_options::overwrite_existing);
}

std::string builtDataPath(const std::string& relativePath) {
    return std::string(QM_DATA_DIR) + "/" + relativePath;
}
