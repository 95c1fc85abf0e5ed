// The hive file: where it lives, what it looks like, and that no crash,
// concurrent writer or unreadable file can cost the user a value.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/HiveFile.h"
#include "platform/registry/RegFormat.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

RegKeys ParseFile(const std::string& path) {
  RegParseError error;
  auto keys = ParseReg(ReadFile(path), error);
  EXPECT_TRUE(keys) << path << " line " << error.line << ": " << error.message;
  return keys.value_or(RegKeys{});
}

class HiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/hive-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    folder_ = root_ + "/config/tolvane";
    path_ = folder_ + "/settings.reg";
  }
  void TearDown() override { fs::remove_all(root_); }

  // A hive already in place, as a person or another program left it.
  void Seed(const std::string& text) {
    fs::create_directories(folder_);
    WriteFile(path_, text);
  }

  std::string root_, folder_, path_;
};

const char kSaved[] =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Tolvane2]\n"
    "\"SEL_ANIMAL\"=dword:ffffffff\n"
    "\"SEL_OUTPUT\"=dword:00000002\n"
    "\n";

TEST_F(HiveFileTest, FirstSaveCreatesAPrivateFolderAndFile) {
  HiveFile hive(path_);
  TRegistry reg(hive);
  EXPECT_FALSE(reg.OpenKey("\\Software\\Tolvane2", false));
  EXPECT_EQ(hive.Error(), path_ + ": no key [HKEY_CURRENT_USER\\Software\\Tolvane2]");
  EXPECT_FALSE(fs::exists(root_ + "/config")) << "opening without create must create nothing";

  ASSERT_TRUE(reg.OpenKey("\\Software\\Tolvane2", true)) << hive.Error();
  reg.WriteInteger("SEL_ANIMAL", -1);
  reg.WriteInteger("SEL_OUTPUT", 2);
  EXPECT_EQ(ReadFile(path_), kSaved);
  EXPECT_EQ(ModeOf(root_ + "/config"), 0700u);
  EXPECT_EQ(ModeOf(folder_), 0700u);
  EXPECT_EQ(ModeOf(path_), 0600u);
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));

  TRegistry again(hive);
  ASSERT_TRUE(again.OpenKey("\\Software\\Tolvane2", false));
  EXPECT_EQ(again.ReadInteger("SEL_ANIMAL"), -1);
  EXPECT_EQ(again.ReadInteger("SEL_OUTPUT"), 2);

  // Storing what is already there leaves the file alone.
  struct stat before {}, after {};
  ::stat(path_.c_str(), &before);
  again.WriteInteger("SEL_OUTPUT", 2);
  ::stat(path_.c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(HiveFileTest, ValuesAndKeysTheProgramDoesNotKnowSurviveASave) {
  Seed(
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
      "; kept by hand\r\n"
      "[HKEY_CURRENT_USER\\Software\\Tolvane2]\r\n"
      "\"SEL_ANIMAL\"=dword:00000001\r\n"
      "\"Note\"=\"C:\\\\pests \\\"all\\\"\"\r\n"
      "\"Blob\"=hex:de,ad,\\\r\n  be,ef,01\r\n"
      "\"Multi\"=hex(7):61,00,00,00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Tolvane2\\Window]\r\n"
      "\"Left\"=dword:00000010\r\n"
      "[HKEY_CURRENT_USER\\Software\\Someone Else]\r\n"
      "@=\"theirs\"\r\n");
  RegKeys expected = ParseFile(path_);
  HiveFile hive(path_);
  {
    TRegistry reg(hive);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tolvane2", true));
    EXPECT_EQ(reg.ReadInteger("SEL_ANIMAL"), 1);
    reg.WriteInteger("SEL_ANIMAL", 2);
    reg.WriteInteger("SEL_CHTIME", 3);
    EXPECT_THROW(reg.ReadInteger("Note"), ERegistryException);
  }
  expected["HKEY_CURRENT_USER\\Software\\Tolvane2"]["SEL_ANIMAL"] = {RegType::Dword, "", 2};
  expected["HKEY_CURRENT_USER\\Software\\Tolvane2"]["SEL_CHTIME"] = {RegType::Dword, "", 3};
  EXPECT_EQ(ParseFile(path_), expected);
}

TEST_F(HiveFileTest, AFileThatCannotBeParsedIsNeverWrittenOver) {
  const std::string corrupt =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Tolvane2]\n"
      "SEL_ANIMAL=1\n";
  const std::string lineError = path_ + " line 4: expected \"NAME\"=value";
  Seed(kSaved);
  HiveFile hive(path_);
  TRegistry reg(hive);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tolvane2", false));
  WriteFile(path_, corrupt);  // broken by hand while the key is open

  try {
    reg.WriteInteger("SEL_ANIMAL", 0);
    ADD_FAILURE() << "the write went through";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'SEL_ANIMAL'");
  }
  EXPECT_EQ(hive.Error(), lineError);
  EXPECT_THROW(reg.ReadInteger("SEL_ANIMAL"), ERegistryException);
  EXPECT_EQ(hive.Error(), lineError);

  reg.CloseKey();
  EXPECT_FALSE(reg.OpenKey("\\Software\\Tolvane2", false));
  EXPECT_EQ(hive.Error(), lineError);
  EXPECT_FALSE(reg.OpenKey("\\Software\\New", true));
  EXPECT_EQ(hive.Error(), lineError);
  EXPECT_EQ(ReadFile(path_), corrupt);
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST_F(HiveFileTest, SystemFailuresNameTheFileAndTheReason) {
  fs::create_directories(root_);
  WriteFile(root_ + "/plain", "");
  fs::create_directories(root_ + "/dir/settings.reg");
  struct Case {
    std::string hive;
    std::string error;
  } cases[] = {
      {root_ + "/plain/tolvane/settings.reg", "cannot read " + root_ + "/plain/tolvane/settings.reg: Not a directory"},
      {root_ + "/dir/settings.reg", "cannot read " + root_ + "/dir/settings.reg: Is a directory"},
      {"", "no home folder to keep the settings in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hive);
    HiveFile hive(c.hive);
    EXPECT_FALSE(hive.CreateKey("Software\\Tolvane2"));
    EXPECT_EQ(hive.Error(), c.error);
  }
  if (::geteuid() != 0) {  // root is not stopped by permissions
    fs::create_directories(folder_);
    WriteFile(path_, kSaved);
    ::chmod(folder_.c_str(), 0500);
    HiveFile hive(path_);
    EXPECT_TRUE(hive.CreateKey("Software\\Tolvane2")) << "an existing key opens in a read-only folder";
    EXPECT_FALSE(hive.StoreValue("Software\\Tolvane2", "SEL_ANIMAL", {RegType::Dword, "", 5}));
    EXPECT_EQ(hive.Error(), "cannot open " + path_ + ".lock: Permission denied");
    ::chmod(folder_.c_str(), 0700);
    ::chmod(path_.c_str(), 0);
    EXPECT_FALSE(hive.LoadKey("Software\\Tolvane2"));
    EXPECT_EQ(hive.Error(), "cannot read " + path_ + ": Permission denied");
  }
}

TEST_F(HiveFileTest, ValuesThatCannotBeWrittenAsTextAreRefused) {
  HiveFile hive(path_);
  EXPECT_FALSE(hive.CreateKey("Soft\nware"));
  ASSERT_TRUE(hive.CreateKey("Software"));
  const std::string before = ReadFile(path_);
  EXPECT_FALSE(hive.StoreValue("Software", "a\nb", {RegType::Dword, "", 1}));
  EXPECT_FALSE(hive.StoreValue("Software", "a", {RegType::Sz, std::string("x\0y", 3)}));
  EXPECT_NE(hive.Error().find("line break or NUL"), std::string::npos);
  EXPECT_EQ(ReadFile(path_), before);
}

// A writer killed between writing its new hive and putting it in place
// leaves the old hive whole, and holds off other writers until it dies.
TEST_F(HiveFileTest, AWriterKilledHalfWayLeavesTheOldHiveWhole) {
  Seed(kSaved);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    HiveFile hive(path_);
    hive.beforeReplace = [&](const std::string&) {
      (void)!::write(ready[1], "w", 1);
      ::pause();
    };
    hive.StoreValue("Software\\Tolvane2", "SEL_ANIMAL", {RegType::Dword, "", 7});
    ::_exit(0);
  }
  ::close(ready[1]);
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  ::close(ready[0]);

  EXPECT_NE(ReadFile(path_ + ".tmp").find("dword:00000007"), std::string::npos);
  EXPECT_EQ(ReadFile(path_), kSaved);
  const int lock = ::open((path_ + ".lock").c_str(), O_RDWR);
  ASSERT_GE(lock, 0);
  EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), -1) << "the writer's lock must keep a second writer out";
  EXPECT_EQ(errno, EWOULDBLOCK);

  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0) << "the lock dies with its holder";
  ::close(lock);

  EXPECT_EQ(ReadFile(path_), kSaved);
  HiveFile hive(path_);
  TRegistry reg(hive);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tolvane2", false)) << hive.Error();
  EXPECT_EQ(reg.ReadInteger("SEL_ANIMAL"), -1);
  reg.WriteInteger("SEL_ANIMAL", 8);  // the next writer gets through
  EXPECT_EQ(reg.ReadInteger("SEL_ANIMAL"), 8);
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

// Two instances saving at once: each read-modify-write sees the other's
// values, so none is lost.
TEST_F(HiveFileTest, ConcurrentWritersLoseNoValue) {
  constexpr int kWrites = 30;
  std::vector<pid_t> children;
  for (const char prefix : {'A', 'B'}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HiveFile hive(path_);
      bool ok = true;
      for (int i = 0; i < kWrites && ok; ++i) {
        ok = hive.CreateKey("Software\\Tolvane2") &&
             hive.StoreValue("Software\\Tolvane2", prefix + std::to_string(i),
                             {RegType::Dword, "", static_cast<std::uint32_t>(i)});
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HiveFile hive(path_);
  const auto key = hive.LoadKey("Software\\Tolvane2");
  ASSERT_TRUE(key) << hive.Error();
  EXPECT_EQ(key->size(), 2u * kWrites);
}

TEST(HivePath, FollowsXdgConfigHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* path;
  } cases[] = {
      {"/x/cfg", "/home/u", "/x/cfg/tolvane/settings.reg"},
      {"/x/cfg/", "/home/u", "/x/cfg/tolvane/settings.reg"},
      {nullptr, "/home/u", "/home/u/.config/tolvane/settings.reg"},
      {"", "/home/u", "/home/u/.config/tolvane/settings.reg"},
      {"relative/cfg", "/home/u/", "/home/u/.config/tolvane/settings.reg"},
      {nullptr, "relative", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HivePath(c.xdg, c.home), c.path) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

// The default store, chosen from the environment of the process that uses it
// first; each case runs in a child process of its own.
TEST(HivePath, TheUserHiveIsTheDefaultStore) {
  char pattern[] = "/tmp/hive-env-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const std::string fromDatabase = HivePath(nullptr, user->pw_dir);
  struct Case {
    const char* xdg;
    const char* home;
    std::string path;
  } cases[] = {
      {"xdg", "home", dir + "/xdg/tolvane/settings.reg"},
      {nullptr, "home", dir + "/home/.config/tolvane/settings.reg"},
      {nullptr, nullptr, fromDatabase},
  };
  for (const Case& c : cases) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto put = [&](const char* name, const char* sub) {
        if (sub) ::setenv(name, (dir + "/" + sub).c_str(), 1);
        else ::unsetenv(name);
      };
      put("XDG_CONFIG_HOME", c.xdg);
      put("HOME", c.home);
      bool ok = UserHivePath() == c.path && SystemRegistry().Location() == c.path;
      if (ok && c.home) {
        TRegistry reg;
        ok = reg.OpenKey("\\Software\\Tolvane2", true);
        if (ok) reg.WriteInteger("SEL_OUTPUT", 1);
        ok = ok && ReadFile(c.path).find("\"SEL_OUTPUT\"=dword:00000001") != std::string::npos;
      }
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.path;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
