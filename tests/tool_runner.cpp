// Process runner for end-to-end tests: posix_spawn with standard output and error sent to files
// that have room made for them first (or a pseudo-terminal), a bounded wait, and what the process
// wrote read back.
#include "tool_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

// The standard error of the last run, which a failed assertion of the test that made it most
// often is about: printed beside each failure, so that a run that died at its start (under Wine,
// say) says why.
std::string& LastRunError() {
  static std::string text;
  return text;
}

class LastRunErrorOnFailure : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& /*test*/) override { LastRunError().clear(); }
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (result.failed() && !LastRunError().empty()) {
      printf("The last run's standard error:\n%s\n", LastRunError().c_str());
    }
  }
};

// (The listeners may be added before the tests run, as this file is loaded.)
const bool kListening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new LastRunErrorOnFailure);
  return true;
}();

constexpr int kRunLimitSeconds = 60;
// The room made in each capture file before a run: far more than any run writes.
constexpr off_t kCaptureRoom = 1 << 20;

const char* Setting(const char* variable, const char* built_in) {
  const char* value = getenv(variable);
  return value != nullptr ? value : built_in;
}

std::vector<std::string> LauncherWords() {
  std::vector<std::string> words;
  std::istringstream in(Setting("ADDRPEEK_LAUNCHER", ADDRPEEK_TEST_LAUNCHER));
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The prefix, the launcher's words, the program, then its arguments.
std::vector<std::string> Arguments(const std::vector<std::string>& args,
                                   const RunOptions& options) {
  std::vector<std::string> argv = options.prefix;
  const std::vector<std::string> launcher = LauncherWords();
  argv.insert(argv.end(), launcher.begin(), launcher.end());
  argv.push_back(options.program.empty() ? ToolPath() : options.program);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The test's environment, with the run's PATH and extra variable in place of the test's own.
std::vector<std::string> Environment(const RunOptions& options) {
  std::vector<std::string> variables;
  const std::string extra_name =
      options.extra_environment.substr(0, options.extra_environment.find('=') + 1);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (!options.path.empty() && variable.rfind("PATH=", 0) == 0) continue;
    if (!extra_name.empty() && variable.rfind(extra_name, 0) == 0) continue;
    variables.push_back(variable);
  }
  if (!options.path.empty()) variables.push_back("PATH=" + options.path);
  if (!options.extra_environment.empty()) variables.push_back(options.extra_environment);
  // An emulator's own diagnostics must not mix with what the tool writes, and it passes the
  // arguments on as UTF-16 made from UTF-8.
  if (extra_name != "WINEDEBUG=") variables.emplace_back("WINEDEBUG=-all");
  variables.emplace_back("LC_ALL=C.UTF-8");
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A pseudo-terminal in raw mode: the tool writes to `end`, the test reads `terminal`, without
// waiting when nothing is there.
struct Terminal {
  int terminal = -1;
  int end = -1;

  void Open() {
    if (openpty(&terminal, &end, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("cannot open a pseudo-terminal");
    }
    termios mode;
    tcgetattr(end, &mode);
    cfmakeraw(&mode);
    tcsetattr(end, TCSANOW, &mode);
    fcntl(terminal, F_SETFL, O_NONBLOCK);
  }

  // Appends what the terminal holds to `out`; false once no process holds its other end.
  bool Drain(std::string* out) const {
    char buffer[4096];
    for (;;) {
      const ssize_t got = read(terminal, buffer, sizeof buffer);
      if (got > 0) {
        out->append(buffer, static_cast<size_t>(got));
      } else {
        return got < 0 && (errno == EAGAIN || errno == EINTR);
      }
    }
  }

  // Appends all the terminal gets to `out` until no process holds its other end, waiting for
  // what is still on its way (under Wine a console's output goes through another process, which
  // may write after the program has ended), for at most `limit_ms`.
  void DrainToEnd(std::string* out, int limit_ms) const {
    for (int waited_ms = 0; Drain(out) && waited_ms < limit_ms; waited_ms += 10) {
      pollfd readable = {terminal, POLLIN, 0};
      poll(&readable, 1, 10);
    }
  }

  ~Terminal() {
    if (terminal >= 0) close(terminal);
    if (end >= 0) close(end);
  }
};

// A file that captures what a run writes, made afresh with room for it reserved (not counted in
// its size), so that a file system too full for the run's output is the harness's error, named,
// rather than a run that seems to have failed or printed nothing. Where the file system reserves
// no room, the file is made all the same.
class CaptureFile {
 public:
  CaptureFile(const std::string& folder, const std::string& name) : path_(folder + "/" + name) {
    descriptor_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor_ < 0) Refuse(folder, errno);
    if (fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, 0, kCaptureRoom) != 0 && errno != EOPNOTSUPP) {
      const int error = errno;
      close(descriptor_);
      Refuse(folder, error);
    }
  }
  ~CaptureFile() { close(descriptor_); }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;
  const std::string& path() const { return path_; }
  int descriptor() const { return descriptor_; }

 private:
  [[noreturn]] void Refuse(const std::string& folder, int error) {
    if (error == ENOSPC || error == EDQUOT) {
      throw std::runtime_error("no room to capture the run's output in " + folder + ": " +
                               strerror(error));
    }
    throw std::runtime_error("cannot capture the run's output in " + path_ + ": " +
                             strerror(error));
  }

  std::string path_;
  int descriptor_ = -1;
};

// The descriptors the process starts with: standard input from /dev/null or closed, standard
// output to the terminal, a descriptor or a file, standard error to a file, nothing else open.
class SpawnActions {
 public:
  SpawnActions(const RunOptions& options, int terminal_end, const CaptureFile* out,
               const CaptureFile& err) {
    posix_spawn_file_actions_init(&actions_);
    if (options.stdin_closed) {
      posix_spawn_file_actions_addclose(&actions_, 0);
    } else {
      posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    }
    if (terminal_end >= 0) {
      posix_spawn_file_actions_adddup2(&actions_, terminal_end, 1);
    } else if (options.stdout_fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions_, options.stdout_fd, 1);
    } else if (out != nullptr) {
      posix_spawn_file_actions_adddup2(&actions_, out->descriptor(), 1);
    } else {
      posix_spawn_file_actions_addopen(&actions_, 1, options.stdout_file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_adddup2(&actions_, err.descriptor(), 2);
    // Only what the tool opens itself stays open at its exit, for valgrind's descriptor check.
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    if (!options.working_directory.empty()) {
      posix_spawn_file_actions_addchdir_np(&actions_, options.working_directory.c_str());
    }
  }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Starts `argv` with `environment` and returns its process id. The process starts with every
// signal at its default, as from a shell, whatever the test ignores; a bare program name is looked
// up in the PATH the process gets.
pid_t Start(std::vector<std::string> argv, std::vector<std::string> environment,
            const SpawnActions& actions, const RunOptions& options) {
  std::vector<char*> argv_pointers = Pointers(argv);
  std::vector<char*> environment_pointers = Pointers(environment);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (options.new_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);

  std::string saved_path;
  const char* own_path = getenv("PATH");
  if (own_path != nullptr) saved_path = own_path;
  if (!options.path.empty()) setenv("PATH", options.path.c_str(), 1);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv_pointers[0], actions.get(), &attributes,
                                   argv_pointers.data(), environment_pointers.data());
  if (!options.path.empty()) setenv("PATH", saved_path.c_str(), 1);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

// Waits for `pid` to end, killing it after the run's limit; takes what a terminal holds as it
// goes, so that the tool never waits on a full one. Returns the exit status, or -1.
int Wait(pid_t pid, const Terminal& terminal, std::string* out, bool* timed_out) {
  int wait_status = 0;
  for (int waited_ms = 0;;) {
    if (terminal.terminal >= 0) terminal.Drain(out);
    const pid_t done = waitpid(pid, &wait_status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("cannot wait for the tool");
    if (waited_ms >= kRunLimitSeconds * 1000 && !*timed_out) {
      kill(pid, SIGKILL);
      *timed_out = true;
    }
    usleep(waited_ms < 100 ? 1000 : 10000);
    waited_ms += waited_ms < 100 ? 1 : 10;
  }
  // The rest of what the tool wrote, to the end.
  if (terminal.terminal >= 0) terminal.DrainToEnd(out, kRunLimitSeconds * 1000);
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

}  // namespace

std::string ToolPath() {
  return Setting("ADDRPEEK_EXE", ADDRPEEK_TEST_EXE);
}

bool UsingLauncher() {
  return !LauncherWords().empty();
}

bool IsWindowsTool() {
  const std::string tool = ToolPath();
  return tool.size() > 4 && tool.compare(tool.size() - 4, 4, ".exe") == 0;
}

ToolResult RunTool(const std::vector<std::string>& args, const RunOptions& options) {
  TempDir capture;
  const bool captures_out =
      !options.terminal && options.stdout_file.empty() && options.stdout_fd < 0;
  std::unique_ptr<CaptureFile> out;
  if (captures_out) out = std::make_unique<CaptureFile>(capture.path(), "stdout");
  const CaptureFile err(capture.path(), "stderr");
  Terminal terminal;
  if (options.terminal) terminal.Open();

  pid_t pid = 0;
  {
    const SpawnActions actions(options, terminal.end, out.get(), err);
    pid = Start(Arguments(args, options), Environment(options), actions, options);
  }
  if (terminal.end >= 0) {
    close(terminal.end);
    terminal.end = -1;
  }
  if (options.while_running) options.while_running(pid);

  ToolResult result;
  bool timed_out = false;
  result.status = Wait(pid, terminal, &result.out, &timed_out);
  if (captures_out) result.out = ReadFileBytes(out->path());
  result.err = ReadFileBytes(err.path());
  if (timed_out) {
    result.err += "[stopped: no exit within " + std::to_string(kRunLimitSeconds) + " s]";
  }
  LastRunError() = result.err;
  // The program writes its outcome to standard output in every case, so a run of it under Wine
  // that ended in failure with nothing written there, where the harness took it, never reached
  // the program's end: Wine failed to start it (a full disk, a lost race at its start). That is
  // the harness's failure, said as such, never the program's outcome.
  if (IsWindowsTool() && UsingLauncher() && options.program.empty() && captures_out &&
      !options.while_running && !timed_out && result.status != 0 && result.out.empty()) {
    ADD_FAILURE() << "Wine did not run the program (exit status " << result.status
                  << ", nothing on standard output): the harness's failure, not the program's."
                  << " Its standard error: " << (result.err.empty() ? "(empty)" : result.err);
  }
  return result;
}

std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
