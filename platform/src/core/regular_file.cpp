#include "core/regular_file.h"

#include <algorithm>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

FileReadError readRegularFile(const char* path, size_t maxBytes, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!path || !*path) return FileReadError::CannotOpen;
  // Opening a FIFO for reading waits for a writer unless it is non-blocking; the
  // type is then checked on what was opened, not on the name, which could change
  // in between.
  FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return FileReadError::CannotOpen;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return FileReadError::CannotRead;
  if (!S_ISREG(info.st_mode)) return FileReadError::NotRegular;
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > maxBytes) return FileReadError::TooLarge;
  // A regular file may still grow while it is read: read to its end, within the limit.
  std::vector<uint8_t> data;
  data.reserve(std::min(static_cast<size_t>(info.st_size), maxBytes));
  uint8_t chunk[1 << 16];
  for (;;) {
    ssize_t got = ::read(file.get(), chunk, sizeof(chunk));
    if (got < 0) {
      if (errno == EINTR) continue;
      return FileReadError::CannotRead;
    }
    if (got == 0) break;
    if (static_cast<size_t>(got) > maxBytes - data.size()) return FileReadError::TooLarge;
    data.insert(data.end(), chunk, chunk + got);
  }
  bytes = std::move(data);
  return FileReadError::None;
}

}  // namespace platform
