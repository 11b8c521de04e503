// The harness's own behaviour where the machine, not the program, fails: a file system too full to
// capture a run's output, or a Windows program that Wine never started, is named as the harness's
// error, never taken for the program's outcome.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// An environment variable set for the life of the object, and given back after.
class Variable {
 public:
  Variable(const char* name, const std::string& value) : name_(name) {
    const char* own = getenv(name);
    if (own != nullptr) saved_ = own;
    had_ = own != nullptr;
    setenv(name, value.c_str(), 1);
  }
  ~Variable() {
    if (had_) {
      setenv(name_, saved_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  const char* name_;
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
    const Variable base("TMPDIR", full.path());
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

// A run of the Windows program under its launcher that fails with nothing on standard output never
// reached the program, which writes its outcome there in every case: Wine's failure, said as the
// harness's own. A run that wrote an outcome, one that succeeded, and a Linux program's are the
// program's.
TEST(Harness, AWindowsRunThatNeverReachedTheProgramIsTheHarnessesOwnError) {
  const TempDir scratch;
  // Stands in for Wine running the program on a wrong argument: the usage text, status 1.
  const std::string outcome = scratch.Write("outcome", "#!/bin/sh\necho usage\nexit 1\n");
  ASSERT_EQ(chmod(outcome.c_str(), 0755), 0) << strerror(errno);
  struct Case {
    const char* program;
    std::string launcher;
    bool harness_error;
  };
  const Case cases[] = {
      {"addrpeek.exe", "false", true},
      {"addrpeek.exe", outcome, false},
      {"addrpeek.exe", "true", false},
      {"addrpeek", "false", false},
  };
  for (const Case& run : cases) {
    SCOPED_TRACE(std::string(run.program) + " under " + run.launcher);
    const Variable program("ADDRPEEK_EXE", run.program);
    const Variable launcher("ADDRPEEK_LAUNCHER", run.launcher);
    if (run.harness_error) {
      EXPECT_NONFATAL_FAILURE(RunTool({}), "Wine did not run the program");
    } else {
      RunTool({});  // (the harness's error would fail this test)
    }
  }
}

}  // namespace
