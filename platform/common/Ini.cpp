/*
 * Reads and edits INI text for the profile functions. Content is split into lines with their
 * offsets, sections are matched by name ignoring ASCII case, and a key is found or replaced in the
 * first matching section only. GetPrivateProfileString falls back to the trimmed default and cuts
 * the value short. WritePrivateProfileStrings applies each entry in order to the decoded file and
 * writes it back once, keeping the byte-order mark and the bytes of unchanged lines.
 */
#include "platform/Ini.h"

#include <vector>

#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Line breaks are not blanks because lines are split before trimming.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f'; }

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Folds only ASCII letters.
wchar_t FoldCase(wchar_t c) { return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c; }

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// One line of the file: its text and where it starts and ends (line break excluded) in the content.
struct Line {
  std::wstring_view text;
  std::size_t begin = 0;
  std::size_t end = 0;   // past the text
  std::size_t next = 0;  // past the line break
};

std::vector<Line> SplitLines(std::wstring_view content) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < content.size()) {
    // "\r", "\n" and "\r\n" each end one line. For example, "a\r\nb" gives line a (begin 0, end 1,
    // next 3) and line b (3, 4, 4); a final break adds no empty line.
    std::size_t end = content.find_first_of(L"\r\n", begin);
    if (end == std::wstring_view::npos) end = content.size();
    std::size_t next = end;
    if (next < content.size() && content[next] == L'\r') ++next;
    if (next < content.size() && content[next] == L'\n') ++next;
    lines.push_back({content.substr(begin, end - begin), begin, end, next});
    begin = next;
  }
  return lines;
}

std::optional<std::wstring_view> SectionName(std::wstring_view line) {
  line = Trim(line);
  // Any line starting with '[' is a header; without a ']', the rest of the line is the name.
  if (line.empty() || line.front() != L'[') return std::nullopt;
  line.remove_prefix(1);
  auto const close = line.find(L']');
  return Trim(line.substr(0, close));
}

struct KeyLine {
  std::wstring_view name;
  std::wstring_view value;
};

std::optional<KeyLine> SplitKeyLine(std::wstring_view line) {
  // Only the first '=' splits the line, so a value may itself contain '='.
  auto const equals = line.find(L'=');
  if (equals == std::wstring_view::npos) return std::nullopt;
  std::wstring_view value = Trim(line.substr(equals + 1));
  // One pair of matching outer quotes is removed; for example, k = "a b" gives the value a b.
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return KeyLine{Trim(line.substr(0, equals)), value};
}

// The lines of the first section of that name: [first, last) indexes after its header; nullopt if none.
struct SectionSpan {
  std::size_t header = 0;
  std::size_t first = 0;
  std::size_t last = 0;
};

std::optional<SectionSpan> FindSection(std::vector<Line> const& lines, std::wstring_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto const name = SectionName(lines[i].text);
    if (!name || !SameName(*name, section)) continue;
    // A section runs until the next header line.
    std::size_t last = i + 1;
    while (last < lines.size() && !SectionName(lines[last].text)) ++last;
    // A later section with the same name is never searched.
    return SectionSpan{i, i + 1, last};
  }
  return std::nullopt;
}

std::wstring Cut(std::wstring text) {
  // Keeps at most kProfileValueBuffer - 1 characters.
  if (text.size() >= kProfileValueBuffer) text.resize(kProfileValueBuffer - 1);
  return text;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::optional<std::wstring> ReadContent(std::wstring const& path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  std::string_view view = *bytes;
  // The mark is dropped before decoding, so it never becomes part of the first line.
  if (view.starts_with(kUtf8Bom)) view.remove_prefix(kUtf8Bom.size());
  return FromUtf8(view);
}

}  // namespace

std::optional<std::wstring> FindIniValue(std::wstring_view content, std::wstring_view section,
                                         std::wstring_view key) {
  auto const lines = SplitLines(content);
  auto const span = FindSection(lines, section);
  if (!span) return std::nullopt;
  for (std::size_t i = span->first; i < span->last; ++i) {
    auto const keyLine = SplitKeyLine(lines[i].text);
    // The first matching key in the section wins.
    if (keyLine && SameName(keyLine->name, key)) return std::wstring(keyLine->value);
  }
  return std::nullopt;
}

std::wstring SetIniValue(std::wstring_view content, std::wstring_view section, std::wstring_view key,
                         std::wstring_view value) {
  // The entry is written as key=value with no spaces.
  std::wstring const entry = std::wstring(key) + L"=" + std::wstring(value);
  auto const lines = SplitLines(content);
  auto const span = FindSection(lines, section);
  std::wstring out(content);
  if (!span) {
    if (!out.empty() && out.back() != L'\n' && out.back() != L'\r') out += L"\r\n";
    // A missing section is appended at the end, after a line break if the content lacks a final
    // one.
    return out + L"[" + std::wstring(section) + L"]\r\n" + entry + L"\r\n";
  }
  std::size_t lastUsed = span->header;
  for (std::size_t i = span->first; i < span->last; ++i) {
    auto const keyLine = SplitKeyLine(lines[i].text);
    if (keyLine && SameName(keyLine->name, key))
      return out.replace(lines[i].begin, lines[i].end - lines[i].begin, entry);
    // The new key goes after the last non-blank line of the section, not after trailing blank
    // lines; for an empty section, that line is the header.
    if (!Trim(lines[i].text).empty()) lastUsed = i;
  }
  Line const& after = lines[lastUsed];
  // When that line ends the file without a break, the break goes before the entry.
  if (after.next == after.end) return out.insert(after.end, L"\r\n" + entry);  // last line without break
  return out.insert(after.next, entry + L"\r\n");
}

std::wstring GetPrivateProfileString(std::wstring const& section, std::wstring const& key,
                                     std::wstring const& defaultValue, std::wstring const& path) {
  // A file that is missing or unreadable reads as empty, which yields the default.
  auto value = FindIniValue(ReadContent(path).value_or(L""), section, key);
  return Cut(value ? std::move(*value) : std::wstring(Trim(defaultValue)));
}

bool WritePrivateProfileString(std::wstring const& section, std::wstring const& key, std::wstring const& value,
                               std::wstring const& path) {
  return WritePrivateProfileStrings({{section, key, value}}, path);
}

bool WritePrivateProfileStrings(std::vector<IniEntry> const& entries, std::wstring const& path) {
  // A file that exists but cannot be read is left alone rather than replaced by one entry.
  auto const bytes = ReadFileBytes(path);
  if (!bytes && PathFileExists(path)) return false;
  // Everything but the changed lines goes back byte for byte: a byte-order mark, and values that another
  // program wrote in a legacy encoding, stay as they were.
  std::string_view content = bytes ? std::string_view(*bytes) : std::string_view();
  std::string_view const bom = content.starts_with(kUtf8Bom) ? kUtf8Bom : std::string_view();
  content.remove_prefix(bom.size());
  std::wstring changed = FromUtf8KeepingBytes(content);
  // Entries apply in order, so a later entry for the same key overwrites an earlier one.
  for (IniEntry const& entry : entries) changed = SetIniValue(changed, entry.section, entry.key, entry.value);
  // The mark is written back only if the file had one.
  return WriteFileAtomically(path, std::string(bom) + ToUtf8KeepingBytes(changed));
}

}  // namespace platform
