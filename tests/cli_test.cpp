// The tool end to end: every outcome, byte for byte, with small fixture files made by each test.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli_expectations.h"
#include "temp_dir.h"
#include "tool_runner.h"

#ifndef ADDRPEEK_WINDOWS_HELPER
#define ADDRPEEK_WINDOWS_HELPER ""  // the build has no Windows programs to test
#endif

namespace {

struct Outcome {
  std::string what;
  std::vector<std::string> args;
  std::string out;
  int status;
};

void ExpectOutcomes(const std::vector<Outcome>& outcomes) {
  for (const Outcome& o : outcomes) {
    const ToolResult result = RunTool(o.args);
    EXPECT_EQ(result.out, o.out) << o.what;
    EXPECT_EQ(result.status, o.status) << o.what;
    EXPECT_EQ(result.err, "") << o.what;
  }
}

class Cli : public testing::Test {
 protected:
  TempDir dir_;
  const std::string mac_ = dir_.Write("mac.bin", AddressFile() + Filler(234));
};

TEST_F(Cli, EachOutcomePrintsItsTextAndStatus) {
  const std::string short21 = dir_.Write("short21.bin", Filler(21));
  const std::string last22 = dir_.Write("last22.bin", AddressFile());
  const std::string six = dir_.Write("six.bin", std::string("\x00\x0A\xFF\x10\x09\xA0", 6));
  const std::string empty = dir_.Write("empty.bin", "");
  const std::string missing = dir_.Path("missing.bin");
  const std::string usage = Usage();

  ExpectOutcomes({
      {"no arguments", {}, usage, 1},
      {"one argument", {mac_}, usage, 1},
      {"three arguments", {mac_, "16", "16"}, usage, 1},
      {"empty file name", {"", "16"}, usage + CrLf("FILE  DON'T EXIST\n\n"), 1},
      {"directory", {dir_.path(), "16"}, NoFile(dir_.path()), 1},
      {"missing file and bad offset", {missing, "abc"}, NoFile(missing), 1},
      {"wildcard name", {dir_.Path("ma?.bin"), "16"}, NoFile(dir_.Path("ma?.bin")), 1},
      {"bad offset", {mac_, "abc"}, BadOffset("abc"), 1},
      {"empty offset", {mac_, ""}, BadOffset(""), 1},
      {"offset -1", {mac_, "-1"}, BadOffset("-1"), 1},
      {"hexadecimal -1", {mac_, "$FFFFFFFF"}, BadOffset("$FFFFFFFF"), 1},
      {"offset too high, shown in decimal", {short21, "0x10"}, TooHigh("16"), 1},
      {"0 on an empty file", {empty, "0"}, TooHigh("0"), 1},
      {"address", {mac_, "16"}, kAddressText, 0},
      {"hexadecimal offset", {mac_, "$10"}, kAddressText, 0},
      {"address at the very end", {last22, "16"}, kAddressText, 0},
      {"digits with leading zeros", {six, "0"}, "00:0A:FF:10:09:A0", 0},
  });
}

TEST_F(Cli, HostileInputGetsItsExactMessage) {
  const std::string directives = dir_.Path("%s%n%x %d.bin");
  const std::string spaced = dir_.Write("with space.bin", AddressFile());
  const std::string too_long = dir_.Path(std::string(5000, 'n'));
  const std::string loop = dir_.Path("loop");
  ASSERT_EQ(symlink("loop", loop.c_str()), 0);
  const std::string dangling = dir_.Path("dangling");
  ASSERT_EQ(symlink("nowhere.bin", dangling.c_str()), 0);
  const std::string usage = Usage();

  ExpectOutcomes({
      {"printf directives in a name", {directives, "0"}, NoFile(directives), 1},
      {"blank in a name", {spaced, "16"}, kAddressText, 0},
      {"name longer than the system allows", {too_long, "0"}, NoFile(too_long), 1},
      {"symbolic link loop", {loop, "0"}, NoFile(loop), 1},
      {"dangling symbolic link", {dangling, "0"}, NoFile(dangling), 1},
      {"trailing slash on a file", {mac_ + "/", "16"}, NoFile(mac_ + "/"), 1},
      {"a dash is a name like any other", {"-", "16"}, NoFile("-"), 1},
      {"leading blanks", {mac_, "  16"}, kAddressText, 0},
      {"trailing blank", {mac_, "16 "}, BadOffset("16 "), 1},
      {"printf directives in an offset", {mac_, "%s%n"}, BadOffset("%s%n"), 1},
      {"largest offset", {mac_, "2147483647"}, TooHigh("2147483647"), 1},
      {"one past it", {mac_, "2147483648"}, BadOffset("2147483648"), 1},
      {"smallest offset", {mac_, "-2147483648"}, TooHigh("-2147483648"), 1},
      {"hexadecimal reads as negative", {mac_, "$80000000"}, TooHigh("-2147483648"), 1},
      {"nine hexadecimal digits", {mac_, "$100000000"}, BadOffset("$100000000"), 1},
  });
}

TEST_F(Cli, FilesThatReportNoSizeAreReadForward) {
  if (IsWindowsTool()) GTEST_SKIP() << "/proc and /dev are Linux files";
  // The kernel reports a size of 0 for /proc/version, which holds a line of text.
  const std::string version = ReadFileBytes("/proc/version");
  ASSERT_GE(version.size(), 6u);
  char first[18];
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(version[i]); };
  (void)snprintf(first, sizeof first, "%02X:%02X:%02X:%02X:%02X:%02X", byte(0), byte(1), byte(2),
                 byte(3), byte(4), byte(5));
  ExpectOutcomes({
      {"/proc/version at 0", {"/proc/version", "0"}, first, 0},
      {"/proc/version past its data", {"/proc/version", "100000"}, TooHigh("100000"), 1},
      // The memory of the reading process, from address 0, which is never mapped: every read
      // fails, whether it takes the address itself or skips towards it.
      {"/proc/self/mem at 0", {"/proc/self/mem", "0"}, CrLf("ERROR reading /proc/self/mem\n\n"), 1},
      {"/proc/self/mem at 16",
       {"/proc/self/mem", "16"},
       CrLf("ERROR reading /proc/self/mem\n\n"),
       1},
      {"/dev/null", {"/dev/null", "0"}, TooHigh("0"), 1},
      {"/dev/zero", {"/dev/zero", "16"}, "00:00:00:00:00:00", 0},
  });
}

TEST_F(Cli, DataEndingBeforeTheReportedSizeIsAReadError) {
  // sysfs reports every attribute as 4096 bytes long while holding a few: the size test passes
  // and the read comes up short. Nothing read must be printed as an address, zeros least of all.
  if (IsWindowsTool()) GTEST_SKIP() << "sysfs is a Linux file system";
  const std::string path = "/sys/devices/system/cpu/online";
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || info.st_size < 22) GTEST_SKIP() << path << " has no size";
  const std::string error = CrLf("ERROR reading " + path + "\n\n");
  ExpectOutcomes({{"sysfs attribute past its data", {path, "16"}, error, 1}});
  // Some bytes, fewer than six: never printed, padded or not.
  const size_t held = ReadFileBytes(path).size();
  if (held < 1 || held > 5) GTEST_SKIP() << path << " holds " << held << " bytes, not 1 to 5";
  ExpectOutcomes({{"sysfs attribute with fewer than six bytes", {path, "0"}, error, 1}});
}

TEST_F(Cli, FileThatCannotBeOpenedIsAnError) {
  std::string path;
  if (geteuid() != 0) {
    path = dir_.Write("locked.bin", Filler(32));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
  } else {
    // Root reads any file whatever its mode; write-only kernel tunables refuse even root.
    path = "/proc/sys/vm/compact_memory";
    FILE* probe = fopen(path.c_str(), "rb");
    if (probe != nullptr) (void)fclose(probe);
    if (probe != nullptr || access(path.c_str(), F_OK) != 0) {
      GTEST_SKIP() << "running as root and " << path << " is missing or readable";
    }
  }
  const ToolResult result = RunTool({path, "0"});
  EXPECT_EQ(result.out, CrLf("ERROR opening " + path + "\n\n"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
}

// A name behind a folder that refuses search cannot be told from a missing one, whatever the
// system calls that ask (statx, or the older stat where a policy refuses statx). Root searches any
// folder, so as root the run is started without the capabilities that let it.
TEST_F(Cli, ANameBehindAFolderThatRefusesSearchDoesNotExist) {
  if (IsWindowsTool()) GTEST_SKIP() << "POSIX permissions";
  const std::string locked = dir_.Path("locked");
  ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
  const std::string inside = dir_.Write("locked/mac.bin", AddressFile());
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  RunOptions options;
  if (geteuid() == 0) {
    options.prefix = {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
    if (system("setpriv --bounding-set=-dac_override,-dac_read_search -- true") != 0) {
      GTEST_SKIP() << "running as root, and setpriv cannot drop root's right to search folders";
    }
    // A launcher started without that right (valgrind, the statx refuser) must still reach the
    // program, which may lie in another user's build folder of mode 700: a copy in this test's
    // folder, which root owns.
    options.program = dir_.Path("addrpeek");
    std::filesystem::copy_file(ToolPath(), options.program);
    std::filesystem::permissions(options.program, std::filesystem::perms::owner_all);
  }
  const ToolResult result = RunTool({inside, "16"}, options);
  EXPECT_EQ(result.out, NoFile(inside));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
}

// Waits until the reader of the pipe `fd` has taken everything written to it. Returns false when
// the reader has gone, or after ten seconds.
bool WaitUntilTaken(int fd) {
  for (int waited = 0; waited < 10000; ++waited) {
    int queued = 0;
    if (ioctl(fd, FIONREAD, &queued) != 0) return false;
    if (queued == 0) return true;
    pollfd reader_gone = {fd, 0, 0};
    if (poll(&reader_gone, 1, 1) != 0) return false;  // POLLERR: no reader left
  }
  return false;
}

// Feeds `pieces` into a FIFO while the tool reads it, each piece once the tool has taken all of
// the one before, so that a read of the tool's ends where a piece ends.
ToolResult RunOnFifo(const TempDir& dir, const std::vector<std::string>& pieces,
                     const std::string& offset) {
  const std::string fifo = dir.Path("fifo");
  unlink(fifo.c_str());
  if (mkfifo(fifo.c_str(), 0600) != 0) return {};
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    bool reading = true;
    for (size_t piece = 0; reading && piece < pieces.size(); ++piece) {
      const std::string& content = pieces[piece];
      reading = WaitUntilTaken(fd);
      for (size_t done = 0; reading && done < content.size();) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        reading = n > 0;  // or the tool stopped reading
        if (reading) done += static_cast<size_t>(n);
      }
    }
    close(fd);
  });
  ToolResult result = RunTool({fifo, offset});
  // Release the writer if the tool never opened the FIFO.
  const int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (unblock >= 0) close(unblock);
  return result;
}

TEST_F(Cli, InputThatCannotSeekIsReadForward) {
  if (IsWindowsTool()) GTEST_SKIP() << "FIFOs are not Windows files";
  (void)signal(SIGPIPE, SIG_IGN);
  const std::string fifo = dir_.Path("fifo");
  struct FifoCase {
    std::string what;
    std::vector<std::string> pieces;
    std::string offset;
    std::string out;
    int status;
  };
  const FifoCase cases[] = {
      {"address", {Filler(16) + kAddress + Filler(10)}, "16", kAddressText, 0},
      {"address after one byte", {Filler(1) + kAddress}, "1", kAddressText, 0},
      {"address past several buffers", {Filler(100000) + kAddress}, "100000", kAddressText, 0},
      // Reads that come back short: the rest is read where the last one ended.
      {"address in two pieces",
       {Filler(16) + kAddress.substr(0, 2), kAddress.substr(2) + Filler(10)},
       "16",
       kAddressText,
       0},
      {"skipped data in pieces", {Filler(5), Filler(11) + kAddress}, "16", kAddressText, 0},
      {"data ends before the address", {Filler(20)}, "16", TooHigh("16"), 1},
  };
  for (const FifoCase& c : cases) {
    const ToolResult result = RunOnFifo(dir_, c.pieces, c.offset);
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(result.status, c.status) << c.what;
  }
}

TEST_F(Cli, FilesOfFourGigabytesAndMoreReadAtEveryOffset) {
  const std::string path = dir_.Path("sparse.bin");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const off_t kEightGiB = off_t{8} << 30;
  const bool made = ftruncate(fd, kEightGiB) == 0 && pwrite(fd, kAddress.data(), 6, 16) == 6 &&
                    pwrite(fd, "\x01\x02\x03\x04\x05\x06", 6, 2147483647) == 6;
  close(fd);
  ASSERT_TRUE(made) << "cannot make a sparse file in " << dir_.path();

  ExpectOutcomes({
      {"near the start", {path, "16"}, kAddressText, 0},
      {"at the largest offset", {path, "2147483647"}, "01:02:03:04:05:06", 0},
      {"a hole reads as zeros", {path, "$10000000"}, "00:00:00:00:00:00", 0},
  });
}

// Negative offsets, by kind of input, as ReadAddressBytes states the rule (address.h).
TEST_F(Cli, NegativeOffsetsReadNothingFromAnyInput) {
  (void)signal(SIGPIPE, SIG_IGN);  // the tool leaves the FIFO's data unread
  const std::string empty = dir_.Write("empty.bin", "");
  const std::string one = dir_.Write("one.bin", "a");
  const std::string four = dir_.Write("four.bin", Filler(4));
  const std::string five = dir_.Write("five.bin", "abcde");
  const std::string sample = std::string(ADDRPEEK_SOURCE_DIR) + "/examples/sample.bin";
  const auto sparse_file = [&](const std::string& name, off_t size) {
    const std::string path = dir_.Path(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool made = fd >= 0 && ftruncate(fd, size) == 0;
    if (fd >= 0) close(fd);
    return made ? path : std::string();
  };
  const std::string sparse = sparse_file("sparse.bin", off_t{8} << 30);
  const std::string three = sparse_file("three.bin", off_t{3} << 30);
  ASSERT_FALSE(sparse.empty() || three.empty()) << "cannot make sparse files in " << dir_.path();
  const std::string fifo = dir_.Path("fifo");  // 20 bytes written into it

  struct Case {
    const char* input;
    std::string path;
    std::string offset;
    bool too_high;  // OFFSET TOO HIGH with the usage text; otherwise ERROR reading
    bool linux_only;
  };
  const Case cases[] = {
      {"an empty file", empty, "-2", true, false},
      {"an empty file", empty, "-5", true, false},
      {"an empty file", empty, "-6", false, false},
      {"one byte", one, "-2", true, false},
      {"four bytes", four, "-2", false, false},
      {"five bytes", five, "-2", false, false},
      {"256 bytes", mac_, "-6", false, false},
      {"256 bytes", mac_, "-7", true, false},
      {"the sample", sample, "-16", true, false},
      {"a sparse file of 8 GiB", sparse, "-7", false, false},
      // The wrapped end, 4 GiB + offset + 6, reaches 3 GiB from -1073741830 down.
      {"a sparse file of 3 GiB", three, "-7", true, false},
      {"a sparse file of 3 GiB", three, "-1073741829", true, false},
      {"a sparse file of 3 GiB", three, "-1073741830", false, false},
      {"a FIFO", fifo, "-2", true, true},
      {"a FIFO", fifo, "-5", true, true},
      {"a FIFO", fifo, "-6", false, true},
      {"a FIFO", fifo, "-7", true, true},
      // Devices that could seek to a negative position and read there least of all.
      {"/dev/zero", "/dev/zero", "-6", false, true},
      {"/dev/zero", "/dev/zero", "-7", true, true},
      {"/dev/urandom", "/dev/urandom", "-6", false, true},
      {"a file of /proc", "/proc/version", "-2", true, true},
  };
  for (const Case& c : cases) {
    if (c.linux_only && IsWindowsTool()) continue;
    const ToolResult result =
        c.path == fifo ? RunOnFifo(dir_, {Filler(20)}, c.offset) : RunTool({c.path, c.offset});
    const std::string expected =
        c.too_high ? TooHigh("" + c.offset + "") : CrLf("ERROR reading " + c.path + "\n\n");
    EXPECT_EQ(result.out, expected) << c.input << " at " << c.offset;
    EXPECT_EQ(result.status, 1) << c.input << " at " << c.offset;
  }
}

TEST_F(Cli, OutputThatCannotBeWrittenIsAFailure) {
  // A full disk, and a pipe whose reader has gone: every outcome ends with status 1, quietly. A
  // message longer than the output's buffer fails while it is printed, before the final flush.
  const std::vector<std::vector<std::string>> runs = {{mac_, "16"},
                                                      {},
                                                      {dir_.Path("missing.bin"), "16"},
                                                      {dir_.Path(std::string(3000, 'n')), "16"}};
  for (const std::vector<std::string>& args : runs) {
    RunOptions to_full;
    to_full.stdout_file = "/dev/full";
    const ToolResult full = RunTool(args, to_full);
    EXPECT_EQ(full.status, 1) << args.size() << " arguments, full disk";
    EXPECT_EQ(full.err, "");

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    RunOptions to_closed_pipe;
    to_closed_pipe.stdout_fd = ends[1];
    const ToolResult closed = RunTool(args, to_closed_pipe);
    close(ends[1]);
    EXPECT_EQ(closed.status, 1) << args.size() << " arguments, closed pipe";
    EXPECT_EQ(closed.err, "");
  }
}

// Failures that another Windows process causes, through a helper that runs the program (see
// tests/hold_win32.cpp): a file held open without read sharing cannot be opened, and a named pipe
// whose writer breaks has ended, as a FIFO does. (A closed pipe and a full disk as standard output
// are in the test above.) What Wine cannot cause is not tested: a disk that fails a read, a file
// whose size the system cannot tell, a console that refuses a write.
TEST_F(Cli, WhatAnotherWindowsProcessCausesEndsAsDocumented) {
  if (!IsWindowsTool()) GTEST_SKIP() << "Windows sharing and named pipes";
  if (std::string(ADDRPEEK_WINDOWS_HELPER).empty()) GTEST_SKIP() << "no MinGW-w64 for the helper";
  const auto helper_runs = [&](std::vector<std::string> args, const std::string& file,
                               const std::string& offset) {
    args.push_back("\"" + WindowsPath(ToolPath()) + "\" " + file + " " + offset);
    RunOptions helper;
    helper.program = ADDRPEEK_WINDOWS_HELPER;
    return RunTool(args, helper);
  };
  const std::string pipe_name = "addrpeek-test-" + std::to_string(getpid());
  const std::string pipe = R"(\\.\pipe\)" + pipe_name;
  struct Case {
    const char* what;
    std::vector<std::string> helper;
    std::string file;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {"held without read sharing",
       {"unshared", mac_},
       mac_,
       CrLf("ERROR opening " + mac_ + "\n\n"),
       1},
      {"a pipe that breaks after the address",
       {"pipe", pipe_name, "0123456789abcdefABCDEF"},
       pipe,
       "41:42:43:44:45:46",
       0},
      {"a pipe that breaks before the address",
       {"pipe", pipe_name, "0123456789abcdefABCD"},
       pipe,
       TooHigh("16"),
       1},
  };
  for (const Case& c : cases) {
    const ToolResult result = helper_runs(c.helper, c.file, "16");
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.err, "") << c.what;
  }
}

// A disk reports its size only to a seek to its end: a loop device over a file of 8 KiB has the
// address in its last six bytes, and one byte further is past its end. (Were the size not taken,
// the disk would be read forward to the same outcomes; a negative offset shows the difference.)
// Setting one up needs root.
TEST_F(Cli, ABlockDeviceIsMeasuredToItsLastByte) {
  if (IsWindowsTool()) GTEST_SKIP() << "a Linux loop device";
  const std::string image = dir_.Write("disk.img", Filler(8192 - 6) + kAddress);
  const std::string command = "losetup --find --show '" + image + "' 2>/dev/null";
  FILE* losetup = popen(command.c_str(), "r");
  ASSERT_NE(losetup, nullptr);
  char line[64] = {};
  const bool attached = fgets(line, sizeof line, losetup) != nullptr;
  const int status = pclose(losetup);
  if (!attached || status != 0) GTEST_SKIP() << "losetup refused (not root, or no loop devices)";
  std::string device = line;
  device.erase(device.find_last_not_of('\n') + 1);
  struct Detach {
    std::string device;
    ~Detach() { (void)system(("losetup -d '" + device + "'").c_str()); }
  } const detach{device};
  ExpectOutcomes({
      {"the last six bytes", {device, "8186"}, kAddressText, 0},
      {"one byte past the end", {device, "8187"}, TooHigh("8187"), 1},
      // Only the size tells these apart from a pipe's: a disk of 8 KiB passes the size test.
      {"-2", {device, "-2"}, CrLf("ERROR reading " + device + "\n\n"), 1},
  });
}

TEST_F(Cli, AFileSizeLimitIsAFailedWrite) {
  // The limit is set in the shell that then becomes the tool, as `ulimit -f` in a script does; a
  // write past it fails like a full disk, instead of the signal that would end the process.
  if (IsWindowsTool() || UsingLauncher()) GTEST_SKIP() << "a POSIX limit, the program run directly";
  const std::vector<std::vector<std::string>> runs = {{mac_, "16"}, {}};
  for (const std::vector<std::string>& args : runs) {
    RunOptions limited;
    limited.program = "/bin/sh";
    limited.stdout_file = dir_.Path("out.txt");
    std::vector<std::string> shell = {"-c", R"(ulimit -f 0 && exec "$0" "$@")", ToolPath()};
    shell.insert(shell.end(), args.begin(), args.end());
    const ToolResult result = RunTool(shell, limited);
    EXPECT_EQ(result.status, 1) << args.size() << " arguments";
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFileBytes(limited.stdout_file), "");
  }
}

// Started with standard input closed, as some daemons and schedulers start programs, the tool gets
// descriptor 0 for the first file it opens: its input, or its own file for the banner.
TEST_F(Cli, AClosedStandardInputChangesNothing) {
  if (IsWindowsTool()) GTEST_SKIP() << "POSIX descriptors";
  RunOptions closed;
  closed.stdin_closed = true;
  const ToolResult found = RunTool({mac_, "16"}, closed);
  EXPECT_EQ(found.out, kAddressText);
  EXPECT_EQ(found.status, 0);
  const ToolResult usage = RunTool({}, closed);
  EXPECT_EQ(usage.out, Usage());
  EXPECT_EQ(usage.status, 1);
}

// A program that leads its own session (a daemon, or one started by setsid) and opens a terminal
// would make it its controlling terminal, and a 0x03 typed there would interrupt the run. The tool
// reads the terminal as any other input: the interrupt is not for it, the data after it is.
TEST_F(Cli, ATerminalNamedAsTheFileNeverControlsTheRun) {
  if (IsWindowsTool() || UsingLauncher())
    GTEST_SKIP() << "a POSIX terminal, the program run directly";
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string name = ptsname(terminal);
  RunOptions daemon;
  daemon.new_session = true;
  // Once the tool has the terminal open, it waits for a line there: interrupt, then send one.
  bool opened = false;
  daemon.while_running = [&](pid_t pid) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
    for (int tries = 0; tries < 1000 && !opened; ++tries) {
      for (int fd = 3; fd < 8 && !opened; ++fd) {
        char target[256] = {};
        const ssize_t length =
            readlink((fds + std::to_string(fd)).c_str(), target, sizeof target - 1);
        opened = length > 0 && name == target;
      }
      if (!opened) usleep(10000);
    }
    (void)!write(terminal, "\x03", 1);
    (void)!write(terminal, "ABCDEF\n", 7);
  };
  const ToolResult result = RunTool({name, "0"}, daemon);
  close(terminal);
  EXPECT_TRUE(opened) << "the tool never opened " << name;
  EXPECT_EQ(result.status, 0) << "ended by a signal, or failed";
  EXPECT_EQ(result.out, "41:42:43:44:45:46");
}

}  // namespace
