// Running flxtool as a user does, a separate process in a directory of its own per test, and
// reading back what it wrote, for the tests of every command.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "anim/animencoder.h"

namespace floxa::test {

struct ToolOutcome {
    int code;
    std::string out, err;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

// Frame n of a store that `frames --raw` wrote (rows bottom-up, each padded to 4 bytes) as
// width x height indices, top row first; empty when the store is too short to hold it, so that a
// store cut short fails the comparison instead of being read past its end.
inline std::vector<std::uint8_t> StoredFrame(const std::vector<std::uint8_t>& store, int width, int height,
                                             std::size_t n) {
    const int stride = (width + 3) / 4 * 4;
    if (store.size() < (n + 1) * std::size_t(stride) * std::size_t(height)) return {};
    std::vector<std::uint8_t> frame;
    for (int y = height - 1; y >= 0; --y) {
        const auto row = store.begin() + static_cast<std::ptrdiff_t>(n * stride * height + y * stride);
        frame.insert(frame.end(), row, row + width);
    }
    return frame;
}

inline std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t{b[3]} << 24;
}

struct WavContents {
    std::string problem;  // the first problem met; empty for a sound file
    std::uint32_t rate = 0;
    std::vector<std::uint8_t> samples;
};

// An 8-bit mono WAV file, read as a strict RIFF reader walks it: every chunk within the file, one
// pad byte after a chunk of odd length, and the RIFF size ending at the file's end.
inline WavContents ReadWav(const std::filesystem::path& path) {
    const std::string wav = ReadText(path);
    WavContents read;
    if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0) {
        read.problem = "no RIFF WAVE";
        return read;
    }
    if (Le32(wav, 4) != wav.size() - 8) {
        read.problem = "RIFF size " + std::to_string(Le32(wav, 4)) + " in a file of " + std::to_string(wav.size());
        return read;
    }
    bool format = false, data = false;
    for (std::size_t at = 12; at < wav.size() && read.problem.empty();) {
        if (wav.size() - at < 8) {
            read.problem = "a chunk header cut off at " + std::to_string(at);
            break;
        }
        const std::string id = wav.substr(at, 4);
        const std::uint32_t size = Le32(wav, at + 4);
        const std::size_t padded = std::size_t{size} + (size & 1);
        if (padded > wav.size() - at - 8) {
            read.problem = "chunk " + id + " of " + std::to_string(size) + " runs past the end";
        } else if (id == "fmt ") {
            format = size >= 16 && wav[at + 8] == 1 && wav[at + 10] == 1 && wav[at + 22] == 8;
            read.rate = Le32(wav, at + 12);
        } else if (id == "data") {
            data = true;
            read.samples.assign(wav.begin() + at + 8, wav.begin() + at + 8 + size);
            if (size & 1 && wav[at + 8 + size] != 0) read.problem = "a pad byte that is not 0";
        }
        at += 8 + padded;
    }
    if (read.problem.empty()) read.problem = !format ? "no 8-bit mono PCM format chunk" : !data ? "no data chunk" : "";
    return read;
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the process, suite and test, so that tests of the same name in other
        // suites, or in another build's run at the same time, keep to their own directories.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("flxtool_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = dir_ / name;
        EXPECT_TRUE(WriteFileBytes(path.string(), bytes));
        return path.string();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Any program of the test's, run through the shell with its output kept; one that hangs (on a
    // FIFO, say) is stopped rather than holding up the tests. `limits` is shell text run before
    // it, such as a memory limit.
    ToolOutcome Run(const std::string& command, const std::string& limits = "") {
        const std::string line =
            "(" + limits + " exec timeout 120 " + command + ") >" + Path("out") + " 2>" + Path("err");
        const int status = std::system(line.c_str());
        return {WEXITSTATUS(status), ReadText(dir_ / "out"), ReadText(dir_ / "err")};
    }
    ToolOutcome Tool(const std::string& args, const std::string& limits = "") {
        return Run(std::string(FLXTOOL_PATH) + " " + args, limits);
    }

    std::filesystem::path dir_;
};

}  // namespace floxa::test
