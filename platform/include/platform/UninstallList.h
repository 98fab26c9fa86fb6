#pragma once
// The machine-wide list of installed programs, the place where a program's uninstall entry is kept for
// every user of the machine.
//
// It is a folder that only root may write: /var/lib/diduda-vx/uninstall, or the absolute folder that
// DIDUDA_VX_UNINSTALL_DIR names (tests point it into their own home). Each program key is one record
// file, "<key>.ini", holding the key's values in an INI section named after the key.
#include <optional>
#include <string>

#include "platform/Error.h"

namespace platform {

std::wstring GetUninstallListFolder();
std::wstring GetUninstallRecordPath(std::wstring const& key);

// Whether this process may change the list. Creates the folder when it is missing and the rights allow it.
[[nodiscard]] bool OpenUninstallListForWriting(Error* error = nullptr);

enum class RecordDisposition { kCreatedNew, kOpenedExisting };
// Creates the key's record, or finds the one that exists; nullopt when neither works.
std::optional<RecordDisposition> CreateUninstallRecord(std::wstring const& key, Error* error = nullptr);
[[nodiscard]] bool SetUninstallValue(std::wstring const& key, std::wstring const& name,
                                     std::wstring const& value, Error* error = nullptr);
[[nodiscard]] bool DeleteUninstallRecord(std::wstring const& key, Error* error = nullptr);

}  // namespace platform
