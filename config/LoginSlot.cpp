#include "config/LoginSlot.h"

#include <chrono>
#include <optional>
#include <thread>

#include "config/DataFolder.h"
#include "platform/Debug.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace config {
namespace {

constexpr char kSlotVariable[] = "DIDUDA_VX_SLOT";

std::optional<platform::FileLock> g_lock;
int g_slot = 0;

std::optional<int> InheritedSlot() {
  auto const text = platform::GetEnvironmentVariable(kSlotVariable);
  if (!text || text->empty() || text->size() > 2) return std::nullopt;
  int slot = 0;
  for (wchar_t c : *text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    slot = slot * 10 + int(c - L'0');
  }
  return slot >= 1 && slot <= kMaxLoginSlots ? std::optional<int>(slot) : std::nullopt;
}

std::optional<platform::FileLock> LockSlot(int slot, bool* heldElsewhere) {
  std::wstring const folder = LoginSlotsFolder();
  // The data folder too, where a fresh account has none yet: the player's alone from the start.
  (void)CreatePrivateDataFolder(folder);
  return platform::FileLock::TryLock(folder + std::to_wstring(slot) + L".lock", heldElsewhere);
}

}  // namespace

std::wstring LoginSlotsFolder() { return GetDataFolder() + L"slots/"; }

std::wstring LoginSlotFolder(int slot) {
  return slot <= 1 ? GetDataFolder() : LoginSlotsFolder() + std::to_wstring(slot) + L"/";
}

int TakeLoginSlot() {
  if (g_slot) return g_slot;
  if (auto const inherited = InheritedSlot()) {
    // The copy that started this one ends right after: its slot comes free in a moment.
    for (int attempt = 0; attempt < 100 && !g_lock; ++attempt) {
      bool held = false;
      if (auto lock = LockSlot(*inherited, &held)) {
        g_lock.emplace(std::move(*lock));
        g_slot = *inherited;
      } else if (!held) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
  }
  for (int slot = 1; slot <= kMaxLoginSlots && !g_lock && !GetDataFolder().empty(); ++slot) {
    if (auto lock = LockSlot(slot, nullptr)) {
      g_lock.emplace(std::move(*lock));
      g_slot = slot;
    }
  }
  if (!g_lock) {
    platform::OutputDebugString(L"login slot: no slot could be locked, slot 1 is used unlocked");
    g_slot = 1;
  }
  // A further copy's web data lives in its slot's folder, as private as the data folder.
  if (g_slot > 1) (void)CreatePrivateDataFolder(LoginSlotFolder(g_slot));
  (void)platform::SetEnvironmentVariable(kSlotVariable, std::to_wstring(g_slot));
  platform::OutputDebugString(L"login slot: " + std::to_wstring(g_slot));
  return g_slot;
}

int CurrentLoginSlot() {
  if (g_slot) return g_slot;
  return InheritedSlot().value_or(1);
}

std::wstring LoginSlotLabel(int slot) {
  return slot <= 1 ? std::wstring() : L" · 账号" + std::to_wstring(slot);
}

}  // namespace config
