// Every failure the system can hand the program ends as documented. Each system call that a run
// makes is made to fail, at each of its occurrences in turn, with each error that call can return
// on a running system (strace's fault injection: the program itself is unchanged). Whatever fails,
// a run ends in one of these ways and never otherwise:
//   - status 0 and exactly the address, only where the failed call cannot change the result (it
//     guards against signals, gives memory back, closes an input already read, or has another
//     call that answers in its place);
//   - status 1 and the documented output of a failure: ERROR opening or ERROR reading for the
//     input, the usage text and the run's message with the banner's defaults where the program's
//     own file cannot be read;
//   - status 1 and nothing, or a part of such an output, where the write itself failed, or all of
//     it where the final close of standard output failed.
// Never a signal, never a wait past the run's limit, never anything on standard error.
//
// It runs the program that ADDRPEEK_EXE names (by default the one built here), directly: on musl,
// as the shipped programs are built, and on this machine's kernel, whose calls strace sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli_expectations.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// Each call a run of the program may make, with the errors that call can return on a running
// system. A call the program makes that is neither here nor in kLeftOut fails the test: a new
// call is a new way to fail, to be added here.
struct Call {
  const char* name;
  std::vector<const char*> errors;
  bool may_leave_result;  // its failure cannot change the result: see the file's comment
};
const std::vector<const char*> kOpenErrors = {
    "EACCES", "EAGAIN", "EINTR",  "EIO",     "ELOOP", "EMFILE",    "ENAMETOOLONG", "ENFILE",
    "ENODEV", "ENOENT", "ENOMEM", "ENOTDIR", "ENXIO", "EOVERFLOW", "EPERM",        "ETXTBSY"};
const std::vector<const char*> kNameStatErrors = {
    "EACCES", "EFAULT", "EIO", "ELOOP", "ENAMETOOLONG", "ENOENT", "ENOMEM", "ENOTDIR", "EOVERFLOW"};
const std::vector<const char*> kStatErrors = {"EBADF", "EFAULT", "EIO", "ENOMEM", "EOVERFLOW"};
const std::vector<const char*> kSeekErrors = {"EBADF", "EINVAL", "ENXIO", "EOVERFLOW", "ESPIPE"};
const std::vector<const char*> kReadErrors = {"EAGAIN", "EBADF",  "EFAULT", "EINTR",    "EINVAL",
                                              "EIO",    "EISDIR", "ENXIO",  "EOVERFLOW"};
const std::vector<const char*> kMapErrors = {"EAGAIN", "ENOMEM"};
const Call kCalls[] = {
    {"rt_sigaction", {"EFAULT", "EINVAL"}, true},
    {"open", kOpenErrors, false},
    {"openat", kOpenErrors, false},
    {"stat", kNameStatErrors, false},
    {"stat64", kNameStatErrors, false},
    {"newfstatat", kNameStatErrors, false},
    {"fstat", kStatErrors, false},
    {"fstat64", kStatErrors, false},
    // 32-bit x86 and ARM: the older stat64 and fstat64 answer in statx's place.
    {"statx", {"EACCES", "EINVAL", "EIO", "ENOMEM", "ENOSYS", "EPERM"}, true},
    {"lseek", kSeekErrors, false},
    {"_llseek", kSeekErrors, false},
    {"read", kReadErrors, false},
    {"pread64", kReadErrors, false},
    // Memory for the banner's version block: musl's malloc takes mmap where brk fails.
    {"brk", {"ENOMEM"}, true},
    {"mmap", kMapErrors, false},
    {"mmap2", kMapErrors, false},
    {"munmap", {"EINVAL", "ENOMEM"}, true},
    {"writev",
     {"EAGAIN", "EBADF", "EDQUOT", "EFAULT", "EFBIG", "EINTR", "EINVAL", "EIO", "ENOSPC", "EPERM",
      "EPIPE"},
     false},
    {"write",
     {"EAGAIN", "EBADF", "EDQUOT", "EFAULT", "EFBIG", "EINTR", "EINVAL", "EIO", "ENOSPC", "EPERM",
      "EPIPE"},
     false},
    // An input already read; the close of standard output is told apart below.
    {"close", {"EBADF", "EDQUOT", "EINTR", "EIO", "ENOSPC"}, true},
};
// Calls left out: execve is the start of the run, not a call of the program's; the C library's
// start-up calls cannot fail on a running system (arch_prctl and set_tid_address on x86-64,
// set_thread_area on 32-bit x86, set_tls on ARM); exit_group does not return.
const std::set<std::string> kLeftOut = {"execve",          "arch_prctl", "set_tid_address",
                                        "set_thread_area", "set_tls",    "exit_group"};

// Failures that the C library answers itself, with another call: musl asks fcntl and fstatat
// again when fstat says EBADF, as it does for a descriptor opened with O_PATH.
const std::set<std::pair<std::string, std::string>> kAnsweredByTheCLibrary = {{"fstat", "EBADF"},
                                                                              {"fstat64", "EBADF"}};

bool IsWrite(const std::string& call) {
  return call == "write" || call == "writev";
}

bool ClosesOutput(const std::string& call, const std::string& arguments) {
  return call == "close" && arguments.rfind("1)", 0) == 0;
}

// The calls of one run, in order, each with the text of its arguments, from strace's log. The
// run's own calls end with the close of standard output; what follows is the exit's (a coverage
// build writes its counts there).
std::vector<std::pair<std::string, std::string>> TracedCalls(const std::string& log) {
  std::vector<std::pair<std::string, std::string>> calls;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t open = line.find('(');
    if (open == std::string::npos || line.rfind("---", 0) == 0 || line.rfind("+++", 0) == 0) {
      continue;
    }
    calls.emplace_back(line.substr(0, open), line.substr(open + 1));
    if (ClosesOutput(calls.back().first, calls.back().second)) break;
  }
  return calls;
}

// One kind of run, and what its failures may print with status 1.
struct RunKind {
  const char* what;
  std::vector<std::string> args;
  std::string address;                // printed with status 0; empty where the run fails anyway
  std::vector<std::string> failures;  // the documented outputs of its failures
};

std::string Message(const std::string& text) {
  return CrLf(text + "\n\n");
}

// The usage text with the banner as built and with its defaults, each followed by `message`.
std::vector<std::string> WithEitherBanner(const std::string& message) {
  return {Usage() + message, Usage("", "0") + message};
}

std::string AddressOf(const std::string& bytes) {
  char text[18];
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  (void)snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", byte(0), byte(1), byte(2),
                 byte(3), byte(4), byte(5));
  return text;
}

std::vector<RunKind> Runs(const std::string& missing, const std::string& long_name) {
  const std::string sample = std::string(ADDRPEEK_SOURCE_DIR) + "/examples/sample.bin";
  const std::string proc = "/proc/version";  // reports a size of 0 and is read forward
  const std::vector<std::string> input_errors = {Message("ERROR opening " + sample),
                                                 Message("ERROR reading " + sample)};
  std::vector<std::string> too_high = WithEitherBanner(Message("OFFSET 1000 TOO HIGH"));
  too_high.push_back(Message("ERROR opening " + sample));
  return {
      {"an address read", {sample, "16"}, kAddressText, input_errors},
      {"an address read forward",
       {proc, "0"},
       AddressOf(ReadFileBytes(proc)),
       {Message("ERROR opening " + proc), Message("ERROR reading " + proc)}},
      {"the usage text", {}, "", WithEitherBanner("")},
      {"an offset too high", {sample, "1000"}, "", too_high},
      {"a missing file",
       {missing, "16"},
       "",
       WithEitherBanner(Message("FILE " + missing + " DON'T EXIST"))},
      // A message longer than the output's buffer takes more than one write.
      {"a missing file with a long name",
       {long_name, "16"},
       "",
       WithEitherBanner(Message("FILE " + long_name + " DON'T EXIST"))},
  };
}

bool IsPrefixOfAny(const std::string& out, const std::vector<std::string>& texts) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
    return out.size() <= text.size() && text.compare(0, out.size(), out) == 0;
  });
}

bool IsOneOf(const std::string& out, const std::vector<std::string>& texts) {
  return std::find(texts.begin(), texts.end(), out) != texts.end();
}

// Why the result of `run` with `call` failed is not one the program may give; empty when it is.
std::string Fault(const RunKind& run, const Call& call, const std::string& error,
                  bool closes_output, const ToolResult& result) {
  if (!result.err.empty()) return "wrote to standard error: " + result.err;
  if (result.status == 0) {
    if (run.address.empty() || result.out != run.address)
      return "status 0 with '" + result.out + "'";
    const bool answered = kAnsweredByTheCLibrary.count({call.name, error}) != 0;
    if ((!call.may_leave_result || closes_output) && !answered) {
      return "status 0 though the call failed";
    }
    return "";
  }
  if (result.status != 1) return "ended by a signal, or never";
  std::vector<std::string> all = run.failures;
  if (!run.address.empty()) all.push_back(run.address);
  if (IsOneOf(result.out, run.failures)) return "";
  if (IsWrite(call.name) && IsPrefixOfAny(result.out, all)) return "";
  if (closes_output && IsOneOf(result.out, all)) return "";
  return "status 1 with '" + result.out + "'";
}

bool RunsThroughQemuHere(const std::string& program) {
  const std::string head = ReadFileBytes(program).substr(0, 20);
  const bool i386 = head.size() == 20 && head[4] == 1 && head[18] == 3;  // ELFCLASS32, EM_386
  std::ifstream handler("/proc/sys/fs/binfmt_misc/qemu-i386");
  std::string state;
  return i386 && std::getline(handler, state) && state == "enabled";
}

// Why the program's calls cannot be traced here; empty where they can.
std::string WhyNotTraced() {
  if (UsingLauncher() || IsWindowsTool()) return "the program is run directly";
  if (!ADDRPEEK_TOOL_ON_MUSL && getenv("ADDRPEEK_EXE") == nullptr) {
    return "the program is built on glibc here; the table covers the musl programs";
  }
  if (system("strace -V >/dev/null 2>&1") != 0) return "strace is not installed";
  if (RunsThroughQemuHere(ToolPath())) {
    return "this kernel runs 32-bit x86 programs through qemu-i386, whose calls strace would see "
           "instead";
  }
  return "";
}

TEST(FaultInjection, EveryFailedCallEndsAsDocumented) {
  if (const std::string why = WhyNotTraced(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string log = dir.Path("trace");
  std::map<std::string, const Call*> table;
  for (const Call& call : kCalls) table[call.name] = &call;

  size_t runs = 0;
  for (const RunKind& run : Runs(dir.Path("missing.bin"), dir.Path(std::string(3000, 'n')))) {
    RunOptions traced;
    traced.program = "strace";
    std::vector<std::string> args = {"-qq", "-o", log, ToolPath()};
    args.insert(args.end(), run.args.begin(), run.args.end());
    const ToolResult clean = RunTool(args, traced);
    ASSERT_EQ(clean.err, "") << run.what;
    ASSERT_TRUE(IsOneOf(clean.out, {run.address}) || IsOneOf(clean.out, run.failures))
        << run.what << ": " << clean.out;

    std::map<std::string, int> seen;
    const size_t runs_before = runs;
    for (const auto& [name, arguments] : TracedCalls(log)) {
      const int occurrence = ++seen[name];
      if (kLeftOut.count(name) != 0) continue;
      ASSERT_NE(table.count(name), 0u) << run.what << " calls " << name << ", not in the table";
      const Call& call = *table[name];
      const bool closes_output = ClosesOutput(name, arguments);
      for (const char* error : call.errors) {
        const std::string inject =
            "inject=" + name + ":error=" + error + ":when=" + std::to_string(occurrence);
        std::vector<std::string> injected = {"-qq", "-o", "/dev/null", "-e", inject, ToolPath()};
        injected.insert(injected.end(), run.args.begin(), run.args.end());
        const ToolResult result = RunTool(injected, traced);
        ++runs;
        EXPECT_EQ(Fault(run, call, error, closes_output, result), "")
            << run.what << ", " << name << " #" << occurrence << " (" << arguments.substr(0, 40)
            << ") failing with " << error;
      }
    }
    // What was tried: each call, its occurrences, and the errors of each.
    std::cout << run.what << ": " << runs - runs_before << " runs:";
    for (const auto& [name, count] : seen) {
      if (kLeftOut.count(name) == 0) {
        std::cout << " " << name << " " << count << "x" << table[name]->errors.size();
      }
    }
    std::cout << "\n";
  }
  RecordProperty("runs", static_cast<int>(runs));
  std::cout << runs << " runs, each with one call failing\n";
}

// Calls that hand over less than asked, as some files of /sys and some devices do, one byte at a
// time: strace makes each call give one byte, the one the file holds there (an A, all along), and
// the program reads on, each time asking for the rest where it begins, until it has all six.
TEST(FaultInjection, ReadsThatHandOverOneByteAtATimeAreReadOn) {
  if (const std::string why = WhyNotTraced(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string file = dir.Write("letters.bin", std::string(24, 'A'));
  const std::string log = dir.Path("trace");
  RunOptions traced;
  traced.program = "strace";
  const ToolResult result =
      RunTool({"-qq", "-o", log, "-e", "trace=pread64", "-e",
               "inject=pread64:retval=1:poke_exit=@arg2=41:when=1+", ToolPath(), file, "4"},
              traced);
  EXPECT_EQ(result.out, "41:41:41:41:41:41");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // What each call asked for: how many bytes, from where (its last two arguments).
  std::vector<std::string> asked;
  for (const auto& [name, arguments] : TracedCalls(log)) {
    const size_t end = arguments.find(')');
    const size_t count = arguments.rfind(", ", arguments.rfind(", ", end) - 1);
    asked.push_back(arguments.substr(count + 2, end - count - 2));
  }
  EXPECT_EQ(asked, std::vector<std::string>({"6, 4", "5, 5", "4, 6", "3, 7", "2, 8", "1, 9"}));
}

}  // namespace
