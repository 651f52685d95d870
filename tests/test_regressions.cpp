// Every input the fuzzers ever broke a reader with, and every seed of their
// corpora, run through the same bodies in the ordinary suite. A body aborts on
// a broken promise, so a case that comes back fails here as a crash.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTargets.h"

namespace {

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string path = folder + "/" + e->d_name;
            struct stat st;
            if (e->d_name[0] != '.' && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(path);
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void runAll(const FuzzTarget& target, const std::vector<std::string>& files) {
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::string bytes = readFile(path);
        EXPECT_EQ(0, target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
}

class Regressions : public ::testing::TestWithParam<FuzzTarget> {
protected:
    static void SetUpTestSuite() {
        fuzzSilenceConsole();
        fuzzDataFolder();
    }
};

// The kept findings first, then the seeds: both must run clean.
TEST_P(Regressions, FindingsAndSeedsRunClean) {
    const std::string name = GetParam().name;
    std::vector<std::string> files = filesIn(std::string(QM_REGRESSIONS_DIR) + "/" + name);
    const std::vector<std::string> seeds = filesIn(std::string(QM_CORPUS_DIR) + "/" + name);
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << name;
    files.insert(files.end(), seeds.begin(), seeds.end());
    runAll(GetParam(), files);
}

// The bodies themselves: the empty input and a few plain ones every reader meets.
TEST_P(Regressions, EmptyAndTinyInputs) {
    const std::vector<std::string> inputs = {"", std::string(1, '\0'), "\n", ":", std::string(300, '\xff')};
    for (const std::string& bytes : inputs)
        EXPECT_EQ(0, GetParam().run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<FuzzTarget> allTargets() {
    size_t count = 0;
    const FuzzTarget* t = fuzzTargets(count);
    return std::vector<FuzzTarget>(t, t + count);
}

INSTANTIATE_TEST_SUITE_P(Readers, Regressions, ::testing::ValuesIn(allTargets()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

}  // namespace
