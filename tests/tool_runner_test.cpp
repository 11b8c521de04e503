// The harness's own behaviour where the machine, not the program, fails: a file system too full to
// capture a run's output is named as the harness's error, never taken for the program's outcome.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// TMPDIR set for the life of the object, and given back after.
class ScratchBase {
 public:
  explicit ScratchBase(const std::string& folder) {
    const char* own = getenv("TMPDIR");
    if (own != nullptr) saved_ = own;
    had_ = own != nullptr;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScratchBase() {
    if (had_) {
      setenv("TMPDIR", saved_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  ScratchBase(const ScratchBase&) = delete;
  ScratchBase& operator=(const ScratchBase&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

// Fills the file system of `folder` until it has no room left.
void Fill(const std::string& folder) {
  const int fill = open((folder + "/fill").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fill, 0) << strerror(errno);
  const std::string block(4096, 'x');
  while (write(fill, block.data(), block.size()) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC);
  close(fill);
}

TEST(Harness, AFullFileSystemForTheCaptureIsTheHarnessesOwnError) {
  // A small file system of the test's own, in a mount namespace of its own.
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  ASSERT_EQ(unshare(CLONE_NEWNS), 0) << strerror(errno);
  // Its mounts kept from the machine's: where / is no mount point (a chroot), they could not be.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    if (errno == EINVAL) {
      GTEST_SKIP() << "/ is no mount point here (a chroot): a mount would be seen outside the test";
    }
    FAIL() << strerror(errno);
  }
  const TempDir full;
  ASSERT_EQ(mount("tmpfs", full.path().c_str(), "tmpfs", 0, "size=64k"), 0) << strerror(errno);
  Fill(full.path());

  {
    const ScratchBase base(full.path());
    try {
      const ToolResult result = RunTool({});
      ADD_FAILURE() << "the run was taken for an outcome: status " << result.status << ", output '"
                    << result.out << "'";
    } catch (const std::runtime_error& error) {
      const std::string said = error.what();
      EXPECT_NE(said.find("no room to capture the run's output in " + full.path()),
                std::string::npos)
          << said;
    }
  }
  EXPECT_EQ(umount(full.path().c_str()), 0) << strerror(errno);
}

}  // namespace
