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
#include <map>
#include <memory>
#include <utility>

#include "ofUtils.h"

// One piece of work that a worker or the caller of finish runs, once.
class ofReadAheadJob {
public:
    explicit ofReadAheadJob(std::function<void()> work);
    // Runs the work here unless a worker has begun it; then it is done.
    void finish();
    // For a worker: runs the work unless someone has begun it.
    void runIfWaiting();
    // Not wanted any more: never runs unless it has begun.
    void drop();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Hands jobs to the workers, in order: one fewer than the processors this
// process may run on, at least one.
void ofReadAheadQueue(const std::vector<std::shared_ptr<ofReadAheadJob>>& jobs);

// The jobs of each kind for ofReadAhead, which drops the entries of the last
// call that no load took.
std::vector<std::shared_ptr<ofReadAheadJob>> ofImageReadAheadJobs(const std::vector<std::string>& paths);
std::vector<std::shared_ptr<ofReadAheadJob>> ofSoundReadAheadJobs(const std::vector<std::string>& paths);

// What tells whether a file changed between the reading ahead and the load:
// a file rewritten in place moves its times, one renamed over it has another
// inode. size is -1 for a file that was not there.
struct ofReadAheadStamp {
    long long size = -1;
    long long changed = 0;
    long long statusChanged = 0;
    unsigned long long inode = 0;
    unsigned long long device = 0;
    bool operator==(const ofReadAheadStamp& o) const {
        return size == o.size && changed == o.changed && statusChanged == o.statusChanged && inode == o.inode &&
               device == o.device;
    }
};
ofReadAheadStamp ofReadAheadStampOf(const std::string& fullPath);

// The jobs, largest file first: those are the long decodes.
std::vector<std::shared_ptr<ofReadAheadJob>> ofReadAheadLargestFirst(
    std::vector<std::pair<long long, std::shared_ptr<ofReadAheadJob>>> bySize);

// What one kind of load (pictures, sounds) has read ahead, by full path,
// until a load takes it. Used from the loading thread only; the workers see
// only their job's own result.
template <typename Result>
class ofReadAheadCache {
public:
    using Decode = std::function<void(const std::string& fullPath, Result& into)>;
    explicit ofReadAheadCache(Decode decode) : decode_(std::move(decode)) {}

    // Forgets what the last start read ahead and no load took (a worker
    // running one keeps what it needs), and makes a job for each of these
    // paths, relative to the data folder.
    std::vector<std::shared_ptr<ofReadAheadJob>> start(const std::vector<std::string>& paths) {
        entries_.clear();
        std::vector<std::pair<long long, std::shared_ptr<ofReadAheadJob>>> bySize;
        for (const std::string& path : paths) {
            const std::string full = ofToDataPath(path);
            if (path.empty() || entries_.count(full)) continue;
            Entry& entry = entries_[full];
            entry.stamp = ofReadAheadStampOf(full);
            entry.result = std::make_shared<Result>();
            entry.job = std::make_shared<ofReadAheadJob>(
                [decode = decode_, full, result = entry.result] { decode(full, *result); });
            bySize.push_back({entry.stamp.size, entry.job});
        }
        return ofReadAheadLargestFirst(std::move(bySize));
    }

    // What was read ahead of this file, waiting for its job if need be, and
    // forgotten here; null when it was not read ahead, was not there, or has
    // changed since: the load then reads it itself.
    std::shared_ptr<Result> take(const std::string& fullPath) {
        auto it = entries_.find(fullPath);
        if (it == entries_.end()) return nullptr;
        Entry entry = std::move(it->second);
        entries_.erase(it);
        entry.job->finish();
        if (entry.stamp.size < 0 || !(entry.stamp == ofReadAheadStampOf(fullPath))) return nullptr;
        return entry.result;
    }

    // A load that needs nothing of this file after all.
    void forget(const std::string& fullPath) {
        auto it = entries_.find(fullPath);
        if (it == entries_.end()) return;
        it->second.job->drop();
        entries_.erase(it);
    }

private:
    struct Entry {
        std::shared_ptr<ofReadAheadJob> job;
        ofReadAheadStamp stamp;
        std::shared_ptr<Result> result;
    };
    Decode decode_;
    std::map<std::string, Entry> entries_;
};
