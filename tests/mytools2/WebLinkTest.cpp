// OpenWebAddress through a recording shell, and the desktop shell through a
// fake xdg-open first on PATH.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MyTools2/MyTools2.h"
#include "platform/shell/RecordingShell.h"
#include "platform/shell/XdgOpenShell.h"

namespace {
namespace fs = std::filesystem;

const std::string kShellMischief = "example.org/; rm -rf ~ $(id) `id` | & > < \"'\\ *\n";

struct AddressCase {
  const char* name;
  std::string address;
  std::vector<std::string> opened;  // empty: nothing may be opened
};

const AddressCase kAddressCases[] = {
    {"EmptyOpensTheDefaultPage", "", {"https://tolvane.example.org/"}},
    {"BareHost", "tolvane.example.org", {"http://tolvane.example.org"}},
    {"HostAndPath", "example.org/pests/index.html", {"http://example.org/pests/index.html"}},
    {"PrefixEvenBeforeAScheme", "https://example.org", {"http://https://example.org"}},
    {"LongestThatFits", std::string(248, 'a'), {"http://" + std::string(248, 'a')}},
    {"OneTooLongIsRefused", std::string(249, 'a'), {}},
    {"FarTooLongIsRefused", std::string(5000, 'a'), {}},
    {"ZeroEndsTheBufferText", std::string("example.org\0/hidden", 19), {"http://example.org"}},
    {"ShellCharactersStayOneArgument", kShellMischief, {"http://" + kShellMischief}},
};

class WebAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, OpensThroughTheShell) {
  platform::ScopedRecordingShell shell;
  OpenWebAddress(0x1234, GetParam().address);
  std::vector<std::string> urls;
  for (const auto& request : shell.requests) {
    EXPECT_EQ(request.window, 0x1234u);
    urls.push_back(request.url);
  }
  EXPECT_EQ(urls, GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(OpenWebAddress, WebAddress, testing::ValuesIn(kAddressCases),
                         [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(OpenWebAddressFailure, IsIgnored) {
  platform::ScopedRecordingShell shell;
  shell.result = false;
  OpenWebAddress(0, "example.org");
  OpenWebAddress(0, "example.org");
  EXPECT_EQ(shell.requests.size(), 2u);
}

// A directory first on PATH whose xdg-open writes its arguments (each ended by
// a zero byte) and where its standard streams lead.
class FakeXdgOpen : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tolvane-shell-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void InstallFake() {
    const fs::path script = dir_ / "bin" / "xdg-open";
    fs::create_directories(script.parent_path());
    std::ofstream(script) << "#!/bin/sh\n"
                          << "out='" << dir_.string() << "'\n"
                          << "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                          << "printf '%s\\n' \"$fds\" > \"$out/fds.tmp\"\n"
                          << "printf '%s\\0' \"$@\" > \"$out/argv.tmp\"\n"
                          << "mv \"$out/fds.tmp\" \"$out/fds\" && mv \"$out/argv.tmp\" \"$out/argv\"\n";
    fs::permissions(script, fs::perms::owner_all);
    UsePath((dir_ / "bin").string() + ":" + oldPath_);
  }
  void UsePath(const std::string& path) { setenv("PATH", path.c_str(), 1); }

  // The fake's output once it has run; empty if it never does.
  std::string Read(const char* name) {
    const fs::path path = dir_ / name;
    for (int i = 0; i < 1000 && !fs::exists(dir_ / "argv"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  static bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

  fs::path dir_;
  std::string oldPath_;
};

TEST_F(FakeXdgOpen, UrlArrivesAsOneUntouchedArgument) {
  InstallFake();
  const std::string url = "http://" + kShellMischief;
  platform::XdgOpenShell shell;
  EXPECT_TRUE(shell.OpenUrl(0, url));
  EXPECT_EQ(Read("argv"), url + std::string(1, '\0'));
  EXPECT_EQ(Read("fds"), "/dev/null\n/dev/null\n/dev/null\n");
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(FakeXdgOpen, DefaultShellIsTheDesktopOne) {
  InstallFake();
  OpenWebAddress(0, "");
  EXPECT_EQ(Read("argv"), std::string("https://tolvane.example.org/\0", 29));
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(FakeXdgOpen, MissingHandlerIsAFailureWithoutAZombie) {
  fs::create_directories(dir_ / "empty");
  UsePath((dir_ / "empty").string());
  platform::XdgOpenShell shell;
  EXPECT_FALSE(shell.OpenUrl(0, "http://example.org"));
  OpenWebAddress(0, "example.org");  // ignored
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
