// Runs a command under a seccomp policy that refuses statx with EPERM, as some container runtimes
// answer the system calls their policy does not know. The end-to-end suite runs the tool through
// it to show that the tool's outcome does not change. The policy is written with the filter macros
// of <linux/filter.h> and holds statx's number for each system whose calls it may see: the
// machine's own, and 32-bit x86 and ARM programs run by its kernel. An emulator such as qemu-user
// makes the host's calls, so the host's number covers the programs it runs.
//
//   refuse_statx COMMAND [ARGUMENT...]
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace {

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
  if (argc < 2) {
    (void)fprintf(stderr, "usage: refuse_statx COMMAND [ARGUMENT...]\n");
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
    filter[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA));
    filter[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  }
  filter[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  const sock_fprog program = {static_cast<unsigned short>(at), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    perror("refuse_statx: seccomp");
    return 2;
  }
  execvp(argv[1], argv + 1);
  perror(argv[1]);
  return 127;
}
