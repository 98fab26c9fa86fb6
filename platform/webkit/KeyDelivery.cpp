#include "KeyDelivery.h"

#include <array>

namespace platform::webkit {
namespace {

// An event and its copies share these; the window a copy is addressed to may differ.
struct KeySignature {
  GdkEventType type;
  guint32 time;
  guint16 keycode;
  guint state;
  guint keyval;

  bool operator==(KeySignature const&) const = default;
};

KeySignature SignatureOf(GdkEventKey const* event) {
  return {event->type, event->time, event->hardware_keycode, event->state, event->keyval};
}

// The last key events a view has seen: a page answers them in order, so a few suffice (a key the page
// used never comes back and is forgotten as newer ones arrive).
class ViewKeys {
 public:
  // The view is about to handle `key`; false when that would send it to the page a second time.
  bool Admit(KeySignature const& key) {
    for (auto& entry : m_entries) {
      if (!entry.used || !(entry.key == key)) continue;
      if (entry.cameBack) return false;
      entry.cameBack = true;  // the copy that came back: WebKit passes this one on
      return true;
    }
    m_entries[m_next] = {key, false, true};
    m_next = (m_next + 1) % m_entries.size();
    return true;
  }

 private:
  struct Entry {
    KeySignature key{};
    bool cameBack = false;  // else sent to the page, not back (yet)
    bool used = false;
  };
  std::array<Entry, 32> m_entries{};
  std::size_t m_next = 0;
};

constexpr char kViewKeys[] = "vx-view-keys";

ViewKeys* KeysOf(GtkWidget* view) {
  return static_cast<ViewKeys*>(g_object_get_data(G_OBJECT(view), kViewKeys));
}

// Runs before the view's own handler (the signals run their class handler last).
gboolean OnViewKey(GtkWidget* view, GdkEventKey* event, gpointer) {
  ViewKeys* keys = KeysOf(view);
  if (!keys || keys->Admit(SignatureOf(event))) return FALSE;
  g_signal_stop_emission_by_name(view,
                                 event->type == GDK_KEY_PRESS ? "key-press-event" : "key-release-event");
  return FALSE;  // not used here: the key goes on to the view's parents
}

}  // namespace

void KeyDelivery::Watch(GtkWidget* view) {
  g_object_set_data_full(G_OBJECT(view), kViewKeys, new ViewKeys,
                         [](gpointer keys) { delete static_cast<ViewKeys*>(keys); });
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnViewKey), nullptr);
  g_signal_connect(view, "key-release-event", G_CALLBACK(OnViewKey), nullptr);
}

}  // namespace platform::webkit
