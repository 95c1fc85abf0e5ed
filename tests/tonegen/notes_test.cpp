// Note names: the integer conversion, NoteToFrequency, SetNote and SetAMNote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ToneGen/ToneGen.h"

namespace {

struct IntCase {
  const char* text;
  bool ok;
  std::int32_t value;
};

const IntCase kIntCases[] = {
    {"0", true, 0},
    {"123", true, 123},
    {"00012", true, 12},  // leading zeros are decimal, not octal
    {"  42", true, 42},
    {"-17", true, -17},
    {"+5", true, 5},
    {" -0", true, 0},
    {"$1F", true, 31},
    {"$1f", true, 31},
    {"x10", true, 16},
    {"X10", true, 16},
    {"0x10", true, 16},
    {"0XaB", true, 171},
    {"-$10", true, -16},
    {"+0x10", true, 16},
    {"2147483647", true, std::numeric_limits<std::int32_t>::max()},
    {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
    {"$7FFFFFFF", true, std::numeric_limits<std::int32_t>::max()},
    {"$FFFFFFFF", true, -1},  // hex digits spell the 32-bit pattern
    {"$000000010", true, 16},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"99999999999999999999", false, 0},
    {"$100000000", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {"-", false, 0},
    {"+", false, 0},
    {"$", false, 0},
    {"0x", false, 0},
    {"x", false, 0},
    {"12 ", false, 0},
    {"1a", false, 0},
    {"$1G", false, 0},
    {"- 5", false, 0},
    {"+-5", false, 0},
    {"$-5", false, 0},
    {"1e3", false, 0},
    {"1.0", false, 0},
    {"0 x10", false, 0},
};

TEST(TryStrToInt, ConvertsLikeTheStandardConversion) {
  for (const IntCase& c : kIntCases) {
    std::int32_t value = 12345;
    EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
  }
}

// Brings Octave to the given value through a note of that octave.
void SetOctave(TToneGen& gen, int octave) {
  ASSERT_GT(gen.SetNote("O" + std::to_string(octave) + "A"), 0);
  ASSERT_EQ(gen.Octave(), octave);
}

struct NoteCase {
  const char* text;
  int octaveBefore;
  std::int32_t result;
  int octaveAfter;
};

const NoteCase kNoteCases[] = {
    {"A", 4, 440, 4},
    {"O4A", 7, 440, 4},
    {"O4C", 4, 523, 4},
    {"O4D", 4, 587, 4},
    {"O4E", 4, 659, 4},
    {"C#", 4, 554, 4},
    {"C+", 4, 554, 4},
    {"D-", 4, 554, 4},
    {"Db", 4, 0, 4},
    {"A-", 4, 415, 3},
    {"A-", 1, 52, 0},
    {"A-", 0, 0, 0},
    {"O1A-", 4, 52, 0},
    {"O0A-", 4, 0, 4},
    {"O0A", 4, 28, 0},
    {"B#", 4, 0, 4},
    {"E+", 4, 0, 4},
    {"C-", 4, 0, 4},
    {"F-", 4, 0, 4},
    {">C", 4, 1047, 5},
    {">>>>>>>A", 4, 14080, 9},
    {"<<<<<<<A", 4, 28, 0},
    {"<>A", 4, 440, 4},
    {"O9D#", 4, 19912, 9},
    {"O9E", 4, 0, 4},
    {"N48", 4, 440, 4},
    {"N0", 4, 28, 4},
    {"N114", 4, 19912, 4},
    {"N115", 4, 0, 4},
    {"N121", 4, 0, 4},
    {"N122", 4, 0, 4},
    {"N-1", 4, 0, 4},
    {"N", 4, 0, 4},
    {"N 48", 4, 440, 4},
    {"N$30", 4, 440, 4},
    {"n0x30", 4, 440, 4},
    {" o4c# ", 4, 554, 4},
    {"c#4", 4, 0, 4},
    {"C#-", 4, 0, 4},
    {"A##", 4, 0, 4},
    {"O4", 4, 0, 4},
    {"O", 4, 0, 4},
    {"OXC", 4, 0, 4},
    {"O10C", 4, 0, 4},
    {"O4<C", 4, 0, 4},
    {"O4 C", 4, 0, 4},
    {"H", 4, 0, 4},
    {"", 4, 0, 4},
};

TEST(SetNote, FollowsTheNoteTable) {
  for (const NoteCase& c : kNoteCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\", octave " + std::to_string(c.octaveBefore));
    TToneGen gen(nullptr);
    SetOctave(gen, c.octaveBefore);
    const std::int16_t frequencyBefore = gen.Frequency();
    EXPECT_EQ(gen.SetNote(c.text), c.result);
    EXPECT_EQ(gen.Octave(), c.octaveAfter);
    EXPECT_EQ(gen.Frequency(), c.result > 0 ? c.result : frequencyBefore);
  }
}

TEST(SetNote, TrimsEveryControlCharacter) {
  TToneGen gen(nullptr);
  EXPECT_EQ(gen.SetNote(std::string("\t\x01o5a\r\n") + '\0'), 880);
  EXPECT_EQ(gen.Octave(), 5);
}

TEST(SetNote, OctaveCarriesToTheNextNote) {
  TToneGen gen(nullptr);
  EXPECT_EQ(gen.SetNote("O2C"), 131);
  EXPECT_EQ(gen.Octave(), 2);
  EXPECT_EQ(gen.SetNote("E"), 165);  // E of octave 2, note 31
  EXPECT_EQ(gen.Frequency(), 165);
  EXPECT_EQ(gen.Octave(), 2);
}

TEST(SetNote, RaisesWaveChangedOnlyWhenItSetsAFrequency) {
  TToneGen gen(nullptr);
  ASSERT_TRUE(gen.Prepare());
  ASSERT_FALSE(gen.WaveChanged());
  EXPECT_EQ(gen.SetNote("O9E"), 0);
  EXPECT_FALSE(gen.WaveChanged());
  EXPECT_EQ(gen.SetNote("A"), 440);  // the same frequency still marks the image stale
  EXPECT_TRUE(gen.WaveChanged());
}

TEST(NoteToFrequency, WritesTheOctaveBackEvenWhenTheFrequencyIsRefused) {
  std::int32_t octave = 4;
  EXPECT_EQ(NoteToFrequency("O9E", octave), 0);
  EXPECT_EQ(octave, 9);

  octave = 4;
  EXPECT_EQ(NoteToFrequency("O9X", octave), 0);  // not a note: the octave stays
  EXPECT_EQ(octave, 4);

  octave = 6;
  EXPECT_EQ(NoteToFrequency("N48", octave), 440);  // the number form keeps the octave
  EXPECT_EQ(octave, 6);
}

TEST(NoteToFrequency, NoteNumbersRiseUpToTheHighestHertz) {
  // Every number up to 114 sounds, each higher than the one before and an
  // octave (12 numbers) at about twice the frequency; 115 and above pass 20000.
  std::int32_t previous = 0;
  for (std::int32_t note = 0; note <= 121; ++note) {
    std::int32_t octave = 4;
    const std::int32_t hz = NoteToFrequency("N" + std::to_string(note), octave);
    if (note <= 114) {
      EXPECT_GT(hz, previous) << "note " << note;
      if (note >= 12) {
        std::int32_t lowerOctave = 4;
        EXPECT_NEAR(hz, 2 * NoteToFrequency("N" + std::to_string(note - 12), lowerOctave), 1) << "note " << note;
      }
    } else {
      EXPECT_EQ(hz, 0) << "note " << note;
    }
    previous = hz;
  }
}

TEST(NoteToFrequency, SurvivesOctavesOutsideItsRange) {
  for (std::int32_t start : {std::numeric_limits<std::int32_t>::min(), -1, 10, std::numeric_limits<std::int32_t>::max()}) {
    std::int32_t octave = start;
    EXPECT_EQ(NoteToFrequency("C", octave), 0) << start;
    EXPECT_EQ(octave, start);
  }
  std::int32_t octave = 12;
  EXPECT_EQ(NoteToFrequency("<A", octave), 0);  // only lowers by one, to 11
}

TEST(SetAMNote, StoresAMultiplierOfTheFundamental) {
  TToneGen gen(nullptr);
  ASSERT_EQ(gen.Frequency(), 440);
  ASSERT_TRUE(gen.AMUseMultiplier());
  EXPECT_EQ(gen.SetAMNote(tgAMLevel2, "O5A"), 2.0f);
  EXPECT_EQ(gen.PartialFrequency(1), 2.0f);
  EXPECT_EQ(gen.PartialOctave(1), 5);
  EXPECT_EQ(gen.PartialOctave(0), 4);
  EXPECT_EQ(gen.Octave(), 4);

  const float x = gen.SetAMNote(tgAMLevel3, "O4C");
  EXPECT_EQ(static_cast<double>(x), 1.1886364221572876);
  EXPECT_EQ(gen.PartialFrequency(2), x);
}

TEST(SetAMNote, StoresHertzWithoutTheMultiplier) {
  TToneGen gen(nullptr);
  gen.SetAMUseMultiplier(false);
  EXPECT_EQ(gen.SetAMNote(tgAMLevel1, "O5A"), 880.0f);
  EXPECT_EQ(gen.SetAMNote(tgAMLevel8, "O4C"), 523.0f);
  EXPECT_EQ(gen.PartialFrequency(0), 880.0f);
  EXPECT_EQ(gen.PartialFrequency(7), 523.0f);
}

TEST(SetAMNote, EachPartialKeepsItsOwnOctave) {
  TToneGen gen(nullptr);
  gen.SetAMUseMultiplier(false);
  ASSERT_GT(gen.SetAMNote(tgAMLevel4, "O2C"), 0.0f);
  EXPECT_EQ(gen.SetAMNote(tgAMLevel4, "E"), 165.0f);
  EXPECT_EQ(gen.SetAMNote(tgAMLevel5, "E"), 659.0f);
}

TEST(SetAMNote, LeavesTheSelectedCopyAlone) {
  TToneGen gen(nullptr);
  ASSERT_EQ(gen.AMLevel(), tgAMLevel1);
  ASSERT_GT(gen.SetAMNote(tgAMLevel1, "O5A"), 0.0f);
  EXPECT_EQ(gen.PartialFrequency(0), 2.0f);
  EXPECT_EQ(gen.AMFrequency(), 0.5f);
}

TEST(SetAMNote, ChangesNothingForATextThatIsNotANoteOrALevelOutOfRange) {
  TToneGen gen(nullptr);
  ASSERT_TRUE(gen.Prepare());
  EXPECT_EQ(gen.SetAMNote(tgAMLevel2, "O9E"), 0.0f);
  EXPECT_EQ(gen.SetAMNote(tgAMLevel2, "H"), 0.0f);
  EXPECT_EQ(gen.SetAMNote(static_cast<TTGAMLevel>(8), "A"), 0.0f);
  EXPECT_EQ(gen.SetAMNote(static_cast<TTGAMLevel>(255), "A"), 0.0f);
  EXPECT_EQ(gen.PartialFrequency(1), 1.0f);
  EXPECT_EQ(gen.PartialOctave(1), 4);
  EXPECT_FALSE(gen.WaveChanged());

  EXPECT_EQ(gen.SetAMNote(tgAMLevel2, "A"), 1.0f);
  EXPECT_TRUE(gen.WaveChanged());
}

}  // namespace
