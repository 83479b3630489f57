#!/usr/bin/python3
# A file to drag, as a file manager offers one: a small window on the X display whose button,
# dragged with the mouse, offers the file (text/uri-list) to what it is dropped on, then closes.
# Usage: drag_source.py FILE X Y (where the window goes on the screen).
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, Gtk  # noqa: E402

path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
uri = Gio.File.new_for_path(path).get_uri()
window = Gtk.Window(title="drag source")
button = Gtk.Button(label="drag me")
button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
button.drag_source_add_uri_targets()
button.connect("drag-data-get", lambda widget, context, data, info, time: data.set_uris([uri]))
button.connect("drag-end", lambda *args: Gtk.main_quit())
window.connect("destroy", Gtk.main_quit)
window.add(button)
window.set_default_size(120, 60)
window.move(x, y)
window.show_all()
Gtk.main()
