#include "shell/gtk/image_decoder/helper/confinement.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/gtk/image_decoder/helper/system_files.h"

namespace shell::gtk::image_decoder {
namespace {

Error failed(const std::string& what, int error) { return Error{what + ": " + std::strerror(error)}; }

// Every access to files Landlock's first two versions know of, and the reading among them.
constexpr __u64 kFileAccess = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                              LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR |
                              LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                              LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                              LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                              LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
constexpr __u64 kReading = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

// Lets `ruleset` read beneath `path`, when there is something there.
void allow_reading(int ruleset, const char* path) {
  const int beneath = open(path, O_PATH | O_CLOEXEC);
  if (beneath < 0) return;
  landlock_path_beneath_attr rule{.allowed_access = kReading, .parent_fd = beneath};
  // A file takes only the access of files.
  if (syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0) {
    rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE;
    syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
  }
  close(beneath);
}

// Files are opened from now on to be read, and only beneath the system folders.
// Fonts are why the helper opens files at all once decoding: FreeType opens
// each when a text first needs it, which fontconfig's setup cannot foresee.
// False where the kernel has no Landlock.
bool limit_files() {
  const int version =
      static_cast<int>(syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION));
  if (version < 1) return false;
  const landlock_ruleset_attr handled{.handled_access_fs = kFileAccess};
  const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &handled, sizeof handled, 0));
  if (ruleset < 0) return false;
  allow_reading(ruleset, "/usr");
  for (const char* folder : kTopLevelSystemFolders) allow_reading(ruleset, folder);
  for (const char* file : kSystemFiles) allow_reading(ruleset, file);
  const bool limited =
      prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  close(ruleset);
  return limited;
}

// Argument `index` of a system call compared: as `operation` says, with `value`,
// or masked with `mask` and then equal to `value`.
scmp_arg_cmp argument(unsigned index, scmp_compare operation, scmp_datum_t value) {
  return {index, operation, value, 0};
}
scmp_arg_cmp masked(unsigned index, scmp_datum_t mask, scmp_datum_t value) {
  return {index, SCMP_CMP_MASKED_EQ, mask, value};
}

// The system calls decoding makes, and with which arguments; any other fails
// with EPERM. `may_open`: files may be opened for reading, Landlock having
// chosen which.
Status filter_system_calls(bool may_open) {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (!filter) return Error{"cannot make the system call filter"};
  int error = 0;
  const auto allow = [&](int call, auto... conditions) {
    if (!error) error = -seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, sizeof...(conditions), conditions...);
  };
  for (int call : {SCMP_SYS(read),
                   SCMP_SYS(readv),
                   SCMP_SYS(pread64),
                   SCMP_SYS(write),
                   SCMP_SYS(writev),
                   SCMP_SYS(pwrite64),
                   SCMP_SYS(lseek),
                   SCMP_SYS(close),
                   SCMP_SYS(fstat),
                   SCMP_SYS(newfstatat),
                   SCMP_SYS(statx),
                   SCMP_SYS(stat),
                   SCMP_SYS(lstat),
                   SCMP_SYS(access),
                   SCMP_SYS(faccessat),
                   SCMP_SYS(faccessat2),
                   SCMP_SYS(readlink),
                   SCMP_SYS(readlinkat),
                   SCMP_SYS(getdents64),
                   SCMP_SYS(getcwd),
                   SCMP_SYS(fcntl),
                   SCMP_SYS(brk),
                   SCMP_SYS(munmap),
                   SCMP_SYS(mremap),
                   SCMP_SYS(mprotect),
                   SCMP_SYS(madvise),
                   SCMP_SYS(futex),
                   SCMP_SYS(set_robust_list),
                   SCMP_SYS(get_robust_list),
                   SCMP_SYS(rseq),
                   SCMP_SYS(sched_yield),
                   SCMP_SYS(sched_getaffinity),
                   SCMP_SYS(exit),
                   SCMP_SYS(exit_group),
                   SCMP_SYS(rt_sigaction),
                   SCMP_SYS(rt_sigprocmask),
                   SCMP_SYS(rt_sigreturn),
                   SCMP_SYS(sigaltstack),
                   SCMP_SYS(getpid),
                   SCMP_SYS(gettid),
                   SCMP_SYS(getuid),
                   SCMP_SYS(geteuid),
                   SCMP_SYS(getgid),
                   SCMP_SYS(getegid),
                   SCMP_SYS(clock_gettime),
                   SCMP_SYS(clock_getres),
                   SCMP_SYS(gettimeofday),
                   SCMP_SYS(nanosleep),
                   SCMP_SYS(clock_nanosleep),
                   SCMP_SYS(getrandom),
                   SCMP_SYS(alarm),
                   SCMP_SYS(setitimer),
                   SCMP_SYS(uname),
                   SCMP_SYS(sysinfo),
                   SCMP_SYS(restart_syscall),
                   SCMP_SYS(eventfd2),
                   SCMP_SYS(poll),
                   SCMP_SYS(ppoll)}) {
    allow(call);
  }
  // Memory of its own: no mapping another process could share (MAP_SHARED_VALIDATE
  // has the bit of MAP_SHARED too). The C library reads the files it would map so.
  allow(SCMP_SYS(mmap), masked(3, MAP_SHARED, 0));
  // Threads, but no other process: a clone must share the memory and the thread
  // group. clone3 passes its flags in memory, out of the filter's sight; its
  // callers fall back to clone when told it does not exist.
  allow(SCMP_SYS(clone), masked(0, CLONE_THREAD | CLONE_VM, CLONE_THREAD | CLONE_VM));
  if (!error) error = -seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
  // Signals to itself alone (abort), and its limits read, never set.
  allow(SCMP_SYS(tgkill), argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(getpid())));
  allow(SCMP_SYS(prlimit64), argument(0, SCMP_CMP_EQ, 0), argument(2, SCMP_CMP_EQ, 0));
  allow(SCMP_SYS(ioctl), argument(1, SCMP_CMP_EQ, TCGETS));
  allow(SCMP_SYS(prctl), argument(0, SCMP_CMP_EQ, PR_SET_NAME));
  if (may_open) allow(SCMP_SYS(openat), masked(2, O_ACCMODE | O_CREAT | O_TRUNC, O_RDONLY));
  if (!error) error = -seccomp_load(filter);
  seccomp_release(filter);
  if (error) return failed("cannot filter the system calls", error);
  return std::nullopt;
}

}  // namespace

Status confine() { return filter_system_calls(limit_files()); }

}  // namespace shell::gtk::image_decoder
