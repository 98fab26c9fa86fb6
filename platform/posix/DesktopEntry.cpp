/*
 * Builds the text of a desktop entry for the program and writes it over any earlier one, then
 * marks it executable. Each Exec argument is quoted on its own by QuoteArgument, and the joined
 * line then gets the string-value escapes of EscapeValue, so a backslash escaped for the command
 * line is doubled again in the file; other string keys get only those escapes.
 */
#include "platform/DesktopEntry.h"

#include <sys/stat.h>

#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Any of these characters in an argument, or an empty argument, makes QuoteArgument wrap it in
// double quotes.
constexpr std::wstring_view kReserved = L" \t\n\"'\\><~|&;$*?#()`";

// Quoting of one Exec argument; '%' is doubled whether quoted or not.
std::wstring QuoteArgument(std::wstring const& argument) {
  bool const quote = argument.empty() || argument.find_first_of(kReserved) != std::wstring::npos;
  std::wstring out = quote ? L"\"" : L"";
  for (wchar_t c : argument) {
    // An unquoted argument can hold none of these four, since each is in kReserved, so only quoted
    // text needs them escaped.
    if (quote && (c == L'"' || c == L'`' || c == L'$' || c == L'\\')) out += L'\\';
    out += c;
    // For example 50% becomes 50%%, quoted or not.
    if (c == L'%') out += L'%';
  }
  return quote ? out + L"\"" : out;
}

// The escapes of a string value.
std::string EscapeValue(std::wstring const& value) {
  std::wstring out;
  for (wchar_t c : value) {
    switch (c) {
      case L'\\':
        out += L"\\\\";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\t':
        out += L"\\t";
        break;
      case L'\r':
        out += L"\\r";
        break;
      default:
        out += c;
    }
  }
  return ToUtf8(out);
}

}  // namespace

std::wstring ProgramDesktopName() {
  return FromUtf8(VX_DESKTOP_NAME);
}

// The class is the name with its first letter in upper case, as GTK derives it by default.
std::wstring ProgramWindowClass() {
  std::wstring name = ProgramDesktopName();
  // Only an ASCII lower-case first letter changes, e.g. game gives Game; any other first character
  // stays as it is.
  if (!name.empty() && name[0] >= L'a' && name[0] <= L'z')
    name[0] = static_cast<wchar_t>(name[0] - L'a' + L'A');
  return name;
}

std::string ExecValue(std::wstring const& program, std::vector<std::wstring> const& arguments) {
  std::wstring line = QuoteArgument(program);
  for (auto const& argument : arguments) line += L" " + QuoteArgument(argument);
  // For example the argument a b\c is quoted to "a b\\c", and the escapes here turn that into "a
  // b\\\\c" in the file.
  return EscapeValue(line);
}

std::string DesktopEntryText(DesktopEntry const& entry) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeValue(entry.name) + "\n";
  text += "Exec=" + ExecValue(entry.program, entry.arguments) + "\n";
  // Icon and StartupWMClass are left out entirely when empty, rather than written with an empty
  // value.
  if (!entry.icon.empty()) text += "Icon=" + EscapeValue(entry.icon) + "\n";
  text += "Terminal=false\nCategories=Game;\n";
  if (!entry.windowClass.empty()) text += "StartupWMClass=" + EscapeValue(entry.windowClass) + "\n";
  return text;
}

bool WriteDesktopEntry(std::wstring const& path, DesktopEntry const& entry, Error* error) {
  if (!WriteFileAtomically(path, DesktopEntryText(entry), error)) return false;
  // The mode is set after the atomic write, so when chmod fails the new entry is already in place
  // but false is returned.
  if (::chmod(ToUtf8(path).c_str(), 0755) == 0) return true;
  return Fail(error, "cannot make " + ToUtf8(path) + " executable");
}

}  // namespace platform
