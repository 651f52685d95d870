#pragma once
// What every fuzz body shares: a data folder of its own, quiet console lines,
// and a small reader that cuts one input into the values a body needs.
#include <cstddef>
#include <cstdint>
#include <string>

// Made once per process under the system's temporary folder and set as the
// kit's data folder; the game's font is copied in when the build has it.
const std::string& fuzzDataFolder();

// Writes the bytes to a path relative to the data folder, creating folders.
void fuzzWriteFile(const std::string& relativePath, const uint8_t* data, size_t size);
void fuzzWriteFile(const std::string& relativePath, const std::string& bytes);
void fuzzRemoveFile(const std::string& relativePath);

// The kit prints a line for every file it cannot read; millions of them would
// bury the sanitizer's report, so the bodies turn them off.
void fuzzSilenceConsole();

// Takes values from the front of an input; past the end every value is 0.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int32_t int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return static_cast<int32_t>(v);
    }
    float real() {
        // Mostly positions a level can hold, now and then anything at all.
        const int32_t v = int32();
        return (v & 1) ? static_cast<float>(v) : static_cast<float>(v % 20000) / 4.0f;
    }
    // Bytes up to the next `stop` byte (not included), or the rest.
    std::string until(uint8_t stop) {
        std::string out;
        while (pos_ < size_ && data_[pos_] != stop) out += static_cast<char>(data_[pos_++]);
        if (pos_ < size_) ++pos_;
        return out;
    }
    std::string rest() {
        std::string out(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
        pos_ = size_;
        return out;
    }
    size_t left() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
