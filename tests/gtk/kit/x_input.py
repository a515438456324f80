# Real input through the X server (XTest through xdotool): clicks, keys, typing, the keyboard focus,
# and a window manager's close request.
import subprocess

from .accessibility import extents_of


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True).returncode == 0


def click_at(x, y, button=1):
    # No --sync: it waits for a motion that never comes when the pointer is there already; the X
    # server takes the motion and the press in their order anyway.
    return xdotool("mousemove", int(x), int(y), "click", button)


def click_centre(acc):
    box = extents_of(acc)
    if box is None or box[2] <= 0 or box[3] <= 0:
        return False
    return click_at(box[0] + box[2] // 2, box[1] + box[3] // 2)


def press_keys(*keys):
    return xdotool("key", "--delay", "30", *keys)


def type_text(text):
    return xdotool("type", "--delay", "15", "--", text)


def focus_window(window):
    """Gives an X window the keyboard focus; without a window manager nobody else does."""
    return xdotool("windowfocus", "--sync", window)


def close_window(window):
    """Asks a window to close as a window manager's close button does: a WM_DELETE_WINDOW
    client message (the Xlib XClientMessageEvent of a 64-bit build, in a 192-byte XEvent)."""
    import ctypes
    import struct

    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_char_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        return False
    protocols = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    CLIENT_MESSAGE = 33
    # type, serial, send_event, display, window, message_type, format, data[5]
    event = struct.pack("=i4xQi4xQQQi4x5q", CLIENT_MESSAGE, 0, 1, display, window, protocols, 32,
                        delete, 0, 0, 0, 0)
    event = event.ljust(192, b"\0")
    sent = xlib.XSendEvent(display, window, 0, 0, event)
    xlib.XFlush(display)
    xlib.XCloseDisplay(display)
    return sent != 0
