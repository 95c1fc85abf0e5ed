// The partial table: selection through the copies, ResetAM, SetAMParameter,
// and the stream form AMArrayData.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ToneGen/ToneGen.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The table after a reset: count word 7, then per entry amplitude 0,
// waveform 0 and the frequency (i + 1) / 2 as a little-endian float.
const Bytes kResetTable = {
    0x07, 0x00, 0x00, 0x00,                                                  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3f,  // 0.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f,  // 1.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x3f,  // 1.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,  // 2.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x40,  // 2.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40,  // 3.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x40,  // 3.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x40,  // 4.0
};

void PutWord(Bytes& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

Bytes Words(std::initializer_list<std::uint32_t> words) {
  Bytes bytes;
  for (std::uint32_t word : words) PutWord(bytes, word);
  return bytes;
}

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

Bytes Written(const TToneGen& gen) {
  platform::TMemoryStream stream;
  gen.WriteAMArray(stream);
  return stream.Bytes();
}

void Read(TToneGen& gen, Bytes bytes) {
  platform::TMemoryStream stream(std::move(bytes));
  gen.ReadAMArray(stream);
}

// A stream that records the size of every transfer.
class TRecordingStream : public platform::TMemoryStream {
 public:
  using platform::TMemoryStream::TMemoryStream;
  std::size_t Read(void* buffer, std::size_t count) override {
    transfers.push_back(count);
    return platform::TMemoryStream::Read(buffer, count);
  }
  void Write(const void* buffer, std::size_t count) override {
    transfers.push_back(count);
    platform::TMemoryStream::Write(buffer, count);
  }
  std::vector<std::size_t> transfers;
};

TEST(PartialTable, FreshInstanceHoldsTheResetTable) {
  TToneGen gen(nullptr);
  for (int i = 0; i < kPartialCount; ++i) {
    EXPECT_EQ(gen.PartialAmplitude(i), 0);
    EXPECT_EQ(gen.PartialWaveform(i), tgSine);
    EXPECT_EQ(gen.PartialFrequency(i), (i + 1) / 2.0f);
    EXPECT_EQ(gen.PartialOctave(i), 4);
  }
  EXPECT_EQ(gen.AMLevel(), tgAMLevel1);
  EXPECT_EQ(gen.AMAmplitude(), 0);
  EXPECT_EQ(gen.AMWaveform(), tgSine);
  EXPECT_EQ(gen.AMFrequency(), 0.5f);
  EXPECT_EQ(Written(gen), kResetTable);
}

TEST(PartialTable, SelectingALevelRefreshesTheCopies) {
  TToneGen gen(nullptr);
  gen.SetAMLevel(tgAMLevel3);
  EXPECT_EQ(gen.AMLevel(), tgAMLevel3);
  EXPECT_EQ(gen.AMFrequency(), 1.5f);
  EXPECT_EQ(gen.AMAmplitude(), 0);
  EXPECT_EQ(gen.AMWaveform(), tgSine);
}

TEST(PartialTable, CopiesWriteTheSelectedEntryOnly) {
  TToneGen gen(nullptr);
  gen.SetAMLevel(tgAMLevel5);
  gen.SetAMAmplitude(150);
  gen.SetAMWaveform(tgSawtooth);
  gen.SetAMFrequency(-7.25f);  // stored unchecked
  EXPECT_EQ(gen.AMAmplitude(), 100);
  EXPECT_EQ(gen.PartialAmplitude(4), 100);
  EXPECT_EQ(gen.PartialWaveform(4), tgSawtooth);
  EXPECT_EQ(gen.PartialFrequency(4), -7.25f);
  gen.SetAMAmplitude(-3);
  EXPECT_EQ(gen.PartialAmplitude(4), 0);

  const Bytes written = Written(gen);
  for (int i = 0; i < kPartialCount; ++i) {
    if (i == 4) continue;
    const auto entry = [i](const Bytes& b) { return Bytes(b.begin() + 4 + 12 * i, b.begin() + 16 + 12 * i); };
    EXPECT_EQ(entry(written), entry(kResetTable)) << "entry " << i;
  }
}

TEST(PartialTable, ResetLeavesTheCopies) {
  TToneGen gen(nullptr);
  gen.SetAMFrequency(7.0f);
  gen.SetAMAmplitude(30);
  gen.ResetAM();
  EXPECT_EQ(gen.PartialFrequency(0), 0.5f);
  EXPECT_EQ(gen.PartialAmplitude(0), 0);
  EXPECT_EQ(gen.AMFrequency(), 7.0f);
  EXPECT_EQ(gen.AMAmplitude(), 30);
  EXPECT_EQ(Written(gen), kResetTable);
}

TEST(PartialTable, SetAMParameterStoresUncheckedAndSelectionClamps) {
  TToneGen gen(nullptr);
  ASSERT_TRUE(gen.SetAMParameter(tgAMLevel4, 150, 2.75f, tgSquare));
  ASSERT_TRUE(gen.SetAMParameter(tgAMLevel6, -20, 1e9f, static_cast<TTGWave>(9)));
  EXPECT_EQ(gen.PartialAmplitude(3), 150);
  EXPECT_EQ(gen.PartialFrequency(3), 2.75f);
  EXPECT_EQ(gen.PartialWaveform(3), tgSquare);
  EXPECT_EQ(gen.PartialAmplitude(5), -20);
  EXPECT_EQ(gen.AMAmplitude(), 0);  // the copies stay with level 1
  EXPECT_EQ(gen.AMFrequency(), 0.5f);

  gen.SetAMLevel(tgAMLevel4);
  EXPECT_EQ(gen.AMAmplitude(), 100);
  EXPECT_EQ(gen.PartialAmplitude(3), 100);
  EXPECT_EQ(gen.AMWaveform(), tgSquare);
  EXPECT_EQ(gen.AMFrequency(), 2.75f);
  gen.SetAMLevel(tgAMLevel6);
  EXPECT_EQ(gen.PartialAmplitude(5), 0);
  EXPECT_EQ(gen.AMWaveform(), static_cast<TTGWave>(9));
}

TEST(PartialTable, LevelsOutsideTheTableAreRefused) {
  TToneGen gen(nullptr);
  gen.SetAMLevel(tgAMLevel2);
  for (int level : {8, 9, 255}) {
    EXPECT_FALSE(gen.SetAMParameter(static_cast<TTGAMLevel>(level), 50, 3.0f, tgNoise)) << level;
    gen.SetAMLevel(static_cast<TTGAMLevel>(level));
  }
  EXPECT_EQ(gen.AMLevel(), tgAMLevel2);
  EXPECT_EQ(gen.AMFrequency(), 1.0f);
  EXPECT_EQ(Written(gen), kResetTable);
}

TEST(PartialTable, EveryTableChangeButTheReaderMarksTheWaveStale) {
  const std::vector<std::pair<const char*, std::function<void(TToneGen&)>>> changes = {
      {"SetAMLevel", [](TToneGen& g) { g.SetAMLevel(tgAMLevel1); }},
      {"SetAMAmplitude", [](TToneGen& g) { g.SetAMAmplitude(0); }},
      {"SetAMWaveform", [](TToneGen& g) { g.SetAMWaveform(tgSine); }},
      {"SetAMFrequency", [](TToneGen& g) { g.SetAMFrequency(0.5f); }},
      {"SetAMUseMultiplier", [](TToneGen& g) { g.SetAMUseMultiplier(true); }},
      {"ResetAM", [](TToneGen& g) { g.ResetAM(); }},
      {"SetAMParameter", [](TToneGen& g) { g.SetAMParameter(tgAMLevel8, 0, 4.0f, tgSine); }},
  };
  for (const auto& [name, change] : changes) {
    TToneGen gen(nullptr);
    ASSERT_TRUE(gen.Prepare());
    ASSERT_FALSE(gen.WaveChanged());
    change(gen);
    EXPECT_TRUE(gen.WaveChanged()) << name;
  }

  TToneGen gen(nullptr);
  ASSERT_TRUE(gen.Prepare());
  Read(gen, Words({0, 40, 1, Bits(3.0f)}));
  EXPECT_FALSE(gen.WaveChanged());
}

TEST(AMArrayData, RoundTripsEveryColumnBitForBit) {
  TToneGen source(nullptr);
  source.SetAMParameter(tgAMLevel1, -1, -0.0f, tgNoise);
  source.SetAMParameter(tgAMLevel3, 32767, 1e-45f, tgTriangle);
  source.SetAMParameter(tgAMLevel8, -32768, std::bit_cast<float>(0x7fc01234u), static_cast<TTGWave>(200));
  const Bytes bytes = Written(source);
  ASSERT_EQ(bytes.size(), 100u);
  // Amplitude sign-extended, waveform zero-extended, frequency as raw bits.
  EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 16), Words({0xFFFFFFFF, 4, 0x80000000}));
  EXPECT_EQ(Bytes(bytes.begin() + 88, bytes.end()), Words({0xFFFF8000, 200, 0x7fc01234}));

  TToneGen copy(nullptr);
  Read(copy, bytes);
  EXPECT_EQ(Written(copy), bytes);
  EXPECT_EQ(copy.PartialAmplitude(7), -32768);
  EXPECT_EQ(copy.PartialWaveform(7), static_cast<TTGWave>(200));
}

TEST(AMArrayData, EveryTransferMovesFourBytes) {
  TToneGen gen(nullptr);
  TRecordingStream out;
  gen.WriteAMArray(out);
  EXPECT_EQ(out.transfers, std::vector<std::size_t>(25, 4));

  TRecordingStream in(out.Bytes());
  gen.ReadAMArray(in);
  EXPECT_EQ(in.transfers, std::vector<std::size_t>(25, 4));
}

TEST(AMArrayData, NegativeCountChangesNothing) {
  TToneGen gen(nullptr);
  Bytes bytes = Words({0xFFFFFFFF});
  for (int i = 0; i < 8; ++i) {
    PutWord(bytes, 50);
    PutWord(bytes, tgSquare);
    PutWord(bytes, Bits(9.0f));
  }
  platform::TMemoryStream stream(bytes);
  gen.ReadAMArray(stream);
  EXPECT_EQ(stream.Position(), 4u);
  EXPECT_EQ(Written(gen), kResetTable);
}

TEST(AMArrayData, CountZeroReplacesTheFirstEntryOnly) {
  TToneGen gen(nullptr);
  Read(gen, Words({0, 0xFFFFFFFF, 0x00000104, Bits(6.5f)}));
  EXPECT_EQ(gen.PartialAmplitude(0), -1);
  EXPECT_EQ(gen.PartialWaveform(0), tgNoise);
  EXPECT_EQ(gen.PartialFrequency(0), 6.5f);
  // The copies are not refreshed by the reader.
  EXPECT_EQ(gen.AMAmplitude(), 0);
  EXPECT_EQ(gen.AMFrequency(), 0.5f);
  const Bytes written = Written(gen);
  EXPECT_EQ(Bytes(written.begin() + 16, written.end()), Bytes(kResetTable.begin() + 16, kResetTable.end()));
}

TEST(AMArrayData, EntriesBeyondTheEighthAreReadAndDropped) {
  TToneGen gen(nullptr);
  Bytes bytes = Words({9});
  for (std::uint32_t i = 0; i < 10; ++i) {
    PutWord(bytes, i + 1);
    PutWord(bytes, i % 5);
    PutWord(bytes, Bits(static_cast<float>(i) + 10.0f));
  }
  PutWord(bytes, 0xDEADBEEF);  // whatever follows the table is not read
  platform::TMemoryStream stream(bytes);
  gen.ReadAMArray(stream);
  EXPECT_EQ(stream.Position(), 4u + 10 * 12);
  for (int i = 0; i < kPartialCount; ++i) {
    EXPECT_EQ(gen.PartialAmplitude(i), i + 1);
    EXPECT_EQ(gen.PartialWaveform(i), static_cast<TTGWave>(i % 5));
    EXPECT_EQ(gen.PartialFrequency(i), static_cast<float>(i) + 10.0f);
  }
}

TEST(AMArrayData, ShortStreamRaisesTheReadErrorAndKeepsWhatCameBefore) {
  TToneGen gen(nullptr);
  // Count 7, two whole entries, then only the third entry's amplitude.
  Bytes bytes = Words({7, 11, tgSquare, Bits(5.0f), 22, tgTriangle, Bits(6.0f), 33});
  bytes.push_back(0x01);  // and one stray byte of its waveform
  EXPECT_THROW(Read(gen, bytes), platform::EReadError);
  EXPECT_EQ(gen.PartialAmplitude(0), 11);
  EXPECT_EQ(gen.PartialFrequency(0), 5.0f);
  EXPECT_EQ(gen.PartialAmplitude(1), 22);
  EXPECT_EQ(gen.PartialWaveform(1), tgTriangle);
  EXPECT_EQ(gen.PartialAmplitude(2), 33);
  EXPECT_EQ(gen.PartialWaveform(2), tgSine);
  EXPECT_EQ(gen.PartialFrequency(2), 1.5f);
  EXPECT_EQ(gen.PartialAmplitude(3), 0);

  TToneGen empty(nullptr);
  EXPECT_THROW(Read(empty, Bytes{0x07, 0x00}), platform::EReadError);
  EXPECT_EQ(Written(empty), kResetTable);
}

// A filer that keeps what the class declares.
class TRecordingFiler : public platform::TFiler {
 public:
  void DefineBinaryProperty(const std::string& name, StreamProc reader, StreamProc writer, bool hasData) override {
    names.push_back(name);
    readers.push_back(std::move(reader));
    writers.push_back(std::move(writer));
    always.push_back(hasData);
  }
  std::vector<std::string> names;
  std::vector<StreamProc> readers, writers;
  std::vector<bool> always;
};

TEST(AMArrayData, IsDeclaredAsAnAlwaysWrittenBinaryProperty) {
  TToneGen gen(nullptr);
  TRecordingFiler filer;
  gen.DefineProperties(filer);
  ASSERT_EQ(filer.names, std::vector<std::string>{"AMArrayData"});
  EXPECT_TRUE(filer.always[0]);

  platform::TMemoryStream out;
  filer.writers[0](out);
  EXPECT_EQ(out.Bytes(), kResetTable);

  platform::TMemoryStream in(Words({0, 77, tgNoise, Bits(8.0f)}));
  filer.readers[0](in);
  EXPECT_EQ(gen.PartialAmplitude(0), 77);
}

}  // namespace
