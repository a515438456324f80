# Another X client for the scenarios: shows a picture at its own size in an undecorated window at
# the position given, until it is ended.
#   show-picture.py <picture> <x> <y>
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

window = Gtk.Window(type=Gtk.WindowType.POPUP)
window.add(Gtk.Image.new_from_file(sys.argv[1]))
window.move(int(sys.argv[2]), int(sys.argv[3]))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
