#include "platform/registry/HiveFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/WriteAll.h"
#include "platform/registry/RegFormat.h"

namespace platform {
namespace {

constexpr std::string_view kUserRoot = "HKEY_CURRENT_USER";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// A file descriptor closed on every path out (closing also drops a flock).
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now and reports whether the close succeeded: a delayed write error
  // can surface only here.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string FullPath(const std::string& path) {
  const std::string key = NormaliseKeyPath(path);
  return key.empty() ? std::string(kUserRoot) : std::string(kUserRoot) + '\\' + key;
}

bool Exists(const RegKeys& keys, const std::string& path) {
  return NormaliseKeyPath(path).empty() || KeyExists(keys, FullPath(path));
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

HiveFile::HiveFile(std::string path) : path_(std::move(path)) {}

bool HiveFile::Fail(std::string error) {
  error_ = std::move(error);
  return false;
}

bool HiveFile::FailErrno(const std::string& what, const std::string& file) {
  return Fail("cannot " + what + " " + file + ": " + std::strerror(errno));
}

bool HiveFile::Read(RegKeys& keys) {
  if (path_.empty()) return Fail("no home folder to keep the settings in");
  Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) {
    if (errno != ENOENT) return FailErrno("read", path_);
    keys.clear();  // no hive yet: no keys
    return true;
  }
  std::string text;
  char buffer[16384];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailErrno("read", path_);
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  RegParseError parseError;
  auto parsed = ParseReg(text, parseError);
  if (!parsed) return Fail(path_ + " line " + std::to_string(parseError.line) + ": " + parseError.message);
  keys = std::move(*parsed);
  return true;
}

std::optional<RegKey> HiveFile::LoadKey(const std::string& path) {
  // No lock: a hive is only ever replaced whole, by rename, so a reader sees
  // the old file or the new one.
  error_.clear();
  RegKeys keys;
  if (!Read(keys)) return std::nullopt;
  if (!Exists(keys, path)) {
    Fail(path_ + ": no key [" + FullPath(path) + "]");
    return std::nullopt;
  }
  auto found = keys.find(FullPath(path));
  return found == keys.end() ? RegKey{} : found->second;
}

bool HiveFile::CreateKey(const std::string& path) {
  error_.clear();
  const std::string full = FullPath(path);
  if (!FitsRegText(full)) return Fail("key name [" + full + "] holds a line break or NUL");
  // An existing key needs no lock and no write, so a read-only hive still opens.
  RegKeys keys;
  if (!Read(keys)) return false;
  if (Exists(keys, path)) return true;
  return Modify([&](RegKeys& current) {
    if (Exists(current, path)) return Change::None;
    current[full];
    return Change::Made;
  });
}

bool HiveFile::StoreValue(const std::string& path, const std::string& name, const RegValue& value) {
  error_.clear();
  const std::string full = FullPath(path);
  if (!FitsRegText(full) || !FitsRegText(name) || (value.type == RegType::Sz && !FitsRegText(value.text)))
    return Fail("value '" + name + "' of [" + full + "] holds a line break or NUL");
  return Modify([&](RegKeys& keys) {
    if (!Exists(keys, path)) {
      Fail(path_ + ": no key [" + full + "]");
      return Change::Failed;
    }
    RegKey& key = keys[full];
    auto old = key.find(name);
    if (old != key.end() && old->second == value) return Change::None;
    key.insert_or_assign(name, value);
    return Change::Made;
  });
}

bool HiveFile::Modify(const std::function<Change(RegKeys&)>& change) {
  if (path_.empty()) return Fail("no home folder to keep the settings in");
  if (!EnsureFolder(FolderOf(path_))) return false;
  Fd lock(::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode));
  if (!lock.ok()) return FailErrno("open", LockPath());
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return FailErrno("lock", LockPath());
  }
  RegKeys keys;
  if (!Read(keys)) return false;
  switch (change(keys)) {
    case Change::Failed: return false;
    case Change::None: return true;
    case Change::Made: return Replace(FormatReg(keys));
  }
  return false;
}

bool HiveFile::EnsureFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), kFolderMode) == 0 || errno == EEXIST) return true;
  if (errno == ENOENT && folder != FolderOf(folder) && EnsureFolder(FolderOf(folder)) &&
      (::mkdir(folder.c_str(), kFolderMode) == 0 || errno == EEXIST))
    return true;
  return FailErrno("create folder", folder);
}

bool HiveFile::Replace(const std::string& text) {
  const std::string temp = path_ + ".tmp";
  // A writer killed half-way may have left its temporary file; the lock says
  // nobody else is using it.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return FailErrno("remove", temp);
  Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
  if (!out.ok()) return FailErrno("create", temp);
  const bool written = ::fchmod(out.get(), kFileMode) == 0 && WriteAll(out.get(), text.data(), text.size()) &&
                       ::fsync(out.get()) == 0 && out.Close();
  if (!written) {
    FailErrno("write", temp);
    ::unlink(temp.c_str());
    return false;
  }
  if (beforeReplace) beforeReplace(temp);
  if (::rename(temp.c_str(), path_.c_str()) != 0) {
    FailErrno("replace", path_);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk, or a crash could bring back the old hive.
  const std::string folder = FolderOf(path_);
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok() || (::fsync(dir.get()) != 0 && errno != EINVAL)) return FailErrno("sync folder", folder);
  return true;
}

std::string HivePath(const char* xdgConfigHome, const char* home) {
  std::string base;
  if (xdgConfigHome && xdgConfigHome[0] == '/') {
    base = WithoutTrailingSlashes(xdgConfigHome);
  } else if (home && home[0] == '/') {
    base = WithoutTrailingSlashes(home) + "/.config";
  } else {
    return {};
  }
  return base + "/tolvane/settings.reg";
}

std::string UserHivePath() {
  const char* home = std::getenv("HOME");
  std::string fromDatabase;
  if (!home || home[0] != '/') {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
      fromDatabase = found->pw_dir;
    home = fromDatabase.c_str();
  }
  return HivePath(std::getenv("XDG_CONFIG_HOME"), home);
}

}  // namespace platform
