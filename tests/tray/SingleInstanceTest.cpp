// One instance per user: the first claim listens, a later start (in this
// process or another) makes it show its window and ends; a crashed instance's
// leftovers do not get in the way; the lock does not leak into programs the
// instance starts; the runtime directory is private or not used at all.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include "InstanceChild.h"
#include "platform/tray/SingleInstance.h"

namespace platform {
namespace {

using Claim = SingleInstance::Claim;

// Runs the event loop until done() holds or five seconds pass.
bool EventuallyTrue(const std::function<bool()>& done) {
  QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // Starts this test program again as the other instance.
  void StartChild(QProcess& child, const char* role) {
    child.start(QCoreApplication::applicationFilePath(),
                {kInstanceChildOption, role, dir.path()});
    ASSERT_TRUE(child.waitForStarted());
  }

  // Runs a later start to its end, serving this process's instance meanwhile.
  int ChildClaim() {
    QProcess child;
    StartChild(child, "claim");
    EXPECT_TRUE(EventuallyTrue([&] { return child.state() == QProcess::NotRunning; }));
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  }

  QTemporaryDir dir;
  int shown = 0;
};

TEST_F(SingleInstanceTest, LaterStartInAnotherProcessShowsTheFirst) {
  SingleInstance first(dir.path());
  first.SetShowRequestHandler([this] { ++shown; });
  ASSERT_EQ(first.ClaimInstance(), Claim::First);
  EXPECT_EQ(ChildClaim(), 0);
  EXPECT_TRUE(EventuallyTrue([this] { return shown == 1; })) << shown;
  EXPECT_EQ(ChildClaim(), 0);
  EXPECT_TRUE(EventuallyTrue([this] { return shown == 2; })) << shown;
}

TEST_F(SingleInstanceTest, LaterStartInThisProcessShowsTheFirst) {
  SingleInstance first(dir.path());
  first.SetShowRequestHandler([this] { ++shown; });
  ASSERT_EQ(first.ClaimInstance(), Claim::First);
  {
    SingleInstance second(dir.path());
    second.SetShowRequestHandler([] { ADD_FAILURE() << "the later start was shown"; });
    EXPECT_EQ(second.ClaimInstance(), Claim::ShownOther);
  }
  EXPECT_TRUE(EventuallyTrue([this] { return shown == 1; }));
  EXPECT_EQ(first.ClaimInstance(), Claim::First);  // still holds its claim
}

TEST_F(SingleInstanceTest, NextStartAfterTheFirstEndedIsFirstAgain) {
  {
    SingleInstance first(dir.path());
    ASSERT_EQ(first.ClaimInstance(), Claim::First);
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("tolvane.socket")));
  EXPECT_EQ(ChildClaim(), kChildWasFirst);
}

TEST_F(SingleInstanceTest, CrashedInstanceLeavesNothingInTheWay) {
  QProcess crashed;
  StartChild(crashed, "hold");
  ASSERT_TRUE(EventuallyTrue([&] { return crashed.canReadLine(); }));
  ASSERT_EQ(crashed.readLine(), "first\n");
  kill(static_cast<pid_t>(crashed.processId()), SIGKILL);
  ASSERT_TRUE(crashed.waitForFinished());
  ASSERT_TRUE(QFileInfo::exists(dir.filePath("tolvane.socket")));  // left behind

  SingleInstance next(dir.path());
  next.SetShowRequestHandler([this] { ++shown; });
  ASSERT_EQ(next.ClaimInstance(), Claim::First);
  EXPECT_EQ(ChildClaim(), 0);
  EXPECT_TRUE(EventuallyTrue([this] { return shown == 1; }));
}

TEST_F(SingleInstanceTest, StaleSocketIsLeftAloneWhileTheLockIsHeld) {
  // A live instance that has not started listening yet: its socket name must
  // not be taken from it, and a later start gives up after a while.
  const int lock = open(QFile::encodeName(dir.filePath("tolvane.lock")).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  QFile marker(dir.filePath("tolvane.socket"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();

  SingleInstance later(dir.path());
  EXPECT_EQ(later.ClaimInstance(), Claim::OtherNotAnswering);
  EXPECT_TRUE(marker.exists());
  close(lock);
}

TEST_F(SingleInstanceTest, ProgramsStartedByTheInstanceDoNotInheritTheLock) {
  QProcess browser;  // anything the program starts, such as a web browser
  {
    SingleInstance first(dir.path());
    ASSERT_EQ(first.ClaimInstance(), Claim::First);
    browser.start("sleep", {"30"});
    ASSERT_TRUE(browser.waitForStarted());
  }
  SingleInstance next(dir.path());
  EXPECT_EQ(next.ClaimInstance(), Claim::First);
  browser.kill();
  browser.waitForFinished();
}

TEST_F(SingleInstanceTest, OnlyWholeShowRequestsCount) {
  SingleInstance first(dir.path());
  first.SetShowRequestHandler([this] { ++shown; });
  ASSERT_EQ(first.ClaimInstance(), Claim::First);

  QLocalSocket chatter;
  chatter.connectToServer(first.SocketPath());
  ASSERT_TRUE(chatter.waitForConnected(1000));
  chatter.write("hello\nshowing\nshow\n");
  ASSERT_TRUE(chatter.waitForBytesWritten(1000));
  EXPECT_TRUE(EventuallyTrue([this] { return shown == 1; }));

  // A long line without an end is cut off.
  chatter.write(QByteArray(200, 's'));
  EXPECT_TRUE(EventuallyTrue([&] { return chatter.state() == QLocalSocket::UnconnectedState; }));
  EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstanceTest, NoDirectoryMeansNoGuard) {
  testing::internal::CaptureStderr();
  SingleInstance first(QString{}), second(QString{});
  EXPECT_EQ(first.ClaimInstance(), Claim::First);
  EXPECT_EQ(second.ClaimInstance(), Claim::First);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no private runtime directory"),
            std::string::npos);
}

// $XDG_RUNTIME_DIR, or a private directory of the user's own under a shared
// one.
class RuntimeDirectory : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shared.isValid());
    saved = qgetenv("XDG_RUNTIME_DIR");
    hadSaved = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    if (hadSaved)
      qputenv("XDG_RUNTIME_DIR", saved);
    else
      qunsetenv("XDG_RUNTIME_DIR");
  }
  QString Own() const { return shared.path() + "/tolvane-" + QString::number(getuid()); }

  QTemporaryDir shared, runtime;
  QByteArray saved;
  bool hadSaved = false;
};

TEST_F(RuntimeDirectory, XdgRuntimeDirWhenItIsAnAbsoluteDirectory) {
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  EXPECT_EQ(UserRuntimeDirectory(shared.path()), runtime.path());
  EXPECT_FALSE(QFileInfo::exists(Own()));
}

TEST_F(RuntimeDirectory, FallsBackToAPrivateDirectory) {
  for (const char* xdg : {"", "relative/dir", "/nonexistent/tolvane-test"}) {
    qputenv("XDG_RUNTIME_DIR", xdg);
    EXPECT_EQ(UserRuntimeDirectory(shared.path()), Own()) << xdg;
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(Own()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(UserRuntimeDirectory(shared.path()), Own());
}

TEST_F(RuntimeDirectory, RefusesAFallbackOthersCouldEnterOrRedirect) {
  qunsetenv("XDG_RUNTIME_DIR");
  const QByteArray own = QFile::encodeName(Own());
  ASSERT_EQ(mkdir(own.constData(), 0755), 0);
  EXPECT_EQ(UserRuntimeDirectory(shared.path()), QString());
  ASSERT_EQ(rmdir(own.constData()), 0);

  ASSERT_EQ(symlink(QFile::encodeName(runtime.path()).constData(), own.constData()), 0);
  ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
  EXPECT_EQ(UserRuntimeDirectory(shared.path()), QString());
}

}  // namespace
}  // namespace platform
