#include "platform/Dialog.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {
// The dialogs whose modal loops are running, the innermost last.
std::vector<CDialog*>& RunningModals() {
  static std::vector<CDialog*> running;
  return running;
}
}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nTemplateId(templateId), m_pOwner(parent) {}

bool CDialog::CreateWindowForDialog(CWnd* owner) {
  return CreateTopLevel(owner, m_initialSize);
}

CWnd* CDialog::DefaultModalOwner() {
  auto const& running = RunningModals();
  return running.empty() ? nullptr : running.back();
}

// A dialog made without an owner belongs to the window whose modal loop asks it: the innermost running
// modal dialog. It stands above that window, shares its taskbar button and keeps the player's input
// away from it until answered. An owner that is not on screen (hidden, minimised, or not shown yet)
// cannot carry a window: the dialog then stands on its own while the owner waits for it, and becomes its
// owned window as soon as the owner is shown again, so that the owner, which takes no input meanwhile,
// never covers the question it waits for.
int CDialog::DoModal() {
  CWnd* const waiting = m_pOwner ? m_pOwner : DefaultModalOwner();
  bool const onScreen = waiting && waiting->IsWindowVisible() && !waiting->IsIconic();
  CWnd* const owner = m_pOwner ? m_pOwner : (onScreen ? waiting : nullptr);
  if (!CreateWindowForDialog(owner)) return -1;
  bool const disable = waiting && waiting->IsWindowEnabled();
  if (disable) waiting->EnableWindow(false);
  RunningModals().push_back(this);
  m_bModalDone = false;
  m_bInModal = true;
  m_nModalResult = -1;
  OnInitDialog();
  if (!WasPlaced()) CenterWindow();
  // Modal keeps input away from the owner; a dialog without owner must not stand over every other
  // window of the program (the login window carries its popup, a window of its own).
  if (owner)
    SetModal(true);
  else if (waiting)
    AwaitOwner(waiting, true);
  if (!m_bModalDone) {
    ShowWindow(SW_SHOW);
    RunLoopUntil(m_bModalDone);
  }
  m_bInModal = false;
  auto& running = RunningModals();
  running.erase(std::remove(running.begin(), running.end(), this), running.end());
  // The owner takes input again before the dialog goes, so the focus can return to it.
  if (disable) waiting->EnableWindow(true);
  DestroyWindow();
  return m_nModalResult;
}

bool CDialog::Create(UINT templateId, CWnd* parent) {
  m_nTemplateId = templateId;
  m_pOwner = parent;
  if (!CreateWindowForDialog(m_pOwner)) return false;
  OnInitDialog();
  return true;
}

bool CDialog::CreateEmbeddedDialog(UINT templateId, HWND socket) {
  m_nTemplateId = templateId;
  if (!CreateEmbedded(socket)) return false;
  OnInitDialog();
  return true;
}

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  if (m_bInModal)
    m_bModalDone = true;
  else
    ShowWindow(SW_HIDE);
}

bool CDialog::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_KEYDOWN || (wParam != VK_RETURN && wParam != VK_ESCAPE)) return false;
  SendMessage(WM_COMMAND, wParam == VK_RETURN ? IDOK : IDCANCEL);
  return true;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if ((wParam & 0xFFFF) == IDOK) OnOK();
      if ((wParam & 0xFFFF) == IDCANCEL) OnCancel();
      return 0;
    case WM_CLOSE:
      SendMessage(WM_COMMAND, IDCANCEL);
      return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

}  // namespace platform
