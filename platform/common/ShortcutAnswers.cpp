/*
 * Stores the desktop's answer for each shortcut id as a text value in one INI section, in a file
 * under a folder named after the desktop name inside the config folder. EarlierAnswer maps the
 * stored text back to an Answer. KeepAnswer writes the text, creating that folder first.
 */
#include "ShortcutAnswers.h"

#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Ini.h"
#include "platform/KnownFolders.h"
#include "platform/Text.h"

namespace platform::shortcuts {
namespace {

constexpr wchar_t kSection[] = L"Answers";

std::wstring Folder() {
  return GetConfigFolder() + L"/" + FromUtf8(VX_DESKTOP_NAME);
}

std::wstring Path() {
  return Folder() + L"/desktop-shortcuts.ini";
}

}  // namespace

Answer EarlierAnswer(std::string const& shortcutId) {
  std::wstring const value = GetPrivateProfileString(kSection, FromUtf8(shortcutId), L"", Path());
  // Any other value reads as None, including an absent key, which yields the empty default, and a
  // hand-edited value.
  if (value == L"declined") return Answer::Declined;
  if (value == L"left out") return Answer::LeftOut;
  return Answer::None;
}

bool KeepAnswer(std::string const& shortcutId, Answer answer) {
  // None is stored as an empty value, which EarlierAnswer reads back as None.
  wchar_t const* value = answer == Answer::Declined  ? L"declined"
                         : answer == Answer::LeftOut ? L"left out"
                                                     : L"";
  // The folder is made on each call, so the first answer also creates the file's folders.
  if (CreateDirectoryWithParents(Folder()) &&
      WritePrivateProfileString(kSection, FromUtf8(shortcutId), value, Path()))
    return true;
  OutputDebugString(L"the desktop's answer for " + FromUtf8(shortcutId) + L" cannot be kept in " + Path());
  return false;
}

}  // namespace platform::shortcuts
