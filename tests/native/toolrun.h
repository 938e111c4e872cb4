// Running flxtool as a user does, a separate process in a directory of its own per test, for the
// tests of the commands that make and export animations.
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

    // Any program of the test's, run through the shell with its output kept; one that hangs is
    // stopped rather than holding up the tests.
    ToolOutcome Run(const std::string& command) {
        const std::string line = "(exec timeout 120 " + command + ") >" + Path("out") + " 2>" + Path("err");
        const int status = std::system(line.c_str());
        return {WEXITSTATUS(status), ReadText(dir_ / "out"), ReadText(dir_ / "err")};
    }
    ToolOutcome Tool(const std::string& args) { return Run(std::string(FLXTOOL_PATH) + " " + args); }

    std::filesystem::path dir_;
};

}  // namespace floxa::test
