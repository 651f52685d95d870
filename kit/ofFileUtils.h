#pragma once
// Files and line buffers.

#include <fstream>
#include <string>

// A whole file's bytes with a line reader over them. A line ends at LF, CR
// or CR LF; the ending is not part of the line; a last line without an ending
// is read; an empty buffer has no lines.
class ofBuffer {
public:
    ofBuffer();
    explicit ofBuffer(const std::string& bytes);

    void set(const std::string& bytes);
    const std::string& getText() const;
    size_t size() const;

    // True once the read position has reached the end of the data.
    bool isLastLine() const;
    // The next line without its ending; empty at the end of the data.
    std::string getNextLine();
    void resetLineReader();

private:
    std::string data_;
    size_t pos_;
};

// A file in the data folder, usable as a stream once opened.
// Writing goes to a temporary file beside the target, which replaces the
// target only when the file is closed after a complete write, so a crash or a
// full disk never leaves a half-written file where a good one was. Every write
// has a temporary file of its own, so two writers of one file at once (two
// games on one data folder) each replace it whole and the last one holds.
class ofFile : public std::fstream {
public:
    enum Mode { Reference = 0, ReadOnly = 1, WriteOnly = 2 };

    ofFile();
    ofFile(const std::string& path, Mode mode = ReadOnly, bool binary = false);
    ~ofFile() override;

    ofFile(const ofFile&) = delete;
    ofFile& operator=(const ofFile&) = delete;

    // ReadOnly opens nothing when the file does not exist. WriteOnly creates
    // the file or replaces its content on close. binary is accepted and
    // ignored: there is no line-end translation on this platform either way.
    // Reference mode opens no stream; the path is kept for create,
    // readToBuffer and exists.
    bool open(const std::string& path, Mode mode = ReadOnly, bool binary = false);
    // Finishes a write (the target is replaced) or ends a read. True when
    // nothing was lost: the written bytes were flushed, synced to the disk and
    // renamed over the target, or there was no write to finish. False when a
    // write was asked for and did not reach the disk (the file could not be
    // opened, a write, the sync or the rename failed); the target then keeps
    // its old content. Callers that ignore the answer keep working.
    bool close();
    // Creates the file empty when it does not exist; true when it exists after.
    bool create();
    // The whole file; empty when it does not exist or cannot be read.
    ofBuffer readToBuffer();

    const std::string& path() const;
    bool exists() const;

    static bool doesFileExist(const std::string& path, bool relativeToData = true);

private:
    std::string path_;
    std::string tempPath_;
    // The temporary file's descriptor, held locked while the write is under
    // way so that another write can tell a live temporary file from one a
    // killed game left behind.
    int tempFd_ = -1;
    // Removes the temporary file of a write that is not finished.
    void dropTemp();
    Mode mode_;
    // A write was asked for and has not been finished by close yet.
    bool writePending_ = false;
};
