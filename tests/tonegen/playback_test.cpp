// Playing through the system sound player, rebuilding only when stale, Idle,
// the volume word, the device volume query, and writing the image to a file.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ToneGen/ToneGen.h"
#include "platform/capture/CapturePlayer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes Image(const TToneGen& t) {
  return Bytes(t.GetDataBuffer(), t.GetDataBuffer() + t.WaveImageSize());
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class Playback : public ::testing::Test {
 protected:
  // Images of the defaults, plain and enveloped, made by another instance.
  static Bytes Plain() {
    TToneGen t(nullptr);
    t.Prepare();
    return Image(t);
  }
  static Bytes Enveloped() {
    TToneGen t(nullptr);
    t.PrepareADSR();
    return Image(t);
  }

  // Runs op on a fresh request log and tells whether it synthesised (a
  // synthesis stops the player once more before PlayBuffer's own stop).
  bool Builds(const std::function<void()>& op) {
    player.requests.clear();
    op();
    int stops = 0;
    for (const auto& r : player.requests) stops += r.IsStop();
    EXPECT_FALSE(player.requests.empty() || player.requests.back().IsStop()) << "nothing played";
    return stops == 2;
  }

  platform::ScopedCapturePlayer player;
};

TEST_F(Playback, RebuildsOnlyAStaleImageOfItsOwnKind) {
  TToneGen t(nullptr);
  const Bytes plain = Plain();
  const Bytes enveloped = Enveloped();
  ASSERT_NE(plain, enveloped);

  EXPECT_TRUE(Builds([&] { t.Play(); }));  // a new instance always builds
  EXPECT_EQ(player.Plays().back().image, plain);
  EXPECT_FALSE(Builds([&] { t.Play(); }));  // restarted, not rebuilt
  EXPECT_EQ(player.Plays().back().image, plain);
  EXPECT_TRUE(Builds([&] { t.PlayADSR(); }));
  EXPECT_EQ(player.Plays().back().image, enveloped);
  EXPECT_FALSE(Builds([&] { t.PlayADSR(); }));
  EXPECT_TRUE(Builds([&] { t.Play(); }));
  EXPECT_EQ(player.Plays().back().image, plain);

  t.SetAttack(40);  // an envelope change matters only to PlayADSR
  EXPECT_FALSE(Builds([&] { t.Play(); }));
  EXPECT_TRUE(Builds([&] { t.PlayADSR(); }));
  EXPECT_NE(player.Plays().back().image, enveloped);

  t.SetLoop(true);  // no flag
  t.SetAsync(false);
  EXPECT_FALSE(Builds([&] { t.PlayADSR(); }));

  t.SetFrequency(440);  // the same value still counts as a change
  EXPECT_TRUE(Builds([&] { t.PlayADSR(); }));
  t.SetStereo(false);
  EXPECT_TRUE(Builds([&] { t.Play(); }));
}

TEST_F(Playback, FlagsAndIdleFollowAsyncAndLoop) {
  struct Case {
    bool async, loop;
    std::uint32_t flags;
    bool idleAfter;
  };
  const Case cases[] = {
      {false, false, 4, true},
      {true, false, 5, false},
      {false, true, 13, false},
      {true, true, 13, false},
  };
  for (const Case& c : cases) {
    for (bool adsr : {false, true}) {
      TToneGen t(nullptr);
      t.SetAsync(c.async);
      t.SetLoop(c.loop);
      player.requests.clear();
      adsr ? t.PlayADSR() : t.Play();
      ASSERT_FALSE(player.requests.empty());
      EXPECT_EQ(player.requests.back().flags, c.flags) << c.async << c.loop;
      EXPECT_EQ(t.Idle(), c.idleAfter) << c.async << c.loop;
      t.Stop();
      EXPECT_TRUE(t.Idle());
      EXPECT_TRUE(player.requests.back().IsStop());
      EXPECT_EQ(player.requests.back().flags, 0u);
    }
  }
}

TEST_F(Playback, PlayStopsAppliesTheVolumeThenPlays) {
  TToneGen t(nullptr);
  t.Prepare();
  t.SetLeftVolume(50);
  player.requests.clear();
  player.volumeWrites.clear();
  t.Play();
  ASSERT_EQ(player.requests.size(), 2u);
  EXPECT_TRUE(player.requests[0].IsStop());
  EXPECT_EQ(player.requests[1].volume, 0xFFFF7FFFu);
  EXPECT_EQ(player.volumeWrites, std::vector<std::uint32_t>{0xFFFF7FFFu});
  EXPECT_EQ(player.requests[1].image, Image(t));
}

TEST_F(Playback, StopWithNothingPlaying) {
  TToneGen t(nullptr);
  player.requests.clear();
  t.Stop();
  ASSERT_EQ(player.requests.size(), 1u);
  EXPECT_TRUE(player.requests[0].IsStop());
  EXPECT_TRUE(t.Idle());
}

TEST_F(Playback, PrepareAppliesTheVolumeAndBuildsWithoutPlaying) {
  TToneGen t(nullptr);
  t.SetAsync(true);
  t.Play();  // Idle false from here
  for (bool adsr : {false, true}) {
    t.SetRightVolume(1);  // waits: a sound is playing
    player.requests.clear();
    player.volumeWrites.clear();
    EXPECT_TRUE(adsr ? t.PrepareADSR() : t.Prepare());
    EXPECT_EQ(player.volumeWrites, std::vector<std::uint32_t>{0xFFFFu + 655u * 65536u});
    EXPECT_TRUE(player.Plays().empty());
    EXPECT_EQ(t.EnvelopeApplied(), adsr);
    EXPECT_FALSE(t.Idle());
  }
}

TEST_F(Playback, VolumeWords) {
  struct Case {
    std::int16_t left, right;
    std::uint32_t word;
  };
  const Case cases[] = {
      {50, 100, 0xFFFF7FFF}, {100, 100, 0xFFFFFFFF}, {0, 0, 0},
      {1, 0, 655},           {0, 1, 655u << 16},      {100, 50, 0x7FFFFFFF},
  };
  TToneGen t(nullptr);
  t.SetLoop(true);
  t.Play();  // so that the setters wait for PresetVolume
  for (const Case& c : cases) {
    t.SetLeftVolume(c.left);
    t.SetRightVolume(c.right);
    player.volumeWrites.clear();
    t.PresetVolume();
    EXPECT_EQ(player.volumeWrites, std::vector<std::uint32_t>{c.word}) << c.left << "/" << c.right;
  }
}

// The device volume is read when the first instance is made.
TEST_F(Playback, DeviceVolumeQuery) {
  struct Case {
    const char* name;
    std::uint32_t devices, support, volume, saved;
  };
  const Case cases[] = {
      {"separate levels", 1, platform::WAVECAPS_LRVOLUME, 0x12345678, 0x12345678},
      {"one level", 1, 0, 0x00008000, 0x80008000},
      {"one level, high half ignored", 1, 0, 0x00018000, 0x80018000},
      {"no device", 0, platform::WAVECAPS_LRVOLUME, 0x12345678, 0},
  };
  for (const Case& c : cases) {
    player.devices = c.devices;
    player.support = c.support;
    player.volume = c.volume;
    TToneGen t(nullptr);
    EXPECT_EQ(TToneGen::SavedVolume(), c.saved) << c.name;
  }
}

TEST(PlaybackDevice, CapabilitiesThatCannotBeReadLeaveTheWordAsItIs) {
  struct NoCaps : platform::CapturePlayer {
    bool GetDevCaps(std::uint32_t, std::uint32_t&) override { return false; }
  } player;
  player.volume = 0x00004000;
  platform::SoundPlayer* before = platform::SetSystemSoundPlayer(&player);
  {
    TToneGen t(nullptr);
    EXPECT_EQ(TToneGen::SavedVolume(), 0x00004000u);
  }
  platform::SetSystemSoundPlayer(before);
}

// --- Export -----------------------------------------------------------------

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tonegen-export-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(Export, NothingBeforeTheFirstSynthesis) {
  TToneGen t(nullptr);
  EXPECT_FALSE(t.ExportFile(dir / "a.wav"));
  EXPECT_FALSE(fs::exists(dir / "a.wav"));
}

TEST_F(Export, WritesTheWholeImageReplacingAnOldFile) {
  {
    std::ofstream old(dir / "a.wav", std::ios::binary);
    old << std::string(50000, 'x');
  }
  TToneGen t(nullptr);
  ASSERT_TRUE(t.Prepare());
  const mode_t mask = ::umask(027);
  EXPECT_TRUE(t.ExportFile(dir / "a.wav"));
  EXPECT_TRUE(t.ExportFile(dir / "b.wav"));
  ::umask(mask);
  const Bytes written = ReadFile(dir / "a.wav");
  EXPECT_EQ(written.size(), 19276u);
  EXPECT_EQ(written, Image(t));
  EXPECT_EQ(fs::status(dir / "b.wav").permissions(), fs::perms(0640));
}

TEST_F(Export, FailuresReportFalse) {
  TToneGen t(nullptr);
  ASSERT_TRUE(t.Prepare());
  EXPECT_FALSE(t.ExportFile(dir / "missing" / "a.wav"));
  EXPECT_FALSE(t.ExportFile(""));
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(t.ExportFile("/dev/full"));  // every write fails
  }
}

// A file-size limit makes the first write store only part of the image.
TEST_F(Export, AShortWriteIsAFailure) {
  TToneGen t(nullptr);
  ASSERT_TRUE(t.Prepare());
  const fs::path path = dir / "short.wav";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(t.ExportFile(path) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write was reported as success";
  EXPECT_EQ(fs::file_size(path), 1000u);  // the file stays as far as it got
}

// Writes into a pipe that is read slowly, interrupted by a timer signal: the
// rest of a partial write must still go out.
TEST_F(Export, InterruptedWritesAreCompleted) {
  TToneGen t(nullptr);
  t.SetStereo(true);
  t.SetDuration(1000);
  ASSERT_TRUE(t.Prepare());
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct sigaction action {};
  struct sigaction before {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: the write returns early
  ASSERT_EQ(::sigaction(SIGALRM, &action, &before), 0);

  // The read end is open before the export opens the pipe, so that open
  // never blocks; a spare writer keeps the reader from seeing the end early.
  const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(in, 0);
  ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
  const int spare = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(spare, 0);

  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the reader inherits the block
  Bytes received;
  std::thread reader([&] {
    std::uint8_t chunk[4096];
    ssize_t n;
    while ((n = ::read(in, chunk, sizeof chunk)) > 0) {
      received.insert(received.end(), chunk, chunk + n);
      ::usleep(200);
    }
  });
  ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
  const itimerval every2ms{{0, 2000}, {0, 2000}};
  const itimerval off{};
  ::setitimer(ITIMER_REAL, &every2ms, nullptr);
  const bool ok = t.ExportFile(fifo);
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::close(spare);
  reader.join();
  ::close(in);
  ::sigaction(SIGALRM, &before, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(received, Image(t));
}

}  // namespace
