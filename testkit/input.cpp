/*
 * Feeds mouse and key events into the system's input through SendInput instead of posting messages
 * to a window. A click therefore lands on whatever is at that screen point, and keys go to the
 * foreground window, so BringToFront belongs before them. PressKey and TypeText handle messages
 * after their strokes; ClickAt and PressChord return without waiting.
 */
#include "testkit/testkit.h"

#include <iterator>
#include <vector>

// ---- Input ----------------------------------------------------------------------------------

void ClickAt(int x, int y)
{
    SetCursorPos(x, y);
    // Every event carries the position: a late pointer motion from an earlier move could otherwise
    // put the press back where the previous click was.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3] = {};
    const DWORD buttons[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
        input[i].type = INPUT_MOUSE;
        // Absolute positions run from 0 to 65535 across the screen: at a width of 1024, x = 1023
        // gives 65535.
        input[i].mi.dx = MulDiv(x, 65535, sw - 1);
        input[i].mi.dy = MulDiv(y, 65535, sh - 1);
        input[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons[i];
    }
    SendInput(3, input, sizeof(INPUT));
}

void ClickTile(const BoardView& board, int tileId)
{
    const RECT& r = board.screenRect[tileId];
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void PressChord(std::initializer_list<WORD> keys)
{
    // Two events for each key: Alt+F4 becomes Alt down, F4 down, F4 up, Alt up.
    std::vector<INPUT> input(keys.size() * 2);
    size_t n = 0;
    for (WORD key : keys) {
        input[n].type = INPUT_KEYBOARD;
        input[n++].ki.wVk = key;
    }
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        input[n].type = INPUT_KEYBOARD;
        input[n].ki.wVk = *key;
        input[n++].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(static_cast<UINT>(n), input.data(), sizeof(INPUT));
}

void PressKey(WORD virtualKey)
{
    PressChord({virtualKey});
    PumpMessages(60);
}

void ClickCloseBox(HWND window)
{
    RECT outer, frame = {0, 0, 0, 0};
    GetWindowRect(window, &outer);
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & ~WS_VSCROLL & ~WS_HSCROLL, FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    // The close box is the caption's rightmost button, about as wide as the caption is high.
    int border = frame.bottom;
    // With frame.top -23 and a border of 4 the caption is 19 high, so the click falls 4 + 9 = 13
    // below the window's top.
    int caption = -frame.top - border;
    ClickAt(outer.right - frame.right - caption / 2 - 1, outer.top + border + caption / 2);
}

bool BringToFront(HWND window)
{
    SetForegroundWindow(window);
    // The system may refuse the request or carry it out late, so the foreground window itself is
    // checked.
    return WaitFor([window] { return GetForegroundWindow() == window; }, ANSWER_MS);
}

void TypeText(const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        // The low byte is the key, bit 0x100 asks for Shift, and -1 means that no key gives this
        // character, which is then left out.
        SHORT key = VkKeyScanA(*c);
        if (key == -1) continue;
        if ((key & 0x100) != 0) {
            PressChord({VK_SHIFT, LOBYTE(key)});
        } else {
            PressChord({LOBYTE(key)});
        }
        PumpMessages(15);
    }
}
