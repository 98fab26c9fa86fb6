"""A native Wayland window (GTK on the Wayland display) for the focus; prints "ready" once it is drawn."""
import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

window = Gtk.Window(title="vx-rig-native")
window.set_default_size(400, 300)
window.connect("destroy", Gtk.main_quit)
window.connect("map-event", lambda *a: print("ready", flush=True))
window.show_all()
Gtk.main()
