/*
 * Tests the player's sound and zoom choices: stepping the page zoom through fixed steps, parsing
 * both values from text, and reading and writing them in the file that GetSettingsPath names. The
 * file fixture deletes the settings folder before each test. Its Write helper always puts a
 * [Setting] section starting with soundoff=0 ahead of the case's own line, so every file case
 * starts from that line.
 */
#include "config/PlayerChoices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/PageZoom.h"
#include "config/Settings.h"

namespace config {
namespace {

TEST(ZoomSteps, MoveToTheNextStepAndStopAtTheEnds) {
  struct Case {
    int from, in, out;
  };
  // From 100, one step in gives 110 and one step out gives 90. A value between steps moves to a
  // neighbouring step: 133 goes in to 150 and out to 125, and 67 goes in to 75 and out to 50. The
  // ends hold: 300 stays 300 going in and 50 stays 50 going out. Values beyond the ends snap back
  // to them, so 49 gives 50 both ways and 301 gives 300 both ways.
  static constexpr Case kCases[] = {{100, 110, 90}, {110, 125, 100}, {50, 67, 50},   {300, 300, 250},
                                    {133, 150, 125}, {49, 50, 50},    {301, 300, 300}, {67, 75, 50}};
  for (auto const& c : kCases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(ZoomStepIn(c.from), c.in);
    EXPECT_EQ(ZoomStepOut(c.from), c.out);
  }
}

TEST(ParsePlayerChoices, TakeOnlyWhatMakesSense) {
  struct Case {
    std::wstring_view text;
    std::optional<bool> soundOff;
    std::optional<int> zoom;
  };
  // The same text goes through both parsers. "0" and "1" are sound flags but are below 50, so they
  // give no zoom. Whole numbers from 50 to 300 give only a zoom. Negatives, fractions, words, the
  // empty text and a number too large for an int give nothing from either parser.
  static const Case kCases[] = {
      {L"0", false, std::nullopt}, {L"1", true, std::nullopt}, {L"50", std::nullopt, 50},
      {L"300", std::nullopt, 300}, {L"133", std::nullopt, 133}, {L"49", std::nullopt, std::nullopt},
      {L"301", std::nullopt, std::nullopt}, {L"-100", std::nullopt, std::nullopt},
      {L"1.5", std::nullopt, std::nullopt}, {L"yes", std::nullopt, std::nullopt},
      {L"", std::nullopt, std::nullopt}, {L"99999999999", std::nullopt, std::nullopt}};
  for (auto const& c : kCases) {
    SCOPED_TRACE(std::wstring(c.text));
    EXPECT_EQ(ParseSoundOff(c.text), c.soundOff);
    EXPECT_EQ(ParseZoomPercent(c.text), c.zoom);
  }
}

// The settings file as the first start leaves it (the shipped one), then as players spoil it.
class PlayerChoicesFile : public ::testing::Test {
 protected:
  // Without the folder the write test gets no file to change, and the no-file test depends on the
  // folder being absent.
  void SetUp() override { std::filesystem::remove_all(std::filesystem::path(GetSettingsPath()).parent_path()); }
  void Write(std::string const& setting) {
    std::filesystem::path const path(GetSettingsPath());
    std::filesystem::create_directories(path.parent_path());
    // The file is written in binary so its CRLF line ends stay as given. An empty setting leaves a
    // blank last line, which the write test expects to keep.
    std::ofstream(path, std::ios::binary) << "[Setting]\r\nsoundoff=0\r\n" << setting << "\r\n";
  }
  static std::string Content() {
    std::ifstream file(std::filesystem::path(GetSettingsPath()), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
};

TEST_F(PlayerChoicesFile, MissingOrBadValuesGiveTheDefaults) {
  struct Case {
    char const* line;
    bool soundOff;
    int zoom;
  };
  // A zoom that does not parse, or that lies outside 50 to 300, reads as 100. A second soundoff
  // line does not override the first soundoff=0.
  static constexpr Case kCases[] = {{"", false, 100},
                                    {"zoom=125", false, 125},
                                    {"zoom=abc\r\nsoundoff=1", false, 100},  // the first soundoff counts
                                    {"zoom=1000", false, 100},
                                    {"zoom=", false, 100}};
  for (auto const& c : kCases) {
    SCOPED_TRACE(c.line);
    Write(c.line);
    EXPECT_EQ(ReadSoundOff(), c.soundOff);
    EXPECT_EQ(ReadZoomPercent(), c.zoom);
  }
  // The last case wrote "zoom=" after soundoff=0, so a later read still finds sound on.
  EXPECT_EQ(ReadSoundOff(), false);
}

TEST_F(PlayerChoicesFile, WritesChangeOneLineAndAddTheZoomOnlyWhenChanged) {
  Write("");
  ASSERT_TRUE(WriteSoundOff(true));
  // Only the value on the soundoff line changes: the header and the trailing blank line stay byte
  // for byte.
  EXPECT_EQ(Content(), "[Setting]\r\nsoundoff=1\r\n\r\n");
  EXPECT_TRUE(ReadSoundOff());
  // The file has no zoom line at this point, so this write has to add one.
  ASSERT_TRUE(WriteZoomPercent(150));
  EXPECT_EQ(ReadZoomPercent(), 150);
  EXPECT_NE(Content().find("zoom=150\r\n"), std::string::npos);
}

TEST_F(PlayerChoicesFile, NoFileReadsTheDefaultsAndIsNotCreated) {
  // SetUp removed the folder, so reads fall back to sound on and zoom 100.
  EXPECT_FALSE(ReadSoundOff());
  EXPECT_EQ(ReadZoomPercent(), 100);
  EXPECT_FALSE(WriteSoundOff(true));  // no res folder: nothing is made
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(GetSettingsPath())));
}

}  // namespace
}  // namespace config
