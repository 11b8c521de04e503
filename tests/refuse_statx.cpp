// Runs a command under a seccomp policy that refuses statx with the error ERRNO (EPERM, EACCES,
// EIO or EINVAL), as container runtimes answer the system calls their policy does not know, each
// with the error it chose. The end-to-end suite runs the tool through it to show that the tool's
// outcome does not change. The policy is written with the filter macros of <linux/filter.h> and
// holds statx's number for each system whose calls it may see: the machine's own, and 32-bit x86
// and ARM programs run by its kernel. An emulator such as qemu-user makes the host's calls, so the
// host's number covers the programs it runs.
//
//   refuse_statx ERRNO COMMAND [ARGUMENT...]
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// The errors a policy may answer with, by name.
struct Error {
  const char* name;
  unsigned value;
};
constexpr Error kErrors[] = {
    {"EPERM", EPERM}, {"EACCES", EACCES}, {"EIO", EIO}, {"EINVAL", EINVAL}};

// statx's number on each system the policy knows, by the architecture the kernel reports.
struct Statx {
  unsigned architecture;
  unsigned number;
};
constexpr Statx kStatx[] = {
    {AUDIT_ARCH_X86_64, 332},
    {AUDIT_ARCH_I386, 383},
    {AUDIT_ARCH_AARCH64, 291},
    {AUDIT_ARCH_ARM, 397},
};
constexpr size_t kPerArchitecture = 5;
constexpr size_t kLength = 1 + sizeof kStatx / sizeof kStatx[0] * kPerArchitecture + 1;

}  // namespace

int main(int argc, char** argv) {
  const Error* error = nullptr;
  for (const Error& known : kErrors) {
    if (argc > 1 && strcmp(argv[1], known.name) == 0) error = &known;
  }
  if (error == nullptr || argc < 3) {
    (void)fprintf(stderr, "usage: refuse_statx EPERM|EACCES|EIO|EINVAL COMMAND [ARGUMENT...]\n");
    return 2;
  }
  sock_filter filter[kLength];
  size_t at = 0;
  filter[at++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
  for (const Statx& statx : kStatx) {
    // Another architecture skips the four steps that follow; this one decides the call.
    filter[at++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, statx.architecture, 0, 4);
    filter[at++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    filter[at++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, statx.number, 0, 1);
    filter[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error->value & SECCOMP_RET_DATA));
    filter[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  }
  filter[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  const sock_fprog program = {static_cast<unsigned short>(at), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    perror("refuse_statx: seccomp");
    return 2;
  }
  execvp(argv[2], argv + 2);
  perror(argv[2]);
  return 127;
}
