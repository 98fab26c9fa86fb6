// The download's least rate and deadline, and its progress reports, on a clock the test moves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "update/DownloadPace.h"
#include "update/DownloadProgress.h"

namespace {

using namespace std::chrono_literals;
using update::DownloadProgress;
using Clock = std::chrono::steady_clock;
using Stage = DownloadProgress::Stage;

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = 1024 * KiB;
// The HTTP layer looks at the clock at least this often while a transfer runs.
constexpr auto kTurn = 100ms;

TEST(DownloadDeadline, IsAMinutePlusTheLengthAtTheLeastRate) {
  struct Case {
    std::int64_t length;
    std::chrono::milliseconds deadline;
  };
  static constexpr Case kCases[] = {
      {0, 60s},         {-5, 60s},        {1, 60001ms},         {16 * KiB, 61s},
      {8 * MiB, 572s},  {64 * MiB, 4156s}, {256 * MiB, 16444s}, {INT64_MAX, 60s + 562949953421312s},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(update::DownloadDeadline(c.length), c.deadline);
  }
}

// A server's schedule: when its headers arrive, and how many body bytes it has sent after t of body.
struct Server {
  std::chrono::milliseconds headersAt;
  std::function<std::int64_t(std::chrono::milliseconds)> sent;
};

enum class End { Complete, TooSlow, PastDeadline };

struct Outcome {
  End end;
  std::chrono::milliseconds at;  // since the request started
  std::string error;
};

// Runs a download of `length` bytes from `server` through the pace, a turn at a time.
Outcome Download(std::int64_t length, Server const& server) {
  Clock::time_point const opened{};
  update::DownloadPace pace(opened);
  platform::Error error;
  auto now = opened;
  for (; now - opened < server.headersAt; now += kTurn)
    if (!pace.Note(now, 0, &error))
      return {End::PastDeadline, std::chrono::duration_cast<std::chrono::milliseconds>(now - opened), error.message};
  pace.StartBody(now, length);
  for (auto const body = now;; now += kTurn) {
    auto const received = std::min(length, server.sent(std::chrono::duration_cast<std::chrono::milliseconds>(now - body)));
    auto const at = std::chrono::duration_cast<std::chrono::milliseconds>(now - opened);
    if (!pace.Note(now, static_cast<std::uint64_t>(received), &error)) {
      bool const slow = error.message.starts_with("The download is too slow");
      return {slow ? End::TooSlow : End::PastDeadline, at, error.message};
    }
    if (received == length) return {End::Complete, at, {}};
  }
}

// So many bytes a second, steadily.
std::function<std::int64_t(std::chrono::milliseconds)> Steady(std::int64_t perSecond) {
  return [perSecond](std::chrono::milliseconds t) { return perSecond * t.count() / 1000; };
}

TEST(DownloadPace, EndsABodyBelowTheLeastRateOrPastTheDeadline) {
  // The least the window lets through: 320 KiB at the end of every 20 s.
  auto const atTheLeast = [](std::chrono::milliseconds t) { return t / 20s * 320 * KiB; };
  struct Case {
    char const* name;
    std::int64_t length;
    Server server;
    End end;
    std::chrono::milliseconds at;  // when it ends, to the turn
  };
  Case const cases[] = {
      {"steady and fast", 8 * MiB, {200ms, Steady(MiB)}, End::Complete, 8200ms},
      {"slow but above the rate", 8 * MiB, {200ms, Steady(17 * KiB)}, End::Complete, 482100ms},
      {"just below the rate", 8 * MiB, {200ms, Steady(15 * KiB)}, End::TooSlow, 20200ms},
      {"a byte every 25 s", 8 * MiB,
       {200ms, [](std::chrono::milliseconds t) { return std::int64_t{t / 25s}; }}, End::TooSlow, 20200ms},
      // 2 MiB, then nothing: the 20 s that end 1.7 s after the stall hold less than 320 KiB.
      {"stalls after 2 s", 8 * MiB,
       {200ms, [](std::chrono::milliseconds t) { return std::min(t, 2000ms).count() * MiB / 1000; }},
       End::TooSlow, 21900ms},
      {"headers that never come", 8 * MiB, {24h, Steady(MiB)}, End::PastDeadline, 60s},
      // (Its last burst is short of 320 KiB: a body that has all its bytes is not judged.)
      {"a long file within its deadline", 64 * MiB, {30s, atTheLeast}, End::Complete, 4130s},
      {"the same file past it", 64 * MiB, {59s, atTheLeast}, End::PastDeadline, 4156s},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome const outcome = Download(c.length, c.server);
    EXPECT_EQ(outcome.end, c.end) << outcome.error;
    EXPECT_EQ(outcome.at, c.at);
  }
}

TEST(DownloadPace, SaysWhyItEnded) {
  Outcome const slow = Download(8 * MiB, {0ms, Steady(10 * KiB)});
  EXPECT_EQ(slow.error, "The download is too slow: 204800 bytes in the last 20 seconds, less than 16 KiB a second");
  Outcome const late = Download(64 * MiB, {59s, [](std::chrono::milliseconds t) { return t / 20s * 320 * KiB; }});
  EXPECT_EQ(late.error,
            "Timeout was reached: the download took longer than 4156 seconds (60 s and 1 s for every 16 KiB "
            "announced)");
}

TEST(FormatMegabytes, OneDecimalRoundedDown) {
  struct Case {
    std::int64_t bytes;
    std::wstring_view text;
  };
  static constexpr Case kCases[] = {{0, L"0.0 MB"},           {-1, L"0.0 MB"},         {MiB - 1, L"0.9 MB"},
                                    {MiB, L"1.0 MB"},         {MiB * 12 / 10 + 1, L"1.2 MB"}, {8 * MiB, L"8.0 MB"},
                                    {256 * MiB, L"256.0 MB"}};
  for (auto const& c : kCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(update::FormatMegabytes(c.bytes), c.text);
  }
}

TEST(ProgressReporter, TellsTheBytesAFewTimesASecondAndEveryStage) {
  std::vector<DownloadProgress> told;
  {
    update::ProgressReporter reporter([&](DownloadProgress const& p) { told.push_back(p); });
    Clock::time_point now{};
    // 2 s of a transfer whose turns come every 10 ms: the first turn, then one every 250 ms.
    for (std::int64_t turn = 0; turn <= 200; ++turn, now += 10ms) reporter.Downloading(now, turn * KiB, 200 * KiB);
    reporter.Checking(200 * KiB);
  }
  std::vector<DownloadProgress> expected;
  for (std::int64_t ms = 0; ms <= 2000; ms += 250) expected.push_back({Stage::Downloading, ms / 10 * KiB, 200 * KiB});
  expected.push_back({Stage::Checking, 200 * KiB, 200 * KiB});
  expected.push_back({});
  EXPECT_EQ(told, expected);
}

}  // namespace
