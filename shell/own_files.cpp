#include "shell/own_files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace shell {
namespace {

Error failure(const std::string& what, const std::string& path, int error) {
  return Error{"cannot " + what + " " + path + ": " + std::strerror(error)};
}

Error linked(const std::string& path) { return Error{path + " is a symbolic link"}; }

// Why `path` could not be opened without following a link. O_NOFOLLOW answers
// a link at the last step with ELOOP, and with ENOTDIR beside O_DIRECTORY;
// only the message depends on looking again.
Error refusal(const std::string& path, int error) {
  struct stat info {};
  if ((error == ELOOP || error == ENOTDIR) && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    return linked(path);
  }
  return failure("open", path, error);
}

bool is_link_at(const FileDescriptor& folder, const std::string& name) {
  struct stat info {};
  return fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// A name for a temporary file beside `name`, hidden and unlikely to be taken.
std::string temporary_name(const std::string& name) {
  static std::random_device source;
  return "." + name + "." + std::to_string(source()) + ".tmp";
}

bool write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = write(fd, contents.data(), contents.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) close(fd_);
}

Result<FileDescriptor> open_own_folder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return FileDescriptor();
  if (fd < 0) return refusal(path, errno);
  return FileDescriptor(fd);
}

Result<FileDescriptor> make_private_folder(const std::string& path) {
  g_autofree char* parent = g_path_get_dirname(path.c_str());
  if (g_mkdir_with_parents(parent, 0700) != 0) return failure("create", parent, errno);
  // mkdir makes no folder through a link at the last step: it finds the name taken.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return failure("create", path, errno);
  auto folder = open_own_folder(path);
  if (!folder) return folder;
  if (!*folder) return failure("open", path, ENOENT);  // removed meanwhile
  // Through the descriptor: the folder checked above is the one made private.
  if (fchmod(folder->get(), 0700) != 0) return failure("protect", path, errno);
  return folder;
}

Result<FileDescriptor> open_own_file(const FileDescriptor& folder, const std::string& name, const std::string& path) {
  const int fd = openat(folder.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return FileDescriptor();
  if (fd < 0 && errno == ELOOP) return linked(path);
  if (fd < 0) return failure("open", path, errno);
  return FileDescriptor(fd);
}

Status replace_own_file(const FileDescriptor& folder, const std::string& name, const std::string& path,
                        std::string_view contents) {
  // A rename would replace a link rather than write through it; but a link
  // there is not the program's, so it stays as it is.
  if (is_link_at(folder, name)) return linked(path);
  const std::string temporary = temporary_name(name);
  const int fd =
      openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return failure("write", path, errno);
  const bool written = write_all(fd, contents) && fsync(fd) == 0;
  const int write_error = errno;
  close(fd);
  if (!written || renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
    const int error = written ? errno : write_error;
    unlinkat(folder.get(), temporary.c_str(), 0);
    return failure("write", path, error);
  }
  return std::nullopt;
}

}  // namespace shell
