/*
 * Checks that FindVersionNote rejects anything that is not an ELF image carrying the version note,
 * including truncated copies of the test program itself. It also checks that a note placed in a
 * hand-built 64-bit image is found both in memory and, through ReadVersionNote, in a file.
 * ImageWithSectionNote lays that image out as an ELF header, zero padding up to `noteAt`, the
 * note, and then one section header that points back at the note.
 */
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/VersionNote.h"

namespace {

TEST(FindVersionNote, RefusesWhatIsNotAnElfImageWithTheNote) {
  // Empty input and input that does not start with the ELF magic both give no note.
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

// A 64-bit image whose only note is named by a section that lies `noteAt` bytes into the file.
std::string ImageWithSectionNote(std::size_t noteAt, std::string const& version) {
  // The note header's description size counts the version plus its terminating zero byte.
  std::string note(sizeof(Elf64_Nhdr), '\0');
  Elf64_Nhdr const header{sizeof platform::kVersionNoteOwner, static_cast<Elf64_Word>(version.size() + 1),
                          platform::kVersionNoteType};
  std::memcpy(note.data(), &header, sizeof header);
  note += std::string(platform::kVersionNoteOwner, sizeof platform::kVersionNoteOwner) + std::string(3, '\0');
  note += version + std::string(4 - version.size() % 4, '\0');
  // The ELF header is copied over the start of this padding, so `noteAt` must be at least
  // sizeof(Elf64_Ehdr).
  std::string image(noteAt, '\0');
  Elf64_Ehdr elf{};
  std::memcpy(elf.e_ident, ELFMAG, SELFMAG);
  elf.e_ident[EI_CLASS] = ELFCLASS64;
  elf.e_ident[EI_DATA] = ELFDATA2LSB;
  elf.e_shoff = noteAt + note.size();
  elf.e_shentsize = sizeof(Elf64_Shdr);
  elf.e_shnum = 1;
  std::memcpy(image.data(), &elf, sizeof elf);
  Elf64_Shdr section{};
  section.sh_type = SHT_NOTE;
  section.sh_offset = noteAt;
  section.sh_size = note.size();
  // The zero bytes appended after the note start exactly at e_shoff, and the memcpy below fills
  // them with the section header.
  image += note + std::string(sizeof section, '\0');
  std::memcpy(image.data() + elf.e_shoff, &section, sizeof section);
  return image;
}

TEST(ReadVersionNote, FindsTheNoteNearTheStartAndFarIntoTheFile) {
  testsupport::TempFolder folder;
  // 5 << 20 puts the note 5 MiB into the file.
  for (std::size_t at : {std::size_t{256}, std::size_t{5} << 20}) {
    std::string const image = ImageWithSectionNote(at, "1.2.3.4");
    // The note is checked in memory first, so a failure on the next line can only come from
    // reading the file.
    ASSERT_EQ(platform::FindVersionNote(image), "1.2.3.4");
    testsupport::WriteBytes(folder.path() / "program", image);
    EXPECT_EQ(platform::ReadVersionNote(folder / "program"), "1.2.3.4") << "note at " << at;
  }
}

}  // namespace
