// Installing ports and asking which backend is in use.
#include <gtest/gtest.h>

#include <string>

#include "MyTools2/MyTools2.h"
#include "platform/ports/SimulatedPorts.h"

namespace {

TEST(SystemPorts, InstalledPortsTakeEveryByteAndNestingRestores) {
  platform::ScopedSimulatedPorts outer;
  {
    platform::ScopedSimulatedPorts inner;
    EXPECT_EQ(&platform::SystemPorts(), &inner);
    PortWrite(0x61, 1);
    EXPECT_EQ(inner.log.size(), 1u);
  }
  EXPECT_EQ(&platform::SystemPorts(), &outer);
  PortWrite(0x61, 2);
  EXPECT_EQ(outer.log, std::vector<std::string>{"out 0x61 0x02"});
}

TEST(SystemPorts, SetReturnsWhatWasInstalled) {
  platform::SimulatedPorts first;
  platform::SimulatedPorts second;
  platform::PortIO* const probed = platform::SetSystemPorts(&first);
  EXPECT_EQ(platform::SetSystemPorts(&second), &first);
  EXPECT_EQ(platform::SetSystemPorts(probed), &second);
}

TEST(SystemPorts, BackendNameIsOneOfTheThree) {
  {
    platform::ScopedSimulatedPorts ports;
    EXPECT_STREQ(platform::PortBackendName(), "simulated");
  }
  // Whatever this machine offers (probing only opens and asks, it writes nothing).
  const std::string name = platform::PortBackendName();
  EXPECT_TRUE(name == "input device" || name == "raw ports" || name == "simulated") << name;
}

TEST(SimulatedPorts, WithoutRecordingKeepsNoLogButStillModels) {
  platform::SimulatedPorts ports(0x00, false);
  ports.Out(0x61, 0x03);
  ports.Out(0x43, 0xb6);
  ports.Out(0x42, 0x15);
  ports.Out(0x42, 0x00);
  EXPECT_EQ(ports.In(0x61), 0x03);
  EXPECT_EQ(ports.ToneHz(), 1193182u / 21);
  EXPECT_TRUE(ports.log.empty());
}

}  // namespace
