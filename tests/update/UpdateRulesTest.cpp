/*
 * Table tests for the update rules. They cover which version answers offer an update, when a
 * download is complete and how versions compare. They also cover how an announced length is read
 * and limited, and where ReceiveInto stops reading a body that never ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "TempFolder.h"
#include "update/Transfer.h"
#include "update/UpdateRules.h"

namespace {

// By these cases, an answer of five characters or fewer offers nothing, and so does one that reads
// as a negative number after leading blanks. "12345x" offers with six characters, and "- 12345"
// offers because a blank separates the minus from the digits.
TEST(OffersUpdate, ShortAnswersAndNegativeNumbersMeanNoUpdate) {
  struct Case {
    std::wstring_view answer;
    bool offers;
  };
  static constexpr Case kCases[] = {
      {L"", false},
      {L"0", false},
      {L"-1", false},
      {L"abcde", false},
      {L"12345", false},
      {L"-100000", false},
      {L"  -12345678", false},
      {L"\t-9 http://x", false},
      {L"12345x", true},
      {L"123456", true},
      {L"abcdef", true},
      {L"http://127.0.0.1/x", true},
      {L"+100000", true},
      {L"http://h/x\r\n", true},
      {L"  0  0", true},
      {L"- 12345", true},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(std::wstring(c.answer));
    EXPECT_EQ(update::OffersUpdate(c.answer), c.offers);
  }
}

// Complete only when have + got equals total, in 64 bits: -1 + 101 = 100 is complete, 0x7fffffff +
// 1 does not match the 32-bit minimum, and INT64_MAX + 1 does not wrap around to INT64_MIN.
TEST(IsDownloadComplete, HaveAndGotMustAddUpToTotal) {
  struct Case {
    std::int64_t have, got, total;
    bool complete;
  };
  static constexpr Case kCases[] = {
      {0, 100, 100, true},
      {0, 99, 100, false},
      {0, 1124, 100, false},
      {40, 60, 100, true},
      {-1, 101, 100, true},
      {0, 0, 0, true},
      {0x7fffffff, 1, -0x7fffffff - 1, false},
      {0, 0x80000000, 0x80000000, true},
      {0x80000000, 0x80000000, 0x100000000, true},
      {0, 0x100000000, 0, false},
      {INT64_MAX, 1, INT64_MIN, false},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.have << " + " << c.got << " = " << c.total);
    EXPECT_EQ(update::IsDownloadComplete(c.have, c.got, c.total), c.complete);
  }
}

TEST(IsNewerVersion, ComparesNumberByNumber) {
  struct Case {
    std::wstring_view offered, running;
    bool newer;
  };
  static constexpr Case kCases[] = {
      {L"1.0.2.0", L"1.0.1.0", true},
      {L"1.0.1.0", L"1.0.1.0", false},
      {L"1.0.0.9", L"1.0.1.0", false},
      {L"1.0.10.0", L"1.0.9.0", true},
      {L"1.0.10.0", L"1.1.0.0", false},
      {L"1.1.0.0", L"1.0.10.0", true},
      {L"2", L"1.9.9.9", true},
      {L"1.0.1", L"1.0.1.0", false},
      {L"1.0.1.0.1", L"1.0.1.0", true},
      {L"None VerSion Supprot", L"1.0.1.0", false},
      {L"1.0.2.0", L"None VerSion Supprot", true},
      {L"", L"", false},
      {L"1..2", L"1.0.1.0", false},
      {L"1.0.2.0 ", L"1.0.1.0", false},
      {L"99999999999999999999999.0", L"1.0", false},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(std::wstring(c.offered) + L" over " + std::wstring(c.running));
    EXPECT_EQ(update::IsNewerVersion(c.offered, c.running), c.newer);
  }
}

// Leading blanks are skipped and reading stops at the first non-digit. Text without a number gives
// 0, and values beyond INT64_MAX are clamped to it.
TEST(AnnouncedLength, IsReadAsA64BitNumber) {
  struct Case {
    std::wstring_view text;
    std::int64_t length;
  };
  static constexpr Case kCases[] = {
      {L"", 0},
      {L"abc", 0},
      {L"13198837", 13198837},
      {L" 2147483647", 2147483647},
      {L"2147483648", 2147483648},
      {L"4294967296", 4294967296},
      {L"4294967296x", 4294967296},
      {L"-1", -1},
      {L"9223372036854775807", INT64_MAX},
      {L"9223372036854775808", INT64_MAX},
      {L"99999999999999999999999", INT64_MAX},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(std::wstring(c.text));
    EXPECT_EQ(update::AnnouncedLength(c.text), c.length);
  }
}

TEST(IsAnnouncedLengthAllowed, RefusesWhatIsLargerThanTheLimit) {
  struct Case {
    std::int64_t total, limit;
    bool allowed;
  };
  // The static_assert keeps kMax between 64 MiB and 2147483647, so under this limit even
  // 2147483647 is refused.
  static constexpr std::int64_t kMax = update::kMaxDownloadBytes;
  static constexpr Case kCases[] = {
      {0, kMax, true},
      {13198837, kMax, true},
      {kMax, kMax, true},
      {kMax + 1, kMax, false},
      {2147483647, kMax, false},
      {2147483648, kMax, false},
      {4294967296, kMax, false},
      {INT64_MAX, kMax, false},
      // A build that allows more than 32 bits' worth.
      {2147483647, 8589934592, true},
      {2147483648, 8589934592, true},
      {4294967296, 8589934592, true},
      {8589934593, 8589934592, false},
  };
  static_assert(kMax > 64 * 1024 * 1024 && kMax < 2147483647);
  for (auto const& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.total << " <= " << c.limit);
    EXPECT_EQ(update::IsAnnouncedLengthAllowed(c.total, c.limit), c.allowed);
  }
}

// A body that never ends.
class EndlessBody : public platform::HttpResponse {
 public:
  long StatusCode() const override { return 200; }
  // No Content-Length, so only the total passed to ReceiveInto can stop the reading.
  std::optional<std::string> ContentLengthText() const override { return std::nullopt; }
  // Fills and returns the whole buffer on every call, so the body never runs out.
  std::optional<std::size_t> Read(char* buffer, std::size_t size, platform::Error*) override {
    std::fill(buffer, buffer + size, 'x');
    m_read += size;
    return size;
  }
  // Counts every byte handed out.
  std::uint64_t m_read = 0;
};

// ReceiveInto writes until it has one byte more than total - have and returns that count. 1000 of
// 5000 stops at 4001, and three full blocks stop one byte past them. When have already exceeds
// total (6000 of 5000), or is negative, it writes nothing.
TEST(ReceiveInto, StopsOneBytePastTheAnnouncedLength) {
  testsupport::TempFolder folder;
  struct Case {
    std::int64_t have, total, got;
  };
  static constexpr Case kCases[] = {
      {0, 0, 1},       {0, 1000, 1001},    {0, 1024, 1025},
      {0, 5000, 5001}, {1000, 5000, 4001}, {0, 3 * update::kTransferBlock, 3 * update::kTransferBlock + 1},
      {6000, 5000, 0}, {-1, INT64_MAX, 0},
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.have << " of " << c.total);
    std::filesystem::path const path = folder.path() / "download";
    // Removed for each case because the file is opened for appending and the size check counts
    // every byte in it.
    std::filesystem::remove(path);
    auto file = platform::AppendingFile::Open(path.wstring());
    ASSERT_TRUE(file);
    EndlessBody body;
    auto const got = update::ReceiveInto(*file, body, c.have, c.total, nullptr);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.got);
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(path)), c.got);
  }
}

}  // namespace
