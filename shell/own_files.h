#pragma once
// The program's own folders (its state, its website data) and the files it
// keeps in them, reached without following a symbolic link at the last step:
// a link there would send the program's writes, and its chmod, wherever it
// points. Links higher up the path (a linked ~/.local) are the user's choice
// and are followed.

#include <string>
#include <string_view>
#include <utility>

#include "shell/result.h"

namespace shell {

// A file descriptor, closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~FileDescriptor();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The folder at `path`, opened; an empty descriptor when it is missing. Fails
// when it is a symbolic link or no folder.
Result<FileDescriptor> open_own_folder(const std::string& path);

// The folder at `path`, made where missing (with its parents) and opened,
// readable by the user alone whatever the umask or an earlier version left.
// Fails, changing nothing, when it is a symbolic link or no folder.
Result<FileDescriptor> make_private_folder(const std::string& path);

// The file `name` in `folder`, opened for reading without waiting (a FIFO
// must not hold anything up); an empty descriptor when it is missing. Fails
// when it is a symbolic link. `path` names it in the error.
Result<FileDescriptor> open_own_file(const FileDescriptor& folder, const std::string& name, const std::string& path);

// Replaces the file `name` in `folder` whole with `contents`, readable by the
// user alone: a temporary file beside it, flushed and renamed over it. Fails,
// writing nothing, when `name` is a symbolic link. `path` names it in errors.
Status replace_own_file(const FileDescriptor& folder, const std::string& name, const std::string& path,
                        std::string_view contents);

}  // namespace shell
