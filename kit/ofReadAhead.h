#pragma once
// Reading ahead: pictures and sounds a caller is about to load are decoded on
// worker threads meanwhile, and the load that asks for one takes it from there
// (or decodes it itself if no worker has begun it yet). What is loaded, when,
// and what it prints stay those of the load itself; the reading ahead only
// shortens it. A file changed since it was read ahead is read again.

#include <string>
#include <vector>

// Forgets what an earlier call read ahead and no load took, then starts on
// these (paths relative to the data folder). Pictures are PNGs as
// ofImage::loadImage reads them; sounds MP3s as ofSoundPlayer::loadSound does.
void ofReadAhead(const std::vector<std::string>& pictures, const std::vector<std::string>& sounds);

// --- inside the kit ---------------------------------------------------------
#include <functional>
#include <memory>

// One piece of work that a worker or the caller of finish runs, once.
class ofReadAheadJob {
public:
    explicit ofReadAheadJob(std::function<void()> work);
    // Runs the work here unless a worker has begun it; then it is done.
    void finish();
    // For a worker: runs the work unless someone has begun it.
    void runIfWaiting();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Hands jobs to the workers, in order: one fewer than the processors this
// process may run on, at least one.
void ofReadAheadQueue(const std::vector<std::shared_ptr<ofReadAheadJob>>& jobs);

// The jobs of each kind for ofReadAhead, which drops the entries of the last
// call that no load took; pictures come largest file first.
std::vector<std::shared_ptr<ofReadAheadJob>> ofImageReadAheadJobs(const std::vector<std::string>& paths);
std::vector<std::shared_ptr<ofReadAheadJob>> ofSoundReadAheadJobs(const std::vector<std::string>& paths);

// A file's size and change time, to tell whether it changed between the
// reading ahead and the load.
struct ofReadAheadStamp {
    long long size = -1;
    long long changed = 0;
    long long statusChanged = 0;
    bool operator==(const ofReadAheadStamp& o) const {
        return size == o.size && changed == o.changed && statusChanged == o.statusChanged;
    }
};
ofReadAheadStamp ofReadAheadStampOf(const std::string& fullPath);
