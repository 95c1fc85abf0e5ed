// The main window's tests run headless: Qt's offscreen platform, a private
// runtime directory, and a configuration directory of their own so that no
// test can reach the user's settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  QTemporaryDir home;  // mode 0700
  if (!home.isValid()) return 1;
  qputenv("XDG_RUNTIME_DIR", QDir(home.path()).absolutePath().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
  // Test discovery runs without the tests' environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
