// The tray tests need an application object, and the single-instance tests a
// second program to play the later start: this program itself, started again
// with --instance-child. Defining main here keeps gtest_main's out of the link.
#include <gtest/gtest.h>

#include <string_view>

#include <QApplication>

#include "InstanceChild.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == kInstanceChildOption)
    return RunInstanceChild(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  // Headless always, also when the build lists the tests without the test
  // environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
