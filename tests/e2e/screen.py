"""What the bed sees of and does to the X screen beyond xdotool: screenshots with
their pixels, and the close request a window manager sends."""

import ctypes
import functools
import os
import subprocess
import time
import zlib


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def _xlib():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XDefaultScreen.argtypes = x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    return x11


def _open(x11, display):
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise OSError(f"cannot open display {display}")
    return connection


def grab_screen(display):
    """The whole screen of display now, read from the X server as a screenshot tool does
    (a tenth of the time of starting one)."""
    x11 = _xlib()
    connection = _open(x11, display)
    try:
        screen = x11.XDefaultScreen(connection)
        width, height = x11.XDisplayWidth(connection, screen), x11.XDisplayHeight(connection, screen)
        all_planes, z_pixmap = 0xffffffff, 2
        image = x11.XGetImage(connection, x11.XDefaultRootWindow(connection), 0, 0, width, height,
                              all_planes, z_pixmap)
        taken = time.time()
        if not image:
            raise OSError(f"cannot read the screen of display {display}")
        try:
            layout = image.contents
            # What Xvfb gives at depth 24: each pixel as the bytes blue, green, red, unused.
            if (layout.bits_per_pixel, layout.byte_order, layout.red_mask, layout.green_mask,
                    layout.blue_mask, layout.bytes_per_line) != (32, 0, 0xff0000, 0xff00, 0xff, width * 4):
                raise ValueError("the screen's pixels are not 32-bit BGRX")
            bgrx = ctypes.string_at(layout.data, width * height * 4)
        finally:
            x11.XDestroyImage(image)
    finally:
        x11.XCloseDisplay(connection)
    return Screenshot(width, height, bgrx, taken)


def send_close_request(display, window):
    """Sends WM_DELETE_WINDOW, as a window manager does when the close button is pressed."""
    x11 = _xlib()
    connection = _open(x11, display)
    client_message = 33
    event = _XEvent()
    event.xclient.type = client_message
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


def png_size(path):
    """(width, height) of the PNG image at path."""
    header = path.read_bytes()[:24]
    if not header.startswith(b"\x89PNG\r\n\x1a\n"):
        raise AssertionError(f"{path} is not a PNG")
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


class Screenshot:
    """The whole screen as RGB, kept as a PNG for people to look at."""

    def __init__(self, width, height, bgrx, taken):
        self.width, self.height, self.bgrx, self.taken = width, height, bgrx, taken

    @functools.cached_property
    def rgb(self):
        """The pixels as the bytes red, green, blue, made once asked for: a look at a few
        pixels needs only those."""
        rgb = bytearray(self.width * self.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = self.bgrx[2::4], self.bgrx[1::4], self.bgrx[0::4]
        return bytes(rgb)

    def save(self, path):
        rows = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
                        for y in range(self.height))
        chunk = lambda kind, data: (len(data).to_bytes(4, "big") + kind + data
                                    + zlib.crc32(kind + data).to_bytes(4, "big"))
        ihdr = (self.width.to_bytes(4, "big") + self.height.to_bytes(4, "big")
                + bytes([8, 2, 0, 0, 0]))  # 8-bit RGB, no interlace
        path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
                         + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))

    def pixel(self, x, y):
        """The colour at (x, y) as '#rrggbb'."""
        offset = (y * self.width + x) * 4
        return "#" + self.bgrx[offset:offset + 3][::-1].hex()

    def find(self, colour, box):
        """Count and bounding box (left, top, right, bottom) of pixels of colour inside box."""
        target = bytes.fromhex(colour.lstrip("#"))
        left, top, right, bottom = box
        count, bounds = 0, None
        for y in range(top, bottom):
            row = self.rgb[(y * self.width + left) * 3:(y * self.width + right) * 3]
            x = row.find(target)
            while x != -1:
                if x % 3 == 0:
                    px = left + x // 3
                    count += 1
                    bounds = (px, y, px + 1, y + 1) if bounds is None else (
                        min(bounds[0], px), bounds[1], max(bounds[2], px + 1), y + 1)
                x = row.find(target, x + 1)
        return count, bounds

    def shaded(self, box, below=0xc0):
        """How many pixels inside box are darker than light grey in some channel: what a
        control such as a check box paints over a light background."""
        left, top, right, bottom = box
        return sum(1 for y in range(top, bottom) for i in range(0, (right - left) * 3, 3)
                   if min(self.rgb[(y * self.width + left) * 3 + i:][:3]) < below)

    def read_text(self, box):
        """The lines of text shown inside box, as OCR reads them after scaling the box up
        (menu text is too small to read as it is), stripped and without empty ones."""
        left, top, right, bottom = box
        crop = b"".join(self.rgb[(y * self.width + left) * 3:(y * self.width + right) * 3]
                        for y in range(top, bottom))
        ppm = b"P6\n%d %d\n255\n" % (right - left, bottom - top) + crop
        scaled = subprocess.run(["convert", "ppm:-", "-resize", "300%", "-colorspace", "Gray",
                                 "png:-"], input=ppm, capture_output=True, check=True).stdout
        # On one thread: its threads would only wait on each other for a box this small.
        text = subprocess.run(["tesseract", "stdin", "stdout", "--psm", "4"], input=scaled,
                              env={**os.environ, "OMP_THREAD_LIMIT": "1"},
                              capture_output=True, check=True).stdout.decode()
        return [line.strip() for line in text.splitlines() if line.strip()]

    def ink_runs(self, box, axis, gap):
        """Where box holds dark pixels such as text, as runs (start, end) of its columns
        (axis "x") or rows (axis "y"), runs less than gap apart merged: the words of a
        line of text, or the lines of a menu."""
        left, top, right, bottom = box
        inked = set()
        for y in range(top, bottom):
            row = self.rgb[(y * self.width + left) * 3:(y * self.width + right) * 3]
            for i in range(0, len(row), 3):
                if max(row[i:i + 3]) < 0x60:  # text; not the menus' or the game's background
                    inked.add(left + i // 3 if axis == "x" else y)
        runs = []
        for position in sorted(inked):
            if runs and position - runs[-1][1] < gap:
                runs[-1][1] = position + 1
            else:
                runs.append([position, position + 1])
        return [tuple(run) for run in runs]
