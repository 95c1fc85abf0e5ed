// The stored description: its text form, reading it back through the setters,
// and the errors of the reader.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ToneGen/Description.h"
#include "ToneGen/ToneGen.h"

namespace {

const char kResetTableHex[] =
    "    0700000000000000000000000000003F00000000000000000000803F00000000\n"
    "    000000000000C03F000000000000000000000040000000000000000000002040\n"
    "    0000000000000000000040400000000000000000000060400000000000000000\n"
    "    00008040}\n";

TEST(WriteDescription, WritesTheMainWindowsToneGenerator) {
  TToneGen gen(nullptr);
  gen.SetName("ToneGen1");
  gen.SetFrequency(15000);
  EXPECT_EQ(WriteDescription(gen), std::string("object ToneGen1: TToneGen\n"
                                               "  Frequency = 15000\n"
                                               "  AMAmplitude = 0\n"
                                               "  AMWaveform = tgSine\n"
                                               "  AMFrequency = 0.5\n"
                                               "  AMArrayData = {\n") +
                                       kResetTableHex + "end\n");
}

TEST(WriteDescription, WritesEveryPropertyAwayFromItsDefaultInPublishedOrder) {
  TToneGen gen(nullptr);
  gen.SetFrequency(1000);
  gen.SetDuration(250);
  gen.SetWaveform(tgTriangle);
  gen.SetAttack(1);
  gen.SetHold(2);
  gen.SetDecay(3);
  gen.SetSustain(4);
  gen.SetRelease(0);
  gen.SetAsync(false);
  gen.SetLoop(true);
  gen.SetResolution(tg8Bit);
  gen.SetQuality(tgLoQ);
  gen.SetLeftVolume(50);
  gen.SetRightVolume(0);
  gen.SetStereo(true);
  gen.SetAMLevel(tgAMLevel3);
  gen.SetAMAmplitude(25);
  gen.SetAMWaveform(tgNoise);
  gen.SetAMFrequency(0.1f);
  gen.SetAMUseMultiplier(false);
  const std::string text = WriteDescription(gen);
  const std::string head = text.substr(0, text.find("  AMArrayData"));
  EXPECT_EQ(head,
            "object TToneGen\n"
            "  Frequency = 1000\n"
            "  Duration = 250\n"
            "  Waveform = tgTriangle\n"
            "  Attack = 1\n"
            "  Hold = 2\n"
            "  Decay = 3\n"
            "  Sustain = 4\n"
            "  Release = 0\n"
            "  Async = False\n"
            "  Loop = True\n"
            "  Resolution = tg8Bit\n"
            "  Quality = tgLoQ\n"
            "  LeftVolume = 50\n"
            "  RightVolume = 0\n"
            "  Stereo = True\n"
            "  AMLevel = tgAMLevel3\n"
            "  AMAmplitude = 25\n"
            "  AMWaveform = tgNoise\n"
            "  AMFrequency = 0.1\n"
            "  AMUseMultiplier = False\n");
}

void ExpectSameProperties(TToneGen& a, TToneGen& b) {
  EXPECT_EQ(a.Frequency(), b.Frequency());
  EXPECT_EQ(a.Duration(), b.Duration());
  EXPECT_EQ(a.Waveform(), b.Waveform());
  EXPECT_EQ(a.Attack(), b.Attack());
  EXPECT_EQ(a.Hold(), b.Hold());
  EXPECT_EQ(a.Decay(), b.Decay());
  EXPECT_EQ(a.Sustain(), b.Sustain());
  EXPECT_EQ(a.Release(), b.Release());
  EXPECT_EQ(a.Async(), b.Async());
  EXPECT_EQ(a.Loop(), b.Loop());
  EXPECT_EQ(a.Resolution(), b.Resolution());
  EXPECT_EQ(a.Quality(), b.Quality());
  EXPECT_EQ(a.LeftVolume(), b.LeftVolume());
  EXPECT_EQ(a.RightVolume(), b.RightVolume());
  EXPECT_EQ(a.Stereo(), b.Stereo());
  EXPECT_EQ(a.AMLevel(), b.AMLevel());
  EXPECT_EQ(a.AMAmplitude(), b.AMAmplitude());
  EXPECT_EQ(a.AMWaveform(), b.AMWaveform());
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.AMFrequency()), std::bit_cast<std::uint32_t>(b.AMFrequency()));
  EXPECT_EQ(a.AMUseMultiplier(), b.AMUseMultiplier());
  for (int i = 0; i < kPartialCount; ++i) {
    EXPECT_EQ(a.PartialAmplitude(i), b.PartialAmplitude(i)) << i;
    EXPECT_EQ(a.PartialWaveform(i), b.PartialWaveform(i)) << i;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.PartialFrequency(i)), std::bit_cast<std::uint32_t>(b.PartialFrequency(i)))
        << i;
  }
  EXPECT_EQ(WriteDescription(a), WriteDescription(b));
}

TEST(ReadDescription, RoundTripsAComponent) {
  TToneGen source(nullptr);
  source.SetName("Beeper");
  source.SetFrequency(19999);
  source.SetDuration(32767);
  source.SetWaveform(tgSawtooth);
  source.SetSustain(0);
  source.SetLoop(true);
  source.SetQuality(tgLoQ);
  source.SetLeftVolume(7);
  source.SetStereo(true);
  source.SetAMParameter(tgAMLevel2, 150, 3.3f, tgSquare);  // out of range, stored unchecked
  source.SetAMParameter(tgAMLevel7, -4, -0.0f, tgNoise);
  source.SetAMLevel(tgAMLevel8);
  source.SetAMAmplitude(45);
  source.SetAMFrequency(1.1886364f);

  TToneGen copy(nullptr);
  ReadDescription(WriteDescription(source), copy);
  EXPECT_EQ(copy.Name(), "Beeper");
  ExpectSameProperties(source, copy);
  EXPECT_EQ(copy.PartialAmplitude(1), 150);  // the table comes from AMArrayData, not the setters
  EXPECT_FALSE(copy.Loading());
}

TEST(ReadDescription, FloatsRoundTripExactly) {
  const float values[] = {0.1f,
                          1.1886364221572876f,
                          1.0f / 3.0f,
                          -2.5e-3f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          -0.0f,
                          123456792.0f};
  for (float value : values) {
    TToneGen source(nullptr);
    source.SetAMFrequency(value);
    TToneGen copy(nullptr);
    ReadDescription(WriteDescription(source), copy);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(copy.AMFrequency()), std::bit_cast<std::uint32_t>(value)) << value;
  }
}

TEST(ReadDescription, UnnamedWaveformsRoundTripAsOrdinals) {
  // The partial stream can deliver a waveform that has no name.
  TToneGen source(nullptr);
  source.SetAMParameter(tgAMLevel1, 10, 2.0f, static_cast<TTGWave>(7));
  source.SetAMLevel(tgAMLevel1);
  const std::string text = WriteDescription(source);
  EXPECT_NE(text.find("  AMWaveform = 7\n"), std::string::npos) << text;

  TToneGen copy(nullptr);
  ReadDescription(text, copy);
  EXPECT_EQ(copy.AMWaveform(), static_cast<TTGWave>(7));
}

TEST(ReadDescription, ValuesPassThroughTheSettersInTheOrderWritten) {
  TToneGen gen(nullptr);
  ReadDescription(
      "object ToneGen1: TToneGen\n"
      "  Frequency = 25000\n"
      "  Duration = -5\n"
      "  AMLevel = tgAMLevel3\n"
      "  AMAmplitude = 150\n"
      "  AMWaveform = tgSquare\n"
      "  AMFrequency = 9.5\n"
      "end\n",
      gen);
  EXPECT_EQ(gen.Name(), "ToneGen1");
  EXPECT_EQ(gen.Frequency(), 20000);
  EXPECT_EQ(gen.Duration(), 10);
  EXPECT_EQ(gen.AMLevel(), tgAMLevel3);
  EXPECT_EQ(gen.AMAmplitude(), 100);
  EXPECT_EQ(gen.PartialAmplitude(2), 100);
  EXPECT_EQ(gen.PartialWaveform(2), tgSquare);
  EXPECT_EQ(gen.PartialFrequency(2), 9.5f);
  EXPECT_EQ(gen.PartialFrequency(0), 0.5f);
}

TEST(ReadDescription, TheTableReadLastReplacesWhatTheCopiesWrote) {
  TToneGen gen(nullptr);
  ReadDescription(std::string("object ToneGen1: TToneGen\n"
                              "  AMAmplitude = 60\n"
                              "  AMWaveform = tgNoise\n"
                              "  AMFrequency = 7\n"
                              "  AMArrayData = {\n") +
                      kResetTableHex + "end\n",
                  gen);
  EXPECT_EQ(gen.PartialAmplitude(0), 0);
  EXPECT_EQ(gen.PartialWaveform(0), tgSine);
  EXPECT_EQ(gen.PartialFrequency(0), 0.5f);
  EXPECT_EQ(gen.AMAmplitude(), 60);  // the copies keep what they were given
  EXPECT_EQ(gen.AMFrequency(), 7.0f);
}

TEST(ReadDescription, AcceptsTheToolkitsLooserSpellings) {
  TToneGen gen(nullptr);
  ReadDescription(
      "\r\n"
      "OBJECT tonegen2 : ttonegen\r\n"
      "\tfrequency=$3E8\r\n"
      "  STEREO = true\r\n"
      "  waveform = TGSQUARE\r\n"
      "  AMArrayData = {00000000 0A000000\r\n"
      "    01000000 0000 2040 }\r\n"
      "End\r\n"
      "\r\n",
      gen);
  EXPECT_EQ(gen.Name(), "tonegen2");
  EXPECT_EQ(gen.Frequency(), 1000);
  EXPECT_TRUE(gen.Stereo());
  EXPECT_EQ(gen.Waveform(), tgSquare);
  EXPECT_EQ(gen.PartialAmplitude(0), 10);
  EXPECT_EQ(gen.PartialWaveform(0), tgSquare);
  EXPECT_EQ(gen.PartialFrequency(0), 2.5f);
}

// Records the loading state each time the table reader runs.
class TProbedToneGen : public TToneGen {
 public:
  using TToneGen::TToneGen;
  void DefineProperties(platform::TFiler& filer) override {
    TToneGen::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "Probe", [this](platform::TStream&) { loadingSeen.push_back(Loading()); },
        [](platform::TStream& stream) { stream.WriteBuffer("\x01", 1); }, true);
  }
  std::vector<bool> loadingSeen;
};

TEST(ReadDescription, LoadingIsOnWhileReadingAndOffOnEveryPath) {
  TProbedToneGen gen(nullptr);
  const std::string text = WriteDescription(gen);
  EXPECT_NE(text.find("  Probe = {\n    01}\n"), std::string::npos) << text;
  ReadDescription(text, gen);
  EXPECT_EQ(gen.loadingSeen, std::vector<bool>{true});
  EXPECT_FALSE(gen.Loading());

  EXPECT_THROW(ReadDescription("object TToneGen\n  Probe = {}\n  Hue = 3\nend\n", gen), EDescriptionError);
  EXPECT_EQ(gen.loadingSeen, (std::vector<bool>{true, true}));
  EXPECT_FALSE(gen.Loading());
}

struct BadCase {
  const char* text;
  const char* property;  // the property the error names ("" for none)
  int line;
};

const BadCase kBadCases[] = {
    {"", "", 1},
    {"object\nend\n", "", 1},
    {"objects ToneGen1: TToneGen\nend\n", "", 1},
    {"object ToneGen1: TTimer\nend\n", "", 1},
    {"object 1Tone: TToneGen\nend\n", "", 1},
    {"object ToneGen1: TToneGen\n", "", 2},
    {"object ToneGen1: TToneGen\n  Frequency 440\nend\n", "", 2},
    {"object ToneGen1: TToneGen\n  = 440\nend\n", "", 2},
    {"object ToneGen1: TToneGen\n  Volume = 3\nend\n", "Volume", 2},
    {"object ToneGen1: TToneGen\n  Name = ToneGen1\nend\n", "Name", 2},
    {"object ToneGen1: TToneGen\n  Frequency = \nend\n", "Frequency", 2},
    {"object ToneGen1: TToneGen\n  Frequency = abc\nend\n", "Frequency", 2},
    {"object ToneGen1: TToneGen\n  Frequency = 440 Hz\nend\n", "Frequency", 2},
    {"object ToneGen1: TToneGen\n  Frequency = 32768\nend\n", "Frequency", 2},
    {"object ToneGen1: TToneGen\n  Attack = -32769\nend\n", "Attack", 2},
    {"object ToneGen1: TToneGen\n  Frequency = 1.5\nend\n", "Frequency", 2},
    {"object ToneGen1: TToneGen\n  Frequency = {01}\nend\n", "Frequency", 2},
    {"object ToneGen1: TToneGen\n  Waveform = tgPulse\nend\n", "Waveform", 2},
    {"object ToneGen1: TToneGen\n  Waveform = 256\nend\n", "Waveform", 2},
    {"object ToneGen1: TToneGen\n  Quality = tg8Bit\nend\n", "Quality", 2},
    {"object ToneGen1: TToneGen\n  AMLevel = tgAMLevel9\nend\n", "AMLevel", 2},
    {"object ToneGen1: TToneGen\n  AMLevel = 8\nend\n", "AMLevel", 2},
    {"object ToneGen1: TToneGen\n  Stereo = Yes\nend\n", "Stereo", 2},
    {"object ToneGen1: TToneGen\n  Stereo = -1\nend\n", "Stereo", 2},
    {"object ToneGen1: TToneGen\n  AMFrequency = 1.5x\nend\n", "AMFrequency", 2},
    {"object ToneGen1: TToneGen\n  AMFrequency = 1e39\nend\n", "AMFrequency", 2},
    {"object ToneGen1: TToneGen\n  AMFrequency = +1\nend\n", "AMFrequency", 2},
    {"object ToneGen1: TToneGen\n  AMArrayData = 07\nend\n", "AMArrayData", 2},
    {"object ToneGen1: TToneGen\n  AMArrayData = {}\nend\n", "AMArrayData", 2},
    {"object ToneGen1: TToneGen\n  AMArrayData = {07000000}\nend\n", "AMArrayData", 2},
    {"object ToneGen1: TToneGen\n  AMArrayData = {0700000}\nend\n", "AMArrayData", 2},
    {"object ToneGen1: TToneGen\n  AMArrayData = {\n    0700ZZ00}\nend\n", "AMArrayData", 3},
    {"object ToneGen1: TToneGen\n  AMArrayData = {FFFFFFFF} 1\nend\n", "AMArrayData", 2},
    {"object ToneGen1: TToneGen\n  AMArrayData = {\n    FFFFFFFF\n", "AMArrayData", 3},
    {"object ToneGen1: TToneGen\nend\nobject ToneGen2: TToneGen\n", "", 3},
    {"object ToneGen1: TToneGen\n  object Inner: TToneGen\n  end\nend\n", "", 2},
};

TEST(ReadDescription, RejectsWhatItCannotReadNamingTheProperty) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.text);
    TToneGen gen(nullptr);
    try {
      ReadDescription(c.text, gen);
      ADD_FAILURE() << "accepted";
    } catch (const EDescriptionError& error) {
      EXPECT_EQ(error.Property(), c.property) << error.what();
      EXPECT_EQ(error.Line(), c.line) << error.what();
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << message;
      if (*c.property) {
        EXPECT_NE(message.find(c.property), std::string::npos) << message;
      }
    }
    EXPECT_FALSE(gen.Loading());
  }
}

TEST(ReadDescription, WhatCameBeforeAFaultStaysApplied) {
  TToneGen gen(nullptr);
  EXPECT_THROW(ReadDescription("object ToneGen1: TToneGen\n"
                               "  Frequency = 1234\n"
                               "  AMArrayData = {07000000 05000000 01000000}\n"
                               "  Duration = 500\n"
                               "end\n",
                               gen),
               EDescriptionError);
  EXPECT_EQ(gen.Frequency(), 1234);
  EXPECT_EQ(gen.PartialAmplitude(0), 5);
  EXPECT_EQ(gen.PartialWaveform(0), tgSquare);
  EXPECT_EQ(gen.Duration(), 100);
}

}  // namespace
