#include "lime/utils/Bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/Error.h"

namespace lime::utils {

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

[[noreturn]] void cannotRead(const std::string& path, const std::string& why) {
  throw runtime::Error("Cannot read \"" + path + "\": " + why);
}

}  // namespace

std::optional<Bytes> readFileForLoad(const std::string& path) {
  // Non-blocking, so that a FIFO cannot hold the open; it is refused right after.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) cannotRead(path, std::strerror(errno));
  // Only a regular file has a length to trust: a device, a FIFO or a folder would
  // read forever, block, or fail half-way.
  if (!S_ISREG(status.st_mode)) cannotRead(path, "not a regular file");

  Bytes bytes(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) cannotRead(path, std::strerror(errno));
    if (count == 0) break;  // the file shrank since fstat: keep what is there
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

std::optional<Bytes> readFile(const std::string& path) {
  try {
    return readFileForLoad(path);
  } catch (const runtime::Error&) {
    // A lookup finds no file here; only loads say why.
    return std::nullopt;
  }
}

}  // namespace lime::utils
