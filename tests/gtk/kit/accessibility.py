# The game's widgets as a screen reader sees them on the accessibility bus: names, roles, states,
# places on the screen, texts and actions. An accessible that went away answers with a default.
import pyatspi

from .waits import safe


def name_of(acc):
    return safe(lambda: acc.name, "") or ""


def role_of(acc):
    return safe(lambda: acc.getRoleName(), "") or ""


def states_of(acc):
    return safe(lambda: acc.getState(), None)


def has_state(acc, state):
    states = states_of(acc)
    return states is not None and states.contains(state)


def children_of(acc):
    count = safe(lambda: acc.childCount, 0) or 0
    found = []
    for i in range(count):
        child = safe(lambda: acc.getChildAtIndex(i))
        if child is not None:
            found.append(child)
    return found


def extents_of(acc):
    """(x, y, width, height) on the screen, or None."""
    box = safe(lambda: acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
    if box is None:
        return None
    return (box.x, box.y, box.width, box.height)


def find_all(root, predicate, max_depth=30, prune=None):
    """Every descendant of root (root included) for which predicate holds, breadth first;
    prune(acc) true leaves that accessible's subtree out."""
    found = []
    level = [root]
    depth = 0
    while level and depth <= max_depth:
        following = []
        for acc in level:
            if predicate(acc):
                found.append(acc)
            if prune is None or not prune(acc):
                following.extend(children_of(acc))
        level = following
        depth += 1
    return found


def find_first(root, predicate, max_depth=30):
    found = find_all(root, predicate, max_depth)
    return found[0] if found else None


def text_of(acc):
    """The text a label or text field shows."""
    text = safe(lambda: acc.queryText())
    if text is None:
        return name_of(acc)
    return safe(lambda: text.getText(0, -1), "") or ""


def do_action(acc, wanted=("click", "activate", "press")):
    action = safe(lambda: acc.queryAction())
    if action is None:
        return False
    count = safe(lambda: action.nActions, 0) or 0
    for i in range(count):
        if safe(lambda: action.getName(i), "") in wanted:
            return bool(safe(lambda: action.doAction(i), False))
    return count > 0 and bool(safe(lambda: action.doAction(0), False))
