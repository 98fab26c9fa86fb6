#pragma once
// A dialog: a top-level window with an initialisation step, OK and cancel operations, a modal run that
// returns the EndDialog result, or a modeless life owned by a parent. Enter and Escape turn into the
// IDOK and IDCANCEL commands, whose default handlers are OnOK and OnCancel; closing the window from the
// window manager is a cancel.
#include "platform/Window.h"

namespace platform {

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);

  // Creates, initialises and shows the dialog and runs until EndDialog; -1 when it cannot be created.
  // Without an owner of its own, the dialog belongs to the innermost running modal dialog.
  virtual int DoModal();
  // Creates the dialog modeless (hidden until shown), owned by `parent`.
  [[nodiscard]] bool Create(UINT templateId, CWnd* parent = nullptr);
  // Creates the dialog modeless inside a socket of another process (see CWnd::CreateEmbedded).
  [[nodiscard]] bool CreateEmbeddedDialog(UINT templateId, HWND socket);
  void EndDialog(int result);
  UINT GetTemplateId() const { return m_nTemplateId; }

 protected:
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // The size the window has before OnInitDialog sizes it.
  void SetInitialSize(int width, int height) { m_initialSize = {0, 0, width, height}; }

  // The dialog's own pre-translation: Enter and Escape become the IDOK and IDCANCEL commands.
  bool PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool CreateWindowForDialog(CWnd* owner);
  static CWnd* DefaultModalOwner();

  UINT m_nTemplateId;
  CWnd* m_pOwner;
  Rect m_initialSize{0, 0, 320, 200};
  bool m_bModalDone = false;
  bool m_bInModal = false;
  int m_nModalResult = -1;
};

}  // namespace platform
