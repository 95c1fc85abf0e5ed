// The current user's hive kept in one .reg text file (see RegFormat.h).
//
// Every change reads the whole file, changes one key or value and writes the
// whole hive to a temporary file in the same folder, which is synced and then
// renamed over the old file, all while holding an exclusive flock on a lock
// file beside it. A crash or a second instance therefore never leaves a
// half-written or mixed hive, and keys and values this program does not know
// are kept. A file that cannot be parsed is never written over: its keys
// cannot be opened, and Error() names the file and the line.
#pragma once

#include <functional>
#include <string>

#include "platform/Registry.h"

namespace platform {

class HiveFile : public RegistryStore {
 public:
  // path: the hive file; its folder is created (mode 0700) on the first write.
  // An empty path (no home folder known) makes every operation fail.
  explicit HiveFile(std::string path);

  std::optional<RegKey> LoadKey(const std::string& path) override;
  bool CreateKey(const std::string& path) override;
  bool StoreValue(const std::string& path, const std::string& name, const RegValue& value) override;
  std::string Error() const override { return error_; }
  std::string Location() const override { return path_.empty() ? "no settings file (no home folder)" : path_; }

  std::string LockPath() const { return path_ + ".lock"; }

  // Runs while the lock is held, after the new hive has been written and
  // synced to tempPath and before it replaces the old file. For tests that
  // stop a writer half-way.
  std::function<void(const std::string& tempPath)> beforeReplace;

 private:
  enum class Change { Failed, None, Made };

  bool Fail(std::string error);
  bool FailErrno(const std::string& what, const std::string& file);
  bool Read(RegKeys& keys);
  bool Modify(const std::function<Change(RegKeys&)>& change);
  bool EnsureFolder(const std::string& folder);
  bool Replace(const std::string& text);

  std::string path_;
  std::string error_;
};

// $XDG_CONFIG_HOME/tolvane/settings.reg, or $HOME/.config/tolvane/settings.reg
// when XDG_CONFIG_HOME is unset, empty or not an absolute path; empty when
// home is not an absolute path either.
std::string HivePath(const char* xdgConfigHome, const char* home);
// HivePath for this process's environment; the home folder comes from the
// user database when HOME is unusable.
std::string UserHivePath();

}  // namespace platform
