# Start-up: the window (title, class, size below the menu bar), its menu, the 25 tiles in their
# own slots and insensitive at the first draw, and the first picture: the screen as another X
# client showed it before the window appeared.
import pyatspi

import gtkdriver as d


def check_window():
    good = True
    if d.name_of(d.game_frame) != d.PROGRAM_NAME:
        good = d.fail("the window titled \"%s\"; its accessible name is \"%s\"" % (d.PROGRAM_NAME,
                                                                                 d.name_of(d.game_frame)))
    window = d.main_x_window()
    if not window:
        return d.fail("an X window of the game titled \"%s\"" % d.PROGRAM_NAME)
    wm_class = d.x_property(window, "WM_CLASS")
    # WM_CLASS(STRING) = "instance", "class"
    if not wm_class.endswith(', "%s"' % d.PROGRAM_NAME):
        good = d.fail("WM_CLASS with the class \"%s\"; %s" % (d.PROGRAM_NAME, wm_class))
    net_name = d.x_property(window, "_NET_WM_NAME")
    if ('"%s"' % d.PROGRAM_NAME) not in net_name:
        good = d.fail("_NET_WM_NAME \"%s\"; %s" % (d.PROGRAM_NAME, net_name))
    geometry = d.x_geometry(window)
    bar = d.extents_of(d.menu_bar())
    area = d.extents_of(d.find_board_area())
    if geometry is None or bar is None or area is None:
        return d.fail("the window, its menu bar and its board area have places on the screen")
    # The board area is the client area: the window's whole width, right below the menu bar, down
    # to the window's bottom edge.
    if area[2:] != (501, 330):
        good = d.fail("a board area of 501 x 330 at start; %d x %d" % area[2:])
    if area[1] != bar[1] + bar[3] or area[0] != geometry[0] or area[2] != geometry[2] or \
            area[1] + area[3] != geometry[1] + geometry[3] or bar[1] != geometry[1]:
        good = d.fail("the menu bar at the window's top and the board area below it to the bottom edge; window "
                      "%s, menu bar %s, board area %s" % (geometry, bar, area))
    if good:
        d.ok("window \"%s\", WM_CLASS %s, %d x %d: a menu bar %d high over a board area of %d x %d" % (
            d.PROGRAM_NAME, wm_class.split("=", 1)[-1].strip(), geometry[2], geometry[3], bar[3], area[2], area[3]))
    return good


def check_menu():
    bar = d.menu_bar()
    popups = [d.name_of(m) for m in d.children_of(bar)]
    if popups != list(d.MENU):
        return d.fail("a menu bar of \"Game\" and \"Help\"; seen %s" % popups)
    good = True
    for menu in d.children_of(bar):
        items = d.children_of(menu)
        seen = [None if d.role_of(i) == "separator" else d.name_of(i) for i in items]
        if seen != d.MENU[d.name_of(menu)]:
            good = d.fail("the menu %s lists %s; it lists %s" % (d.name_of(menu), d.MENU[d.name_of(menu)], seen))
        for item in items:
            if d.role_of(item) != "separator" and not d.has_state(item, pyatspi.STATE_SENSITIVE):
                good = d.fail("the item %s > %s can be chosen; it is insensitive" % (d.name_of(menu),
                                                                                    d.name_of(item)))
    if good:
        d.ok("the menu: Game (Open Image, Capture Screen, Shuffle Pieces, a separator, Exit), "
             "Help (About Tarvel Shuffle, Visit Tarvel Website)")
    return good


def run_startup(args):
    width, height = d.screen_size()
    screen = d.start_game_over(until="start")
    if screen is None:
        return False
    # The first draw is on the screen for the 1.5 s pause, in which the game answers nobody.
    first = d.watch_first_draw()
    if not d.start_game_frame():
        return False
    good = True
    if not first["drawn_at"]:
        good = d.fail("at the first draw the 25 pieces of the screen picture, each in its own slot")
    else:
        d.ok("first draw: the 25 pieces of the screen picture, each in its own slot")
        d.save_shot(first["shot"], "first-draw.png")
        board = d.read_board()
        if board["client"] is None or (board["client"][0], board["client"][1]) != first["origin"]:
            good = d.fail("the board area where the first draw was seen, at %s; it is at %s" % (
                first["origin"], board["client"]))
        else:
            slots = [(t, (x + first["origin"][0], y + first["origin"][1], w, h))
                     for t in range(1, 26) for (x, y, w, h) in [d.slot_rect(501, 330, t)]]
            for tile, rect in slots:
                framed, why = d.tile_has_frame(first["shot"], rect)
                if not framed:
                    good = d.fail("at the first draw tile %d has its frame and outline; %s" % (tile, why))
    board = d.read_board()
    if sorted(board["ids"]) != list(range(1, 26)):
        good = d.fail("25 tile widgets named 1 to 25 in the board area; seen %s" % sorted(board["ids"]))
    if not d.playing(board) and not d.all_insensitive(board):
        good = d.fail("before play every tile insensitive; seen %s" % d.describe_board(board))
    good = check_window() and good
    good = check_menu() and good
    good = d.tiles_show(screen, 8, "the screen as it was before the window appeared (%dx%d)" % (width, height),
                        3) and good
    good = d.tiles_have_frames("the first picture") and good
    # Through the whole shuffle the tiles stay insensitive and tile 25 shown, until play.
    odd_since = 0.0
    while True:
        board = d.read_board()
        if d.playing(board):
            break
        if d.now() - d.started_at > 20:
            return d.fail("play begins within 20 s of the start; seen %s" % d.describe_board(board))
        if d.board_consistent(board) and (not d.all_insensitive(board) or not board["showing"].get(25)):
            # One read of 25 widgets is no snapshot and may straddle the start of play: only a
            # state that lasts is wrong.
            odd_since = odd_since or d.now()
            if d.now() - odd_since > 0.5:
                good = d.fail("during the shuffle every tile insensitive and tile 25 shown; seen %s" %
                              d.describe_board(board))
                break
        else:
            odd_since = 0.0
    d.ok("play began with every tile sensitive and tile 25 hidden")
    return good
