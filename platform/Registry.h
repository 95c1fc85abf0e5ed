// The current user's registry: keys holding typed values, kept in one per-user
// hive file in the .reg text format ($XDG_CONFIG_HOME/tolvane/settings.reg).
// TRegistry is the accessor a settings operation creates, uses and frees.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// The registry's own errors, with the texts the program shows:
// "Failed to get data for 'NAME'", "Invalid data type for 'NAME'",
// "Failed to set data for 'NAME'".
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Registry type numbers, as a .reg file writes them in hex(N).
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;

enum class RegType { Sz, Dword, Binary };

struct RegValue {
  RegType type = RegType::Dword;
  std::string text{};              // REG_SZ
  std::uint32_t dword = 0;         // REG_DWORD
  std::vector<std::uint8_t> data{};  // REG_BINARY
  // The registry type of Binary data: REG_BINARY unless the hive gave another
  // one (hex(2), hex(7), hex(b), ...); such values are kept as raw bytes so
  // that they survive a save unchanged.
  std::uint32_t rawType = kRegBinary;

  // The registry type number and the data as the registry hands them out
  // (REG_SZ with its terminating NUL, REG_DWORD little-endian).
  std::uint32_t RegistryType() const;
  std::vector<std::uint8_t> Bytes() const;

  // Equal when a reader could not tell them apart (fields a type does not use
  // are ignored).
  bool operator==(const RegValue& other) const;
};

// Key and value names compare as the registry compares them: ASCII letters
// without regard to case; the spelling first stored is kept.
struct NameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};
bool SameName(std::string_view a, std::string_view b);

// Values of one key, by name ("" is the key's default value).
using RegKey = std::map<std::string, RegValue, NameLess>;
// Keys by normalised path.
using RegKeys = std::map<std::string, RegKey, NameLess>;

// "\Software\\Tolvane2\" -> "Software\Tolvane2": no leading, trailing or
// doubled backslashes.
std::string NormaliseKeyPath(std::string_view path);
// Whether path names a key of keys: one stored there, one of their parents
// (a key implies its parents, as in a .reg file), or the root ("").
bool KeyExists(const RegKeys& keys, std::string_view path);

// Where keys live. The hive file and the in-memory double implement it. Paths
// are relative to the current user's root, normalised or not.
class RegistryStore {
 public:
  virtual ~RegistryStore() = default;
  // Loads the key; nullopt when it does not exist or cannot be read
  // (Error() then says why).
  virtual std::optional<RegKey> LoadKey(const std::string& path) = 0;
  // Creates the key if missing; false when that fails (Error() says why).
  virtual bool CreateKey(const std::string& path) = 0;
  // Stores one value into an existing key; false when that fails.
  virtual bool StoreValue(const std::string& path, const std::string& name, const RegValue& value) = 0;
  // What went wrong last, naming the file where there is one.
  virtual std::string Error() const = 0;
  // Where the values are kept, for messages (a file path, or a description).
  virtual std::string Location() const = 0;
};

// The user's hive, chosen once; tests install a MemoryRegistry instead.
RegistryStore& SystemRegistry();
// Installs the process-wide store (not owned) and returns the one it replaces;
// nullptr puts the user's hive back.
RegistryStore* SetSystemRegistry(RegistryStore* store);

// The accessor, rooted at the current user. Key paths use backslashes; a
// leading backslash is absolute from the root ("\Software\Tolvane2"), any
// other path is relative to the open key (or to the root when none is open).
class TRegistry {
 public:
  explicit TRegistry(RegistryStore& store = SystemRegistry());
  ~TRegistry() { CloseKey(); }
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // Opens the key, creating it when canCreate; on failure the key open before
  // stays open.
  bool OpenKey(const std::string& key, bool canCreate);
  void CloseKey();
  bool HasCurrentKey() const { return current_.has_value(); }
  // The open key's normalised path ("" for the root); empty when none is open.
  std::string CurrentPath() const { return current_.value_or(""); }

  // Reads a REG_DWORD value; throws ERegistryException.
  std::int32_t ReadInteger(const std::string& name);
  // Writes a REG_DWORD value; throws ERegistryException.
  void WriteInteger(const std::string& name, std::int32_t value);

  RegistryStore& Store() { return store_; }

 private:
  RegistryStore& store_;
  std::optional<std::string> current_;
};

// An in-memory store for tests; failures can be switched on.
class MemoryRegistry : public RegistryStore {
 public:
  std::optional<RegKey> LoadKey(const std::string& path) override;
  bool CreateKey(const std::string& path) override;
  bool StoreValue(const std::string& path, const std::string& name, const RegValue& value) override;
  std::string Error() const override { return error; }
  std::string Location() const override { return "memory"; }

  RegKeys keys;                        // by normalised path, e.g. "Software\\Tolvane2"
  bool failOpen = false;               // LoadKey and CreateKey fail
  std::optional<std::string> failWriteOf;  // StoreValue of this name fails
  std::string error;
};

}  // namespace platform
