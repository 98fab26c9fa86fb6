#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/VersionNote.h"

namespace {

TEST(FindVersionNote, RefusesWhatIsNotAnElfImageWithTheNote) {
  EXPECT_EQ(platform::FindVersionNote(""), std::nullopt);
  EXPECT_EQ(platform::FindVersionNote("MZ\x90\0 not elf"), std::nullopt);
  // This test program carries no version note.
  auto const image = platform::ReadFileBytes(platform::GetModuleFileName());
  ASSERT_TRUE(image);
  EXPECT_EQ(platform::FindVersionNote(*image), std::nullopt);
  // Cut anywhere, an image never reads past its end.
  for (std::size_t size : {16ul, 64ul, 100ul, 4096ul, image->size() / 2})
    EXPECT_EQ(platform::FindVersionNote(std::string_view(*image).substr(0, size)), std::nullopt);
}

}  // namespace
