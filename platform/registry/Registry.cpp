#include "platform/Registry.h"

#include <algorithm>

#include "platform/registry/HiveFile.h"

namespace platform {
namespace {

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

[[noreturn]] void Raise(const char* what, const std::string& name) {
  throw ERegistryException(std::string(what) + " '" + name + "'");
}

RegistryStore* installed = nullptr;

}  // namespace

bool NameLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
  });
}

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

std::uint32_t RegValue::RegistryType() const {
  switch (type) {
    case RegType::Sz: return kRegSz;
    case RegType::Dword: return kRegDword;
    case RegType::Binary: return rawType;
  }
  return rawType;
}

std::vector<std::uint8_t> RegValue::Bytes() const {
  switch (type) {
    case RegType::Sz: {
      std::vector<std::uint8_t> bytes(text.begin(), text.end());
      bytes.push_back(0);
      return bytes;
    }
    case RegType::Dword:
      return {static_cast<std::uint8_t>(dword), static_cast<std::uint8_t>(dword >> 8),
              static_cast<std::uint8_t>(dword >> 16), static_cast<std::uint8_t>(dword >> 24)};
    case RegType::Binary: return data;
  }
  return data;
}

bool RegValue::operator==(const RegValue& other) const {
  if (type != other.type) return false;
  switch (type) {
    case RegType::Sz: return text == other.text;
    case RegType::Dword: return dword == other.dword;
    case RegType::Binary: return rawType == other.rawType && data == other.data;
  }
  return false;
}

std::string NormaliseKeyPath(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

bool KeyExists(const RegKeys& keys, std::string_view path) {
  if (path.empty()) return true;
  return std::any_of(keys.begin(), keys.end(), [&](const auto& entry) {
    const std::string& key = entry.first;
    return SameName(key, path) ||
           (key.size() > path.size() && key[path.size()] == '\\' && SameName(key.substr(0, path.size()), path));
  });
}

TRegistry::TRegistry(RegistryStore& store) : store_(store) {}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  const bool absolute = !key.empty() && key.front() == '\\';
  std::string path = NormaliseKeyPath(absolute || !current_ ? key : *current_ + '\\' + key);
  const bool opened = canCreate ? store_.CreateKey(path) : store_.LoadKey(path).has_value();
  if (opened) current_ = std::move(path);
  return opened;
}

void TRegistry::CloseKey() { current_.reset(); }

std::int32_t TRegistry::ReadInteger(const std::string& name) {
  // As the system's accessor does: the data must fit the four bytes offered,
  // and only then is its type checked.
  std::optional<RegKey> key;
  if (current_) key = store_.LoadKey(*current_);
  if (!key) Raise("Failed to get data for", name);
  auto value = key->find(name);
  if (value == key->end()) Raise("Failed to get data for", name);
  const std::vector<std::uint8_t> bytes = value->second.Bytes();
  if (bytes.size() > 4) Raise("Failed to get data for", name);
  if (value->second.RegistryType() != kRegDword) Raise("Invalid data type for", name);
  std::uint32_t result = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) result |= std::uint32_t{bytes[i]} << (8 * i);
  return static_cast<std::int32_t>(result);
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  RegValue dword;
  dword.type = RegType::Dword;
  dword.dword = static_cast<std::uint32_t>(value);
  if (!current_ || !store_.StoreValue(*current_, name, dword)) Raise("Failed to set data for", name);
}

RegistryStore& SystemRegistry() {
  if (installed) return *installed;
  static HiveFile hive(UserHivePath());
  return hive;
}

RegistryStore* SetSystemRegistry(RegistryStore* store) {
  RegistryStore* before = installed;
  installed = store;
  return before;
}

}  // namespace platform
