# The About box (its six lines, its two buttons, its ways of closing) and the maker's web site,
# handed to the browser from the box and from the Help menu.
import os
import re

import gtkdriver as d


def maker_value(name):
    """A value of resources/maker_info.h, with its string pieces joined as the compiler joins them."""
    text = open(os.path.join(d.source, "resources", "maker_info.h")).read()
    values = {}
    for key, body in re.findall(r"#define\s+(\w+)\s+(.*)", text):
        pieces = re.findall(r'"([^"]*)"|(\w+)', body)
        values[key] = "".join(literal if literal else values.get(word, "") for literal, word in pieces)
    return values.get(name, "")


def about_text():
    return "Tarvel Shuffle\nVersion 1.0\n\nDeveloped by\t%s\n\t\t%s\n\t\t%s" % (
        maker_value("MAKER_DEVELOPER_NAME"), maker_value("MAKER_EMAIL"), maker_value("MAKER_WEB_HOST"))


def escaped(text):
    return text.replace("\n", "\\n").replace("\t", "\\t")


def opened_addresses():
    path = os.environ.get("TARVEL_OPENED_URLS", "")
    if not path or not os.path.exists(path):
        return []
    return [line.strip() for line in open(path) if line.strip()]


def expect_address_opened(count, by):
    address = maker_value("MAKER_WEB_ADDRESS")
    seen = d.wait_for(lambda: len(opened_addresses()) >= count and opened_addresses(), d.ANSWER_S) or \
        opened_addresses()
    if len(seen) != count or seen[-1] != address:
        return d.fail("%s hands \"%s\" to the browser (address %d); the browser got %s" % (by, address, count, seen))
    return d.ok("%s hands %s to the browser" % (by, address))


def check_about_box(about):
    good = True
    shown = [t for t in d.labels_of(about) if t]
    if shown != [about_text()]:
        good = d.fail("the About text \"%s\"; seen %s" % (escaped(about_text()), [escaped(t) for t in shown]))
    buttons = d.buttons_of(about)
    names = [d.name_of(b).replace("_", "") for b in buttons]
    places = [d.extents_of(b) for b in buttons]
    if sorted(names) != ["OK", "Visit Tarvel Website"]:
        good = d.fail("two buttons, \"Visit Tarvel Website\" and \"OK\"; seen %s" % names)
    else:
        visit, okay = places[names.index("Visit Tarvel Website")], places[names.index("OK")]
        if visit[0] + visit[2] > okay[0] or abs(visit[1] - okay[1]) > 1:
            good = d.fail("the visit button on the OK button's row, left of it; visit at %s, OK at %s" % (visit, okay))
    if not d.find_all(about, lambda a: d.role_of(a) in ("icon", "image") and
                      d.extents_of(a) and d.extents_of(a)[2] >= 16, 12):
        good = d.fail("an icon in the About box; none is shown")
    box = d.extents_of(about)
    width, height = d.screen_size()
    if box is None or abs(2 * box[0] + box[2] - width) > 4 or abs(2 * box[1] + box[3] - height) > 4:
        good = d.fail("the About box centred on the %d x %d screen; it stands at %s" % (width, height, box))
    if good:
        d.ok("the About box: its six lines, an icon, Visit Tarvel Website left of OK, centred")
    return good


def close_about(about, how):
    if how in ("OK", "Visit Tarvel Website"):
        if not d.click_centre(d.button_named(about, how)):
            return d.fail("a button %s to click in the About box" % how)
    elif how == "Escape":
        window = d.x_windows("About Tarvel Shuffle")
        if window:
            d.focus_window(window[0])
        d.press_keys("Escape")
    elif how == "the close button":
        window = d.x_windows("About Tarvel Shuffle")
        if not window or not d.close_window(window[0]):
            return d.fail("the About box's X window to close")
    if not d.wait_for(lambda: not d.dialogs(), d.ANSWER_S):
        return d.fail("the About box closes by %s" % how)
    return True


# How the box is opened, and how it is closed.
# The item's action, as a screen reader activates it, comes last: the box opened so has to stay
# readable through the accessibility bus.
ABOUT_CASES = (
    ("Help > About Tarvel Shuffle by keyboard", d.BY_KEYBOARD, "OK"),
    ("Help > About Tarvel Shuffle by mouse", d.BY_MOUSE, "the close button"),
    ("Help > About Tarvel Shuffle by keyboard", d.BY_KEYBOARD, "Escape"),
    ("Help > About Tarvel Shuffle by mouse", d.BY_MOUSE, "Visit Tarvel Website"),
    ("the item's accessible action", d.BY_ACTION, "OK"),
)


def run_about(args):
    if not d.start_game():
        return False
    if not d.wait_for_play(20):
        return False
    good = True
    addresses = 0
    for number, (opening, way, closing) in enumerate(ABOUT_CASES):
        before = d.read_board()
        if not d.choose_menu_item("Help", "About Tarvel Shuffle", way):
            return False
        about = d.wait_for_dialog("dialog", "About Tarvel Shuffle", d.ANSWER_S)
        if about is None:
            return d.fail("%s opens \"About Tarvel Shuffle\"; it did not come" % opening)
        if number == 0:
            good = check_about_box(about) and good
            # Modal: a click on a tile goes nowhere while the box is open.
            d.click_tile(before, d.next_solving_move(before) or 1)
            if not d.wait_for(lambda: d.dialogs(), 1):
                good = d.fail("the About box stays open after a click on the board")
        if not close_about(about, closing):
            return False
        d.ok("opened by %s, closed by %s" % (opening, closing))
        if closing == "Visit Tarvel Website":
            addresses += 1
            good = expect_address_opened(addresses, "the About box's Visit Tarvel Website") and good
        elif len(opened_addresses()) != addresses:
            good = d.fail("closing the About box by %s opens no address; the browser got %s" % (
                closing, opened_addresses()))
        good = d.expect_board_unchanged(before, 0.3, "the About box closed by %s" % closing) and good
    if not d.choose_menu_item("Help", "Visit Tarvel Website", d.BY_MOUSE):
        return False
    good = expect_address_opened(addresses + 1, "Help > Visit Tarvel Website") and good
    board = d.read_board()
    if not d.playing(board):
        good = d.fail("the About box and the web site leave the game in play; seen %s" % d.describe_board(board))
    return good
