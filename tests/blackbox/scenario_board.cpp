// The board on the screen: its layout for any window size and the pixels of its tiles.
#include "scenarios.h"

// Gives the main window an outer size that makes its client area width x height.
static void SetClientSize(int width, int height)
{
    RECT outer, client;
    GetWindowRect(GameWindow(), &outer);
    GetClientRect(GameWindow(), &client);
    int extraW = (outer.right - outer.left) - client.right;
    int extraH = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(GameWindow(), NULL, 0, 0, width + extraW, height + extraH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ScenarioLayout()
{
    if (!StartGame()) return false;
    if (!WaitForPlay(20000, NULL)) return Fail("play begins within 20 s");
    static const struct {
        int width, height;
    } sizes[] = {{501, 330}, {640, 480}, {260, 180}, {1000, 700}, {501, 330}};
    bool good = true;
    for (const auto& size : sizes) {
        SetClientSize(size.width, size.height);
        BoardView board;
        bool laidOut = WaitFor(
            [&] {
                return ReadBoard(&board) && board.clientWidth == size.width && board.clientHeight == size.height &&
                       BoardConsistent(board);
            },
            ANSWER_MS);
        if (!laidOut) {
            good = Fail("with a client area of %d x %d every tile fills one slot of that size; seen %s", size.width,
                        size.height, DescribeBoard(board).c_str());
            continue;
        }
        DriverLog("ok: client %d x %d: the 25 tile windows fill the 25 slots (%s)", size.width, size.height,
                  DescribeBoard(board).c_str());
    }
    // The worked example for 501 x 330, read from the tiles that fill those slots.
    BoardView board;
    ReadBoard(&board);
    static const struct {
        int slot;
        RECT rect;
    } example[] = {{1, {22, 15, 112, 75}},    {5, {22, 255, 112, 315}},   {6, {112, 15, 202, 75}},
                   {7, {112, 75, 202, 135}},  {13, {202, 135, 292, 195}}, {21, {382, 15, 472, 75}},
                   {25, {382, 255, 472, 315}}};
    for (const auto& expected : example) {
        int tile = 0;
        for (int id = 1; id <= 25; ++id) {
            if (EqualRect(&board.rect[id], &expected.rect)) tile = id;
        }
        if (tile == 0) {
            good = Fail("at 501 x 330 a tile window at %ld,%ld sized 90 x 60 (slot %d); none there: %s",
                        expected.rect.left, expected.rect.top, expected.slot, DescribeBoard(board).c_str());
        }
    }
    if (!BoardPlaying(board)) good = Fail("resizing leaves the game in play; seen %s", DescribeBoard(board).c_str());
    return good;
}

// The 25-colour picture, then one whose size is not a multiple of 5.
bool ScenarioPixels()
{
    if (!StartGame()) return false;
    static const struct {
        const char* file;
        const char* what;
    } pictures[] = {{"pieces.bmp", "the 25-colour picture"},
                    {"pieces-odd.bmp", "the 163 x 122 picture (3 columns and 2 rows spare)"}};
    bool good = true;
    for (const auto& picture : pictures) {
        Picture expected;
        if (!ReadBmpFile(FixturePath(picture.file), &expected)) return Fail("the fixture %s can be read", picture.file);
        if (!OpenPictureFile(FixturePath(picture.file), false)) return false;
        BoardView board;
        if (!WaitForNewGame(ANSWER_MS, &board)) return false;
        good = ExpectTilesShow(expected, 8, picture.what, ANSWER_MS) && good;
        // During the shuffle a tile moved by an exchange shows its old pixels until its own paint
        // comes, later still on a loaded machine, so the screen is read again until every tile
        // shown in a read has been seen with its frame in one of them; a tile never seen framed
        // within the bound fails.
        bool shown[26] = {};
        bool framed[26] = {};
        std::string whyNot[26];
        int reads = 0;
        bool spareSeen = false;
        bool everyTileFramed = WaitFor(
            [&] {
                Shot shot;
                if (!GrabBoardAndScreen(&board, &shot, ANSWER_MS)) return false;
                ++reads;
                bool all = true;
                for (int id = 1; id <= 25; ++id) {
                    if (board.visible[id]) {
                        shown[id] = true;
                        if (!framed[id] && !TileHasFrameAndOutline(shot, board.screenRect[id], &whyNot[id])) {
                            whyNot[id] +=
                                " (read " + std::to_string(reads) + ", the board " + DescribeBoard(board) + ")";
                        } else {
                            framed[id] = true;
                        }
                        // The spare columns and rows of the odd picture are of a colour that no piece has.
                        const RECT& r = board.screenRect[id];
                        int spare = 0;
                        for (int y = r.top; y < r.bottom; ++y) {
                            for (int x = r.left; x < r.right; ++x)
                                spare += ColourDistance(ShotPixel(shot, x, y), MarginColour()) <= 24;
                        }
                        if (spare > 0 && !spareSeen) {
                            spareSeen = true;
                            good =
                                Fail("tile %d shows none of the picture's spare columns and rows (%s); %d such pixels",
                                     id, ColourText(MarginColour()).c_str(), spare);
                        }
                    }
                    all = all && (!shown[id] || framed[id]);
                }
                return all;
            },
            ANSWER_MS);
        if (!everyTileFramed) {
            std::string missing;
            for (int id = 1; id <= 25; ++id) {
                if (shown[id] && !framed[id]) missing += "tile " + std::to_string(id) + ": " + whyNot[id] + "; ";
            }
            good = Fail(
                "every tile of %s is seen with a black frame and rounded outline within %lu ms, %d reads; "
                "never seen so: %s",
                picture.what, ANSWER_MS, reads, missing.empty() ? "(no steady board to read)" : missing.c_str());
        }
        if (!WaitForPlay(20000, NULL)) return Fail("play begins with %s", picture.what);
    }
    return good;
}

static Picture PictureOfShot(const Shot& shot)
{
    Picture picture;
    picture.width = shot.width;
    picture.height = shot.height;
    picture.pixels = shot.pixels;
    return picture;
}

// Capture Screen takes the screen as it is, the game's own window included.
bool ScenarioCaptureScreen()
{
    if (!StartGame()) return false;
    if (!OpenPictureFile(FixturePath("pieces.bmp"), false)) return false;
    if (!WaitForPlay(20000, NULL)) return Fail("play begins with the 25-colour picture");
    SetWindowPos(GameWindow(), NULL, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    BoardView before;
    Shot screen;
    if (!WaitFor([&] { return ReadBoard(&before) && before.clientOrigin.x > 150 && BoardConsistent(before); },
                 ANSWER_MS)) {
        return Fail("the game window moved to 150,120 in play; seen %s", DescribeBoard(before).c_str());
    }
    // The moved window reaches the screen a little later: wait for two reads 100 ms apart to agree.
    Shot earlier;
    bool steady = WaitFor(
        [&] {
            earlier = screen;
            bool read = GrabBoardAndScreen(&before, &screen, ANSWER_MS);
            PumpMessages(100);
            return read && earlier.pixels == screen.pixels;
        },
        ANSWER_MS);
    if (!steady) return Fail("the screen steady once the game window has moved; it kept changing");
    // What the screen shows: the game's window on black (Wine's screen holds only Wine's windows).
    Picture expected = PictureOfShot(screen);
    int lit = 0;
    for (COLORREF c : expected.pixels) lit += ColourDistance(c, RGB(0, 0, 0)) > 24;
    PostMenuCommand(IDM_CAPTURE_SCREEN);
    BoardView board;
    if (!WaitForNewGame(ANSWER_MS, &board)) return false;
    bool good = ExpectTilesShow(expected, 8, "the screen with the game's own window on it", ANSWER_MS);
    // The game's window covers a part of the screen; the tiles over that part must show it.
    if (lit * 20 < static_cast<int>(expected.pixels.size())) {
        good = Fail(
            "the screen before the capture shows the game's window (over a twentieth of the pixels lit); %d of %d lit",
            lit, static_cast<int>(expected.pixels.size()));
    }
    return WaitForPlay(20000, NULL) && good;
}
