/*
 * Builds the four uninstall values from one installed path and writes them either to the
 * machine-wide list or to the per-user profile; the uninstall stage removes only the machine-wide
 * record.
 */
#include "install/UninstallEntry.h"

#include "config/BrandStrings.h"
#include "install/Footprint.h"
#include "platform/Profile.h"
#include "platform/UninstallList.h"

namespace install {

std::vector<std::pair<std::wstring, std::wstring>> UninstallValues(std::wstring const& installedPath) {
  return {{L"Path", installedPath},
          {L"DisplayName", config::LoadBrandString(config::IDS_PRODUCT_NAME)},
          {L"Publisher", config::LoadBrandString(config::IDS_PUBLISHER)},
          {L"UninstallString", L"\"" + installedPath + L"\" -u"}};
}

void WriteMachineUninstallEntry(std::wstring const& installedPath) {
  if (!platform::OpenUninstallListForWriting()) return;
  // Values are set only on a freshly created record, so a later install never replaces the path
  // that an earlier one stored.
  if (platform::CreateUninstallRecord(kUninstallKeyName) != platform::RecordDisposition::kCreatedNew) return;
  for (auto const& [name, value] : UninstallValues(installedPath))
    (void)platform::SetUninstallValue(kUninstallKeyName, name, value);
}

void WriteUserUninstallEntry(std::wstring const& installedPath) {
  // The default stands for a missing entry; when the stored Path already equals this path, none of
  // the four values is rewritten.
  if (platform::GetProfileString(kUninstallKeyName, L"Path", L"no find!") == installedPath) return;
  for (auto const& [name, value] : UninstallValues(installedPath))
    (void)platform::WriteProfileString(kUninstallKeyName, name, value);
}

// Deleting needs the same rights as writing; without them the entry stays and the machine still lists
// the program.
void RemoveMachineUninstallEntry() {
  (void)platform::DeleteUninstallRecord(kUninstallKeyName);
}

}  // namespace install
