"""The GTK test kit, the one module the scenarios import (import gtkdriver as d).

It drives the GTK game from outside, as a player and a screen reader do: real input through XTest
(xdotool), the widget tree, names and states through the accessibility bus (pyatspi), pixels from
the X server (the root window through GDK). Failures are reported with fail() and returned as
False; nothing here raises to its callers (a kit that breaks its own order stops at import).

The kit is a module per concern in kit/; each imports only modules above it in this list, so no
two import each other in a loop (checked at import, below):

    waits          guarded calls and waits for a state, bounded generously
    report         what a run is given, its log, the expectations that held or failed
    accessibility  the widgets on the accessibility bus: names, roles, states, places, actions
    process        the game's process and windows; the kit's helper programs
    x_input        real input through the X server: clicks, keys, focus, close requests
    screen         the X server's pixels: shots, their pixels and colours, shots kept as files
    pictures       the piece palette (testkit/piece_colours.h), picture files, what a tile shows,
                   pictures shown by other X clients
    menus          the menu bar: an item chosen by mouse, by keys or by its accessible action
    dialogs        dialogs and message boxes; the texts of the game's messages
    file_chooser   the open-file dialog: filters, the location field, Open Image
    board          the board on the accessibility bus: tiles, slots, play, moves up to solved
    drawing        what the board area draws: the tiles' pieces and frames, a new game's picture

A name of the kit, d.fail or d.game_frame, is looked up in the module that defines it at every
use, so that the run's state (d.failures, d.game_process, ...) reads as it is now. The state is
set through the kit's functions (d.configure(), d.start_clock(), d.start_game(), ...), never by
assignment: d.game_frame = x would reach no module (main.py fails such a run). gnomedriver.py,
the steps of a GNOME session, builds on this module.
"""
import ast
import importlib
import os

LAYERS = ("waits", "report", "accessibility", "process", "x_input", "screen", "pictures", "menus", "dialogs",
          "file_chooser", "board", "drawing")


def read_layer(module):
    """The names that a module's own top-level code binds (its functions, constants and state),
    and the kit's modules that it imports."""
    with open(module.__file__) as source:
        tree = ast.parse(source.read())
    names = []
    imports = []
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            names.append(node.name)
        elif isinstance(node, (ast.Assign, ast.AnnAssign)):
            targets = node.targets if isinstance(node, ast.Assign) else [node.target]
            for target in targets:
                names += [n.id for n in ast.walk(target) if isinstance(n, ast.Name)]
        elif isinstance(node, ast.ImportFrom) and node.level == 1:
            imports += [node.module] if node.module else [a.name for a in node.names]
    return names, imports


def owners():
    """Each name of the kit with the module that defines it. The kit stops at import when two
    modules define one name, or when a module imports one at or after its own place in LAYERS."""
    found = {}
    for place, layer in enumerate(LAYERS):
        module = importlib.import_module("kit." + layer)
        names, imports = read_layer(module)
        upward = [i for i in imports if i not in LAYERS[:place]]
        if upward:
            raise ImportError("kit/%s.py imports %s: not before it in LAYERS" % (layer, ", ".join(upward)))
        for name in names:
            if name in found and found[name] is not module:
                raise ImportError("%s is defined in kit/%s.py and kit/%s.py" % (
                    name, os.path.basename(found[name].__file__)[:-3], layer))
            found[name] = module
    return found


OWNERS = owners()


def names_assigned():
    """The kit's names that were given a value here (d.x = ...): such a value never reaches the
    module that defines x, so main.py fails a run that made one; the kit's functions set its state."""
    return sorted(name for name in OWNERS if name in globals())


def __getattr__(name):
    module = OWNERS.get(name)
    if module is None:
        raise AttributeError("the GTK test kit has no %s" % name)
    return getattr(module, name)


def __dir__():
    return sorted(OWNERS)
