// Times the Linux edition from outside, as an X client beside it: the screen's pixels through
// GetImage, each change of a watched window through the DAMAGE extension, and real input through
// XTest. No toolkit of the game's. Prints one line per measurement:
//   sample kind=startup subject=S round=N mapped_ms=T painted_ms=T found_by=damage|poll changes=C
//   sample kind=click subject=S round=N ms=T found_by=damage|poll
// and "failed ..." lines for a measurement that did not finish in time.
//
//   x_observer startup --reps N [--seed S] NAME=PROGRAM ... (the first NAME is the game)
//   x_observer click --reps N [--seed S] GAME FLOOR
// The start-up run shows the 25 piece colours on the root window, so that the game's capture
// holds them, then launches the programs in turn, in a new random order every round, each from
// exec until its first complete paint: for the game, every tile's colour at its slot's middle and
// its black frame; for the start-up floor (any other program), its capture of the screen
// stretched over its board area, seen at three points. The click run starts the game and a bare
// window side by side and, in random order every round, presses the left button on a random
// piece of the game in play (until the gap's slot shows that piece and its old slot no longer
// does) or on the bare window's one child (until the child shows in the other slot and no longer
// in its old one). A subject given twice under two names (game and game_again) is identical code
// compared with itself.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>

#include "gtk/bench/floor_colours.h"
#include "puzzle/board_layout.h"
#include "puzzle/geometry.h"
#include "testkit/clock.h"
#include "testkit/piece_colours.h"

extern char** environ;

// The game's board area at start, below its menu bar at the bottom of the window.
const int BOARD_WIDTH = 501;
const int BOARD_HEIGHT = 330;
// The bare window's child stands on one of these two slots; the other is its gap.
const int FLOOR_CHILD_SLOT = 24;
const int FLOOR_GAP_SLOT = 25;
const int TOLERANCE = 24;
const double WAIT_LIMIT_MS = 8000;
// A look without a reported change, in case one goes unreported; rare looks keep the X server free.
const int POLL_INTERVAL_US = 50000;

static Display* display;
static Window root;
static int damageEventBase;
static std::mt19937 randomness;
// How many changes DAMAGE reported during the last wait for pixels, up to the one that passed.
static int reportedChanges;

static bool Near(unsigned a, unsigned b)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > TOLERANCE) {
            return false;
        }
    }
    return true;
}

// The root window shows piece k's colour where the game's capture cuts piece k.
static void ShowPieceColours()
{
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    Pixmap picture = XCreatePixmap(display, root, width, height, DefaultDepth(display, DefaultScreen(display)));
    GC gc = XCreateGC(display, picture, 0, nullptr);
    PieceRect pieces[SLOT_TABLE_SIZE];
    ComputePieceRects(width, height, pieces);
    XSetForeground(display, gc, 0x404040);
    XFillRectangle(display, picture, gc, 0, 0, width, height);
    for (int tile = 1; tile <= TILE_COUNT; ++tile) {
        XSetForeground(display, gc, PieceRgb(tile));
        XFillRectangle(display, picture, gc, pieces[tile].x, pieces[tile].y, pieces[tile].width, pieces[tile].height);
    }
    XSetWindowBackgroundPixmap(display, root, picture);
    XClearWindow(display, root);
    XFreeGC(display, gc);
    XFreePixmap(display, picture);
    XSync(display, False);
}

struct Shot {
    XImage* image = nullptr;
    unsigned At(int x, int y) const
    {
        if (image == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height) {
            return 0xFFFFFFFF;
        }
        return static_cast<unsigned>(XGetPixel(image, x, y)) & 0xFFFFFF;
    }
};

static Shot Grab(Window window, int width, int height)
{
    Shot shot;
    shot.image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    return shot;
}

static void Release(Shot& shot)
{
    if (shot.image != nullptr) {
        XDestroyImage(shot.image);
        shot.image = nullptr;
    }
}

// What a program shows once it has painted: the game's board, the start-up floor's picture, or
// the bare window's ground and child.
enum class Kind { Game, Picture, Bare };

struct Watched {
    const char* name = "";
    pid_t pid = 0;
    Window window = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Kind kind = Kind::Bare;
};

// The slots of the board area, in the window's coordinates.
static int BoardTop(const Watched& watched)
{
    return watched.height - BOARD_HEIGHT;
}

static void SlotMiddle(const Watched& watched, int slot, int* x, int* y)
{
    *x = slotRects[slot].x + slotRects[slot].width / 2;
    *y = BoardTop(watched) + slotRects[slot].y + slotRects[slot].height / 2;
}

// Every tile in its own slot: its colour at the middle and its black frame at the left edge.
static bool BoardComplete(const Watched& watched, const Shot& shot)
{
    for (int slot = 1; slot <= TILE_COUNT; ++slot) {
        int x = 0;
        int y = 0;
        SlotMiddle(watched, slot, &x, &y);
        if (!Near(shot.At(x, y), PieceRgb(slot)) || !Near(shot.At(slotRects[slot].x, y), 0)) {
            return false;
        }
    }
    return true;
}

static bool FloorShows(const Watched& watched, const Shot& shot, unsigned colour)
{
    return Near(shot.At(watched.width / 2, watched.height / 2), colour);
}

// The capture of the screen stretched over the board area: at a tenth, a half and nine tenths of
// the area, the colour of the piece that the screen shows at the same fraction of itself.
static bool PictureShown(const Watched& watched, const Shot& shot)
{
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    PieceRect pieces[SLOT_TABLE_SIZE];
    ComputePieceRects(screenWidth, screenHeight, pieces);
    for (int tenths : {1, 5, 9}) {
        const int screenX = screenWidth * tenths / 10;
        const int screenY = screenHeight * tenths / 10;
        int tile = 0;
        for (int k = 1; k <= TILE_COUNT; ++k) {
            if (screenX >= pieces[k].x && screenX < pieces[k].x + pieces[k].width && screenY >= pieces[k].y &&
                screenY < pieces[k].y + pieces[k].height) {
                tile = k;
            }
        }
        const unsigned seen = shot.At(BOARD_WIDTH * tenths / 10, BoardTop(watched) + BOARD_HEIGHT * tenths / 10);
        if (tile == 0 || !Near(seen, PieceRgb(tile))) {
            return false;
        }
    }
    return true;
}

// The tile whose colour each slot shows at its middle; 0 where none does (the gap).
static void ReadBoard(const Watched& watched, const Shot& shot, int tiles[SLOT_TABLE_SIZE])
{
    for (int slot = 1; slot <= TILE_COUNT; ++slot) {
        int x = 0;
        int y = 0;
        SlotMiddle(watched, slot, &x, &y);
        tiles[slot] = 0;
        for (int tile = 1; tile <= TILE_COUNT; ++tile) {
            if (Near(shot.At(x, y), PieceRgb(tile))) {
                tiles[slot] = tile;
            }
        }
    }
}

// In play: the held-out piece nowhere, every other piece once, one gap.
static bool InPlay(const int tiles[SLOT_TABLE_SIZE], int* gapSlot)
{
    int seen[SLOT_TABLE_SIZE] = {};
    int gaps = 0;
    for (int slot = 1; slot <= TILE_COUNT; ++slot) {
        ++seen[tiles[slot]];
        if (tiles[slot] == 0) {
            *gapSlot = slot;
            ++gaps;
        }
    }
    for (int tile = 1; tile < HIDDEN_TILE_ID; ++tile) {
        if (seen[tile] != 1) {
            return false;
        }
    }
    return gaps == 1;
}

// Waits for the window's pixels to pass the check, taking a shot at each change that DAMAGE
// reports and every POLL_INTERVAL_US besides. Gives the time at which the passing change was reported (or
// the poll that found it), or a negative number when the limit ran out.
template <typename Check>
static double WaitForPixels(const Watched& watched, Check check, bool* byPoll)
{
    Damage damage = XDamageCreate(display, watched.window, XDamageReportNonEmpty);
    XSync(display, False);
    const double limit = NowMs() + WAIT_LIMIT_MS;
    double found = -1;
    bool changed = true;  // the first look comes at once
    double changedAt = NowMs();
    reportedChanges = 0;
    while (found < 0 && NowMs() < limit) {
        if (changed) {
            // Emptied before the shot: a change after it reports again.
            XDamageSubtract(display, damage, None, None);
            Shot shot = Grab(watched.window, watched.width, watched.height);
            if (check(shot)) {
                found = changedAt;
                *byPoll = false;
            }
            Release(shot);
            changed = false;
        }
        const int fd = ConnectionNumber(display);
        while (found < 0 && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEventBase + XDamageNotify &&
                reinterpret_cast<XDamageNotifyEvent*>(&event)->damage == damage) {
                if (!changed) {
                    changedAt = NowMs();
                    ++reportedChanges;
                }
                changed = true;
            }
        }
        if (found >= 0 || changed) {
            continue;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait = {0, POLL_INTERVAL_US};
        if (select(fd + 1, &readable, nullptr, nullptr, &wait) == 0) {
            Shot shot = Grab(watched.window, watched.width, watched.height);
            if (check(shot)) {
                found = NowMs();
                *byPoll = true;
            }
            Release(shot);
        } else {
            changedAt = NowMs();
        }
    }
    XDamageDestroy(display, damage);
    XSync(display, False);
    return found;
}

static pid_t Spawn(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return 0;
    }
    return pid;
}

// The first top-level window that is mapped after the call began; 0 when none came in time.
static bool WaitForMap(Watched& watched, double* mappedAt)
{
    const double limit = NowMs() + WAIT_LIMIT_MS;
    while (NowMs() < limit) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
                *mappedAt = NowMs();
                watched.window = event.xmap.window;
                Window parent = 0;
                unsigned width = 0;
                unsigned height = 0;
                unsigned border = 0;
                unsigned depth = 0;
                XGetGeometry(display, watched.window, &parent, &watched.x, &watched.y, &width, &height, &border,
                             &depth);
                watched.width = static_cast<int>(width);
                watched.height = static_cast<int>(height);
                return true;
            }
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(display), &readable);
        timeval wait = {0, 20000};
        select(ConnectionNumber(display) + 1, &readable, nullptr, nullptr, &wait);
    }
    return false;
}

static void Stop(Watched& watched)
{
    if (watched.pid > 0) {
        kill(watched.pid, SIGTERM);
        waitpid(watched.pid, nullptr, 0);
        watched.pid = 0;
    }
    XSync(display, True);
}

static bool CompletePaint(const Watched& watched, const Shot& shot)
{
    switch (watched.kind) {
    case Kind::Game:
        return BoardComplete(watched, shot);
    case Kind::Picture:
        return PictureShown(watched, shot);
    default:
        return FloorShows(watched, shot, FLOOR_GROUND);
    }
}

struct Program {
    std::string name;
    std::string path;
    Kind kind;
};

// The bare window at the game's size, its child on the slot where the game's board has it.
static std::vector<std::string> CommandOf(const Program& program, int width, int height, int x, int y)
{
    std::vector<std::string> command = {program.path};
    if (program.kind == Kind::Bare) {
        const int top = height - BOARD_HEIGHT;
        const SlotRect& child = slotRects[FLOOR_CHILD_SLOT];
        const SlotRect& gap = slotRects[FLOOR_GAP_SLOT];
        command.push_back("--size");
        command.push_back(std::to_string(width) + "x" + std::to_string(height));
        command.push_back("--at");
        command.push_back(std::to_string(x) + "," + std::to_string(y));
        command.push_back("--child");
        command.push_back(std::to_string(child.x) + "," + std::to_string(top + child.y) + "," +
                          std::to_string(child.width) + "," + std::to_string(child.height));
        command.push_back("--gap");
        command.push_back(std::to_string(gap.x) + "," + std::to_string(top + gap.y));
    }
    return command;
}

// Launches the program and waits for its first complete paint; false when it did not come.
static bool Launch(const Program& program, Watched& watched, int width, int height, int x, int y, double* mappedMs,
                   double* paintedMs, bool* byPoll)
{
    watched = Watched();
    watched.name = program.name.c_str();
    watched.kind = program.kind;
    XSync(display, True);
    const double start = NowMs();
    watched.pid = Spawn(CommandOf(program, width, height, x, y));
    double mappedAt = 0;
    if (watched.pid == 0 || !WaitForMap(watched, &mappedAt)) {
        return false;
    }
    const double paintedAt = WaitForPixels(
        watched, [&watched](const Shot& shot) { return CompletePaint(watched, shot); }, byPoll);
    *mappedMs = mappedAt - start;
    *paintedMs = paintedAt - start;
    return paintedAt >= 0;
}

static int RunStartup(int reps, const std::vector<Program>& programs)
{
    ShowPieceColours();
    int gameWidth = BOARD_WIDTH;
    int gameHeight = BOARD_HEIGHT;
    std::vector<int> order(programs.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    // Round -1 is not counted: first uses of the files and libraries, and the game's window size.
    for (int round = -1; round < reps; ++round) {
        if (round >= 0) {
            std::shuffle(order.begin(), order.end(), randomness);
        }
        for (int i : order) {
            const Program& program = programs[i];
            Watched watched;
            double mapped = 0;
            double painted = 0;
            bool byPoll = false;
            const bool done = Launch(program, watched, gameWidth, gameHeight, 0, 0, &mapped, &painted, &byPoll);
            if (done && program.kind == Kind::Game && round < 0) {
                gameWidth = watched.width;
                gameHeight = watched.height;
                std::printf("window game=%dx%d\n", gameWidth, gameHeight);
            }
            if (!done) {
                std::printf("failed kind=startup subject=%s round=%d\n", program.name.c_str(), round);
            } else if (round >= 0) {
                std::printf(
                    "sample kind=startup subject=%s round=%d mapped_ms=%.3f painted_ms=%.3f found_by=%s changes=%d\n",
                    program.name.c_str(), round, mapped, painted, byPoll ? "poll" : "damage", reportedChanges);
            }
            std::fflush(stdout);
            Stop(watched);
            usleep(150000);
        }
    }
    return 0;
}

static void PointAt(int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XSync(display, False);
    usleep(30000);
    XSync(display, True);
}

static void PressAndRelease()
{
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
}

// One click on a random piece of the game in play; the time until the screen shows the move.
static double ClickGame(const Watched& game, bool* byPoll)
{
    int tiles[SLOT_TABLE_SIZE];
    int gap = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        Shot shot = Grab(game.window, game.width, game.height);
        ReadBoard(game, shot, tiles);
        Release(shot);
        if (InPlay(tiles, &gap)) {
            break;
        }
        gap = 0;
        usleep(100000);
    }
    if (gap == 0) {
        return -1;
    }
    std::vector<int> choices;
    for (int slot = 1; slot <= TILE_COUNT; ++slot) {
        if (tiles[slot] != 0) {
            choices.push_back(slot);
        }
    }
    const int slot = choices[randomness() % choices.size()];
    const int tile = tiles[slot];
    int x = 0;
    int y = 0;
    SlotMiddle(game, slot, &x, &y);
    PointAt(game.x + x, game.y + y);
    const double start = NowMs();
    PressAndRelease();
    int gapX = 0;
    int gapY = 0;
    SlotMiddle(game, gap, &gapX, &gapY);
    const double shown = WaitForPixels(
        game,
        [&](const Shot& shot) {
            return Near(shot.At(gapX, gapY), PieceRgb(tile)) && !Near(shot.At(x, y), PieceRgb(tile));
        },
        byPoll);
    return shown < 0 ? -1 : shown - start;
}

// One click on the bare window's child; the time until it shows in its gap and no longer in its
// old slot. The child and the gap trade slots with every click.
static double ClickFloor(const Watched& floor, int* childSlot, int* gapSlot, bool* byPoll)
{
    int x = 0;
    int y = 0;
    int gapX = 0;
    int gapY = 0;
    SlotMiddle(floor, *childSlot, &x, &y);
    SlotMiddle(floor, *gapSlot, &gapX, &gapY);
    PointAt(floor.x + x, floor.y + y);
    const double start = NowMs();
    PressAndRelease();
    const double shown = WaitForPixels(
        floor,
        [&](const Shot& shot) { return Near(shot.At(gapX, gapY), FLOOR_CHILD) && Near(shot.At(x, y), FLOOR_GROUND); },
        byPoll);
    std::swap(*childSlot, *gapSlot);
    return shown < 0 ? -1 : shown - start;
}

static int RunClicks(int reps, const Program& gameProgram, const Program& floorProgram)
{
    ShowPieceColours();
    Watched game;
    double mapped = 0;
    double painted = 0;
    bool byPoll = false;
    if (!Launch(gameProgram, game, 0, 0, 0, 0, &mapped, &painted, &byPoll)) {
        std::printf("failed kind=click subject=game round=-1 (no first paint)\n");
        Stop(game);
        return 1;
    }
    // The shuffle's pause and exchanges come first; play begins when the held-out piece is gone.
    int tiles[SLOT_TABLE_SIZE];
    int gap = 0;
    const double limit = NowMs() + 20000;
    bool playing = false;
    while (!playing && NowMs() < limit) {
        usleep(50000);
        Shot shot = Grab(game.window, game.width, game.height);
        ReadBoard(game, shot, tiles);
        Release(shot);
        playing = InPlay(tiles, &gap);
    }
    Watched floor;
    if (!playing ||
        !Launch(floorProgram, floor, game.width, game.height, game.width + 20, 0, &mapped, &painted, &byPoll)) {
        std::printf("failed kind=click subject=game round=-1 (no play or no floor)\n");
        Stop(game);
        Stop(floor);
        return 1;
    }
    usleep(300000);
    const char* names[3] = {"game", "game_again", "floor"};
    std::vector<int> order = {0, 1, 2};
    int childSlot = FLOOR_CHILD_SLOT;
    int gapSlot = FLOOR_GAP_SLOT;
    for (int round = -2; round < reps; ++round) {
        std::shuffle(order.begin(), order.end(), randomness);
        for (int subject : order) {
            const double ms =
                subject == 2 ? ClickFloor(floor, &childSlot, &gapSlot, &byPoll) : ClickGame(game, &byPoll);
            if (ms < 0) {
                std::printf("failed kind=click subject=%s round=%d\n", names[subject], round);
            } else if (round >= 0) {
                std::printf("sample kind=click subject=%s round=%d ms=%.3f found_by=%s\n", names[subject], round, ms,
                            byPoll ? "poll" : "damage");
            }
            std::fflush(stdout);
            usleep(60000 + randomness() % 40000);
        }
    }
    Stop(floor);
    Stop(game);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: x_observer startup|click --reps N [--seed S] ...\n");
        return 2;
    }
    const std::string mode = argv[1];
    int reps = 20;
    unsigned seed = 1;
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            const char* equals = std::strchr(argv[i], '=');
            Program program;
            program.name = equals != nullptr ? std::string(argv[i], static_cast<size_t>(equals - argv[i]))
                                             : std::to_string(programs.size());
            program.path = equals != nullptr ? equals + 1 : argv[i];
            // The first program is the game; the same program under another name is the game too.
            // Any other is the start-up floor in a start-up run and the bare window in a click run.
            const bool game = programs.empty() || program.path == programs[0].path;
            program.kind = game ? Kind::Game : mode == "startup" ? Kind::Picture : Kind::Bare;
            programs.push_back(program);
        }
    }
    randomness.seed(seed);
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_observer: cannot open the display\n");
        return 2;
    }
    int damageError = 0;
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XDamageQueryExtension(display, &damageEventBase, &damageError) ||
        !XQueryExtension(display, "XTEST", &opcode, &event, &error)) {
        std::fprintf(stderr, "x_observer: the X server lacks DAMAGE or XTEST\n");
        return 2;
    }
    root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    ComputeSlotRects(BOARD_WIDTH, BOARD_HEIGHT);
    if (mode == "startup" && !programs.empty()) {
        return RunStartup(reps, programs);
    }
    if (mode == "click" && programs.size() == 2) {
        return RunClicks(reps, programs[0], programs[1]);
    }
    std::fprintf(stderr, "x_observer: unknown mode or wrong programs\n");
    return 2;
}
