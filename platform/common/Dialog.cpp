#include "platform/Dialog.h"

namespace platform {

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nTemplateId(templateId), m_pOwner(parent) {}

bool CDialog::CreateWindowForDialog() {
  return CreateTopLevel(m_pOwner, m_initialSize);
}

int CDialog::DoModal() {
  if (!CreateWindowForDialog()) return -1;
  m_bModalDone = false;
  m_bInModal = true;
  m_nModalResult = -1;
  OnInitDialog();
  if (!WasPlaced()) CenterWindow();
  // Modal keeps input away from the owner; a dialog without owner must not stand over every other
  // window of the program (the login window carries its popup, a window of its own).
  if (m_pOwner) SetModal(true);
  if (!m_bModalDone) {
    ShowWindow(SW_SHOW);
    RunLoopUntil(m_bModalDone);
  }
  m_bInModal = false;
  DestroyWindow();
  return m_nModalResult;
}

bool CDialog::Create(UINT templateId, CWnd* parent) {
  m_nTemplateId = templateId;
  m_pOwner = parent;
  if (!CreateWindowForDialog()) return false;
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
