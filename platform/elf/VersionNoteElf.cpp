#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/VersionNote.h"

namespace platform {
namespace {

// Reads a T at `offset` if the image holds it whole.
template <typename T>
std::optional<T> At(std::string_view image, std::uint64_t offset) {
  if (offset > image.size() || image.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, image.data() + offset, sizeof(T));
  return value;
}

std::uint64_t Align4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

// Walks the notes of one SHT_NOTE section or PT_NOTE segment.
std::optional<std::string> FindInNotes(std::string_view image, std::uint64_t offset, std::uint64_t size) {
  if (offset > image.size() || size > image.size() - offset) return std::nullopt;
  std::string_view notes = image.substr(offset, size);
  std::uint64_t at = 0;
  while (auto header = At<Elf64_Nhdr>(notes, at)) {  // Elf32_Nhdr has the same layout
    std::uint64_t const nameAt = at + sizeof(Elf64_Nhdr);
    std::uint64_t const descAt = nameAt + Align4(header->n_namesz);
    std::uint64_t const next = descAt + Align4(header->n_descsz);
    if (next > notes.size()) return std::nullopt;
    std::string_view const owner = notes.substr(nameAt, header->n_namesz);
    if (header->n_type == kVersionNoteType && owner == std::string_view(kVersionNoteOwner, sizeof kVersionNoteOwner)) {
      std::string_view const text = notes.substr(descAt, header->n_descsz);
      return std::string(text.substr(0, text.find('\0')));
    }
    at = next;
  }
  return std::nullopt;
}

template <typename Ehdr, typename Shdr, typename Phdr>
std::optional<std::string> FindInImage(std::string_view image) {
  auto const header = At<Ehdr>(image, 0);
  if (!header) return std::nullopt;
  for (unsigned i = 0; header->e_shentsize == sizeof(Shdr) && i < header->e_shnum; ++i) {
    auto const section = At<Shdr>(image, header->e_shoff + std::uint64_t{i} * sizeof(Shdr));
    if (!section) break;
    if (section->sh_type != SHT_NOTE) continue;
    if (auto text = FindInNotes(image, section->sh_offset, section->sh_size)) return text;
  }
  // A stripped file may have lost its section table; the note segment still holds the note.
  for (unsigned i = 0; header->e_phentsize == sizeof(Phdr) && i < header->e_phnum; ++i) {
    auto const segment = At<Phdr>(image, header->e_phoff + std::uint64_t{i} * sizeof(Phdr));
    if (!segment) break;
    if (segment->p_type != PT_NOTE) continue;
    if (auto text = FindInNotes(image, segment->p_offset, segment->p_filesz)) return text;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindVersionNote(std::string_view image) {
  if (image.size() < EI_NIDENT || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) return std::nullopt;
  if (image[EI_DATA] != ELFDATA2LSB) return std::nullopt;
  if (image[EI_CLASS] == ELFCLASS64) return FindInImage<Elf64_Ehdr, Elf64_Shdr, Elf64_Phdr>(image);
  if (image[EI_CLASS] == ELFCLASS32) return FindInImage<Elf32_Ehdr, Elf32_Shdr, Elf32_Phdr>(image);
  return std::nullopt;
}

namespace {

// The program headers and the note segment sit at the start of a program; its section table at the end.
constexpr std::size_t kHeadBytes = 64 * 1024;

std::optional<std::string> ReadHead(std::wstring const& path) {
  int const fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string head(kHeadBytes, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    ssize_t const n = ::pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  head.resize(got);
  return head;
}

}  // namespace

std::optional<std::string> ReadVersionNote(std::wstring const& path) {
  // Most files answer from their first pages (the splash asks on every paint, the first start for two
  // programs of many megabytes); the whole file is read only when they do not.
  if (auto const head = ReadHead(path); head && !head->empty())
    if (auto note = FindVersionNote(*head)) return note;
  auto const image = ReadFileBytes(path);
  if (!image) return std::nullopt;
  return FindVersionNote(*image);
}

}  // namespace platform
