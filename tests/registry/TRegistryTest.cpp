// The accessor over the in-memory store: key paths, integer reads and writes,
// and the registry's error texts.
#include <gtest/gtest.h>

#include <climits>

#include "platform/Registry.h"

namespace platform {
namespace {

RegValue Sz(std::string text) { return {RegType::Sz, std::move(text)}; }
RegValue Dword(std::uint32_t v) { return {RegType::Dword, "", v}; }
RegValue Raw(std::vector<std::uint8_t> bytes, std::uint32_t type = kRegBinary) {
  return {RegType::Binary, "", 0, std::move(bytes), type};
}

// The registry error an operation raises, or what it returned.
template <class Operation>
std::string Outcome(Operation operation) {
  try {
    return std::to_string(operation());
  } catch (const ERegistryException& e) {
    return e.what();
  }
}

std::string ReadError(TRegistry& reg, const std::string& name) {
  return Outcome([&] { return reg.ReadInteger(name); });
}

std::string WriteError(TRegistry& reg, const std::string& name, std::int32_t value) {
  return Outcome([&] {
    reg.WriteInteger(name, value);
    return 0;
  });
}

TEST(KeyPath, NormalisesBackslashes) {
  EXPECT_EQ(NormaliseKeyPath("\\Software\\Tolvane2"), "Software\\Tolvane2");
  EXPECT_EQ(NormaliseKeyPath("\\\\Software\\\\Tolvane2\\"), "Software\\Tolvane2");
  EXPECT_EQ(NormaliseKeyPath("\\"), "");
  EXPECT_EQ(NormaliseKeyPath("a"), "a");
}

TEST(KeyPath, ParentsOfAStoredKeyExistAndNamesIgnoreCase) {
  RegKeys keys;
  keys["Software\\Tolvane2"];
  EXPECT_TRUE(KeyExists(keys, "Software"));
  EXPECT_TRUE(KeyExists(keys, "SOFTWARE\\tolvane2"));
  EXPECT_TRUE(KeyExists(keys, ""));
  EXPECT_FALSE(KeyExists(keys, "Soft"));
  EXPECT_FALSE(KeyExists(keys, "Software\\Tolvane"));
  EXPECT_FALSE(KeyExists(keys, "Software\\Tolvane2\\Sub"));
}

TEST(OpenKey, AbsoluteAndRelativePaths) {
  MemoryRegistry store;
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\\\Software\\", true));
  EXPECT_EQ(reg.CurrentPath(), "Software");
  ASSERT_TRUE(reg.OpenKey("Tolvane2", true));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "Software\\Tolvane2");
  ASSERT_TRUE(reg.OpenKey("\\Software\\Other", true));  // absolute again
  EXPECT_EQ(reg.CurrentPath(), "Software\\Other");
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey("Software\\Tolvane2", false));  // relative to the root
  EXPECT_EQ(reg.CurrentPath(), "Software\\Tolvane2");
  EXPECT_EQ(store.keys.count("Software\\Tolvane2"), 1u);
}

TEST(OpenKey, WithoutCreateNeverCreates) {
  MemoryRegistry store;
  TRegistry reg(store);
  EXPECT_FALSE(reg.OpenKey("\\Software\\Tolvane2", false));
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_TRUE(store.keys.empty());
  EXPECT_FALSE(store.Error().empty());
}

TEST(OpenKey, FailureKeepsTheOpenKey) {
  MemoryRegistry store;
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tolvane2", true));
  EXPECT_FALSE(reg.OpenKey("\\Missing", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Tolvane2");
  store.failOpen = true;
  EXPECT_FALSE(reg.OpenKey("\\Software\\Tolvane2", true));
  EXPECT_FALSE(reg.OpenKey("\\Software\\Tolvane2", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Tolvane2");
}

TEST(Integers, RoundTripAsSigned32Bit) {
  MemoryRegistry store;
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tolvane2", true));
  for (std::int32_t v : {0, 1, 2, -1, INT32_MIN, INT32_MAX}) {
    reg.WriteInteger("SEL_ANIMAL", v);
    EXPECT_EQ(reg.ReadInteger("SEL_ANIMAL"), v);
  }
  reg.WriteInteger("SEL_ANIMAL", -1);
  EXPECT_EQ(store.keys["Software\\Tolvane2"]["SEL_ANIMAL"], Dword(0xffffffffu));
}

TEST(Integers, ValueNamesIgnoreCase) {
  MemoryRegistry store;
  store.keys["Software\\Tolvane2"]["sel_output"] = Dword(2);
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\TOLVANE2", false));
  EXPECT_EQ(reg.ReadInteger("SEL_OUTPUT"), 2);
  reg.WriteInteger("SEL_OUTPUT", 1);
  const RegKey& key = store.keys["Software\\Tolvane2"];
  ASSERT_EQ(key.size(), 1u);
  EXPECT_EQ(key.begin()->first, "sel_output");  // the first spelling stays
  EXPECT_EQ(key.begin()->second, Dword(1));
}

// What ReadInteger makes of each kind of stored value: the data must fit four
// bytes before its type is looked at.
struct ReadCase {
  const char* what;
  std::optional<RegValue> stored;
  std::string expected;  // the error text, or the value read
};

TEST(Integers, ReadOutcomeByStoredValue) {
  const ReadCase cases[] = {
      {"missing value", std::nullopt, "Failed to get data for 'V'"},
      {"dword", Dword(0x12345678), "305419896"},
      {"REG_SZ of 3 letters (4 bytes)", Sz("abc"), "Invalid data type for 'V'"},
      {"empty REG_SZ (1 byte)", Sz(""), "Invalid data type for 'V'"},
      {"REG_SZ of 4 letters (5 bytes)", Sz("1234"), "Failed to get data for 'V'"},
      {"REG_BINARY of 4 bytes", Raw({1, 0, 0, 0}), "Invalid data type for 'V'"},
      {"empty REG_BINARY", Raw({}), "Invalid data type for 'V'"},
      {"REG_BINARY of 5 bytes", Raw({1, 2, 3, 4, 5}), "Failed to get data for 'V'"},
      {"REG_QWORD", Raw({1, 0, 0, 0, 0, 0, 0, 0}, 11), "Failed to get data for 'V'"},
      {"REG_DWORD_BIG_ENDIAN", Raw({0, 0, 0, 1}, 5), "Invalid data type for 'V'"},
      {"REG_DWORD as hex(4)", Raw({0xff, 0xff, 0xff, 0xff}, kRegDword), "-1"},
      {"short REG_DWORD", Raw({0x34, 0x12}, kRegDword), "4660"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryRegistry store;
    store.keys["K"];
    if (c.stored) store.keys["K"]["V"] = *c.stored;
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\K", false));
    EXPECT_EQ(ReadError(reg, "V"), c.expected);
  }
}

TEST(Integers, ReadWithoutAReadableKeyFails) {
  MemoryRegistry store;
  store.keys["K"]["V"] = Dword(1);
  TRegistry reg(store);
  EXPECT_EQ(ReadError(reg, "V"), "Failed to get data for 'V'");  // nothing open
  ASSERT_TRUE(reg.OpenKey("\\K", false));
  store.failOpen = true;  // the hive became unreadable after the open
  EXPECT_EQ(ReadError(reg, "V"), "Failed to get data for 'V'");
  reg.CloseKey();
  store.failOpen = false;
  EXPECT_EQ(ReadError(reg, "V"), "Failed to get data for 'V'");
}

TEST(Integers, WriteFailures) {
  MemoryRegistry store;
  TRegistry reg(store);
  EXPECT_EQ(WriteError(reg, "SEL_ANIMAL", 1), "Failed to set data for 'SEL_ANIMAL'");  // nothing open
  EXPECT_TRUE(store.keys.empty());

  ASSERT_TRUE(reg.OpenKey("\\Software\\Tolvane2", true));
  store.failWriteOf = "SEL_CHUNIT";
  EXPECT_EQ(WriteError(reg, "SEL_CHTIME", 3), "0");
  EXPECT_EQ(WriteError(reg, "SEL_CHUNIT", 4), "Failed to set data for 'SEL_CHUNIT'");
  EXPECT_FALSE(store.Error().empty());
  const RegKey& key = store.keys["Software\\Tolvane2"];
  EXPECT_EQ(key.count("SEL_CHTIME"), 1u);
  EXPECT_EQ(key.count("SEL_CHUNIT"), 0u);
}

TEST(SystemStore, InstalledStoreIsUsedAndReplaced) {
  MemoryRegistry first, second;
  RegistryStore* original = SetSystemRegistry(&first);
  EXPECT_EQ(&SystemRegistry(), &first);
  EXPECT_EQ(SetSystemRegistry(&second), &first);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tolvane2", true));
    reg.WriteInteger("SEL_OUTPUT", 2);
  }
  EXPECT_EQ(second.keys["Software\\Tolvane2"]["SEL_OUTPUT"], Dword(2));
  EXPECT_TRUE(first.keys.empty());
  SetSystemRegistry(original);
}

}  // namespace
}  // namespace platform
