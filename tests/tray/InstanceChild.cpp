#include "InstanceChild.h"

#include <cstdio>
#include <string_view>

#include <QCoreApplication>

#include "platform/tray/SingleInstance.h"

using platform::SingleInstance;

int RunInstanceChild(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const std::string_view role = argv[2];
  SingleInstance instance(QString::fromLocal8Bit(argv[3]));
  const SingleInstance::Claim claim = instance.ClaimInstance();
  if (role == "hold") {
    std::printf("%s\n", claim == SingleInstance::Claim::First ? "first" : "other");
    std::fflush(stdout);
    instance.SetShowRequestHandler([] {
      std::printf("shown\n");
      std::fflush(stdout);
    });
    return application.exec();
  }
  switch (claim) {
    case SingleInstance::Claim::ShownOther:
      return 0;
    case SingleInstance::Claim::First:
      return kChildWasFirst;
    case SingleInstance::Claim::OtherNotAnswering:
      return kChildNotAnswered;
  }
  return 1;
}
