#include "platform/Registry.h"

namespace platform {

std::optional<RegKey> MemoryRegistry::LoadKey(const std::string& path) {
  const std::string key = NormaliseKeyPath(path);
  if (failOpen) {
    error = "memory registry: opening '" + key + "' refused";
    return std::nullopt;
  }
  if (!KeyExists(keys, key)) {
    error = "memory registry: no key '" + key + "'";
    return std::nullopt;
  }
  error.clear();
  auto found = keys.find(key);
  return found == keys.end() ? RegKey{} : found->second;
}

bool MemoryRegistry::CreateKey(const std::string& path) {
  const std::string key = NormaliseKeyPath(path);
  if (failOpen) {
    error = "memory registry: creating '" + key + "' refused";
    return false;
  }
  error.clear();
  if (!KeyExists(keys, key)) keys[key];
  return true;
}

bool MemoryRegistry::StoreValue(const std::string& path, const std::string& name, const RegValue& value) {
  const std::string key = NormaliseKeyPath(path);
  if (failWriteOf && *failWriteOf == name) {
    error = "memory registry: writing '" + name + "' refused";
    return false;
  }
  if (!KeyExists(keys, key)) {
    error = "memory registry: no key '" + key + "'";
    return false;
  }
  error.clear();
  keys[key][name] = value;
  return true;
}

}  // namespace platform
