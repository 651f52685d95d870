#pragma once
// Small data folders for tests: each test gets its own temporary folder as the
// kit's data folder, and writes into it exactly the files its case needs.

#include <string>
#include <vector>

class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::string& root() const { return root_; }
    // Writes bytes to a path relative to the folder, creating folders on the way.
    void write(const std::string& relativePath, const std::string& bytes) const;
    std::string read(const std::string& relativePath) const;
    bool exists(const std::string& relativePath) const;
    void remove(const std::string& relativePath) const;
    // The names in a folder of it, sorted; none when it is not a folder.
    std::vector<std::string> list(const std::string& relativeFolder = "") const;
    // Copies a file of the built data folder (generated art, font) into this one.
    void copyFromBuiltData(const std::string& relativePath) const;

private:
    std::string root_;
    std::string previousRoot_;
};

// Path of a file in the data folder the build produced.
std::string builtDataPath(const std::string& relativePath);
