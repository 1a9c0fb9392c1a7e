// The room a process's cgroups leave it, read from a fake cgroup tree: the
// least that the limits of its own group and of every group above it leave.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/guard/memory_headroom.hpp"

namespace zentrope {
namespace {

constexpr std::uint64_t kNone = UINT64_MAX;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// A directory of groups, removed at the end of the test.
class FakeCgroupTree : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("zentrope-cgroups-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Writes `text` into the file `name` of the group `group` ("" is the root).
    void write(const std::string& hierarchy, const std::string& group, const std::string& name,
               const std::string& text) {
        const std::filesystem::path directory = root_ / hierarchy / group;
        std::filesystem::create_directories(directory);
        std::ofstream(directory / name) << text;
    }

    std::uint64_t room(const std::string& self_cgroup) {
        return cgroup_headroom_from(self_cgroup, (root_ / "unified").string(), (root_ / "memory").string());
    }

    std::filesystem::path root_;
};

TEST_F(FakeCgroupTree, Version2TakesTheLeastRoomFromTheOwnGroupUpToTheRoot) {
    // A systemd unit with MemoryMax under a slice with a larger limit.
    write("unified", "", "cgroup.controllers", "memory\n");
    write("unified", "user.slice", "memory.max", "max\n");
    write("unified", "user.slice/app.slice", "memory.max", std::to_string(4096 * kMiB) + "\n");
    write("unified", "user.slice/app.slice", "memory.current", std::to_string(1024 * kMiB) + "\n");
    write("unified", "user.slice/app.slice/run.service", "memory.max", std::to_string(512 * kMiB) + "\n");
    write("unified", "user.slice/app.slice/run.service", "memory.current", std::to_string(100 * kMiB) + "\n");
    write("unified", "user.slice/app.slice/run.service", "memory.stat",
          "anon 80000000\nfile 20000000\ninactive_file " + std::to_string(20 * kMiB) + "\nactive_file 0\n");
    EXPECT_EQ(room("0::/user.slice/app.slice/run.service\n"), (512 - 100 + 20) * kMiB);
    // The parent's room is the lesser once its usage grows.
    write("unified", "user.slice/app.slice", "memory.current", std::to_string(3800 * kMiB) + "\n");
    EXPECT_EQ(room("0::/user.slice/app.slice/run.service\n"), 296 * kMiB);
    // At the root alone (a container with its own cgroup namespace) nothing
    // limits; neither does a group without files.
    EXPECT_EQ(room("0::/\n"), kNone);
    EXPECT_EQ(room("0::/user.slice/other.service\n"), kNone);
}

TEST_F(FakeCgroupTree, Version1ReadsTheMemoryControllersGroup) {
    write("memory", "", "memory.limit_in_bytes", "9223372036854771712\n");
    write("memory", "docker", "memory.limit_in_bytes", "9223372036854771712\n");
    write("memory", "docker/abc", "memory.limit_in_bytes", std::to_string(256 * kMiB) + "\n");
    write("memory", "docker/abc", "memory.usage_in_bytes", std::to_string(56 * kMiB) + "\n");
    write("memory", "docker/abc", "memory.stat", "cache 0\ninactive_file 999\ntotal_inactive_file 0\n");
    const std::string self = "12:pids:/docker/abc\n4:cpu,cpuacct:/docker/abc\n3:memory:/docker/abc\n0::/\n";
    EXPECT_EQ(room(self), 200 * kMiB);
    // Mounted from the container's own group, whose outside path is no
    // directory under the mount: the mount's root holds the limit.
    write("memory", "", "memory.limit_in_bytes", std::to_string(64 * kMiB) + "\n");
    write("memory", "", "memory.usage_in_bytes", std::to_string(60 * kMiB) + "\n");
    EXPECT_EQ(room("3:memory:/docker/elsewhere\n"), 4 * kMiB);
    // Usage beyond the limit leaves nothing.
    write("memory", "", "memory.usage_in_bytes", std::to_string(65 * kMiB) + "\n");
    EXPECT_EQ(room("3:memory:/\n"), 0u);
}

TEST_F(FakeCgroupTree, BothHierarchiesAndUnreadableTextsGiveTheLeast) {
    write("unified", "a", "memory.max", std::to_string(300 * kMiB) + "\n");
    write("memory", "b", "memory.limit_in_bytes", std::to_string(200 * kMiB) + "\n");
    EXPECT_EQ(room("0::/a\n5:memory:/b\n"), 200 * kMiB);  // no usage file: the limit itself
    EXPECT_EQ(room("0::/a"), 300 * kMiB);                   // no final newline
    EXPECT_EQ(room(""), kNone);
    EXPECT_EQ(room("garbage\n0:/a\n::\n0::/../outside\n"), kNone);
}

}  // namespace
}  // namespace zentrope
