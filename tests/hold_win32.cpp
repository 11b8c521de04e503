// A Windows helper of the end-to-end suite, for failures that only another Windows process can
// cause. It starts COMMAND (one argument: a whole command line) with its own standard handles and
// ends with the command's exit status, while it
//   unshared FILE        holds FILE open without letting others read it, or
//   pipe NAME BYTES      serves the named pipe \\.\pipe\NAME: writes BYTES (text, as given) to
//                        the first client, then breaks the pipe by closing its end.
//
//   hold unshared FILE COMMAND
//   hold pipe NAME BYTES COMMAND
// Exit status 2 says that the helper itself failed, and its standard error says at what.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr int kHelperFailed = 2;

// Says on standard error what the helper could not do, with the system's error code.
int Failed(const char* what, const wchar_t* name) {
  const DWORD error = GetLastError();
  (void)fwprintf(stderr, L"hold: cannot %hs %ls: error %lu\n", what, name, error);
  return kHelperFailed;
}

// Starts `command` and returns its process, or null.
HANDLE Start(wchar_t* command) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Waits for `process` to end and returns its exit status.
int Finish(HANDLE process) {
  DWORD status = kHelperFailed;
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process, &status)) {
    status = kHelperFailed;
  }
  CloseHandle(process);
  return static_cast<int>(status);
}

int HoldUnshared(const wchar_t* file, wchar_t* command) {
  HANDLE held =
      CreateFileW(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return Failed("hold", file);
  HANDLE process = Start(command);
  const int status = process != nullptr ? Finish(process) : Failed("start", command);
  CloseHandle(held);
  return status;
}

int ServeBrokenPipe(const wchar_t* name, const wchar_t* bytes, wchar_t* command) {
  wchar_t path[256];
  if (swprintf(path, sizeof path / sizeof path[0], L"\\\\.\\pipe\\%ls", name) < 0) {
    return kHelperFailed;
  }
  HANDLE pipe = CreateNamedPipeW(path, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return Failed("serve", path);
  HANDLE process = Start(command);
  if (process == nullptr) {
    const int status = Failed("start", command);
    CloseHandle(pipe);
    return status;
  }
  // The client may have connected before the wait: that counts as connected too.
  if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
    char text[256];
    DWORD length = 0;
    for (; bytes[length] != L'\0' && length < sizeof text; ++length) {
      text[length] = static_cast<char>(bytes[length]);
    }
    DWORD written = 0;
    (void)WriteFile(pipe, text, length, &written, nullptr);
    (void)FlushFileBuffers(pipe);
  }
  CloseHandle(pipe);
  return Finish(process);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && wcscmp(argv[1], L"unshared") == 0) return HoldUnshared(argv[2], argv[3]);
  if (argc == 5 && wcscmp(argv[1], L"pipe") == 0) return ServeBrokenPipe(argv[2], argv[3], argv[4]);
  return kHelperFailed;
}
