#include "ofReadAhead.h"

#include <sched.h>
#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <algorithm>

struct ofReadAheadJob::State {
    std::mutex mutex;
    std::condition_variable done;
    enum { Waiting, Running, Done } stage = Waiting;
    std::function<void()> work;
};

ofReadAheadJob::ofReadAheadJob(std::function<void()> work) : state_(std::make_shared<State>()) {
    state_->work = std::move(work);
}

void ofReadAheadJob::runIfWaiting() {
    State& s = *state_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.stage != State::Waiting) return;
        s.stage = State::Running;
    }
    s.work();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stage = State::Done;
        s.work = nullptr;
    }
    s.done.notify_all();
}

void ofReadAheadJob::drop() {
    State& s = *state_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.stage != State::Waiting) return;
        s.stage = State::Done;
        s.work = nullptr;
    }
    s.done.notify_all();
}

void ofReadAheadJob::finish() {
    runIfWaiting();
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.done.wait(lock, [&] { return s.stage == State::Done; });
}

namespace {

int workerCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
    return cpus > 2 ? cpus - 1 : 1;
}

// The queue and its workers; workers leave when the queue is empty and are
// joined before new ones start and when the program ends.
struct Workers {
    std::mutex mutex;
    std::deque<std::shared_ptr<ofReadAheadJob>> queue;
    std::vector<std::thread> threads;

    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.clear();
        }
        joinAll();
    }
    void joinAll() {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        threads.clear();
    }
    void run() {
        for (;;) {
            std::shared_ptr<ofReadAheadJob> job;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (queue.empty()) return;
                job = queue.front();
                queue.pop_front();
            }
            job->runIfWaiting();
        }
    }
};

Workers& workers() {
    static Workers w;
    return w;
}

}  // namespace

void ofReadAheadQueue(const std::vector<std::shared_ptr<ofReadAheadJob>>& jobs) {
    Workers& w = workers();
    // What the last batch has not begun is dropped; what it is running ends first.
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.queue.clear();
    }
    w.joinAll();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.queue.assign(jobs.begin(), jobs.end());
    }
    const int n = std::min(workerCount(), static_cast<int>(jobs.size()));
    for (int i = 0; i < n; ++i) w.threads.emplace_back([&w] { w.run(); });
}

void ofReadAhead(const std::vector<std::string>& pictures, const std::vector<std::string>& sounds) {
    // The sounds are long single decodes: the workers start on them, and on
    // the pictures largest first, while the loads that follow take the
    // smaller ones in their own order, decoding them themselves if need be.
    std::vector<std::shared_ptr<ofReadAheadJob>> jobs = ofSoundReadAheadJobs(sounds);
    std::vector<std::shared_ptr<ofReadAheadJob>> more = ofImageReadAheadJobs(pictures);
    jobs.insert(jobs.end(), more.begin(), more.end());
    ofReadAheadQueue(jobs);
}

ofReadAheadStamp ofReadAheadStampOf(const std::string& fullPath) {
    struct stat st;
    ofReadAheadStamp s;
    if (stat(fullPath.c_str(), &st) != 0) return s;
    s.size = static_cast<long long>(st.st_size);
    // The status change time too: a rewrite moves it even if the file's own
    // time is set back.
    s.changed = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.statusChanged = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.device = static_cast<unsigned long long>(st.st_dev);
    return s;
}

std::vector<std::shared_ptr<ofReadAheadJob>> ofReadAheadLargestFirst(
    std::vector<std::pair<long long, std::shared_ptr<ofReadAheadJob>>> bySize) {
    std::stable_sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::shared_ptr<ofReadAheadJob>> jobs;
    jobs.reserve(bySize.size());
    for (auto& e : bySize) jobs.push_back(std::move(e.second));
    return jobs;
}
