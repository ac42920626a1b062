"""Images a game page has decoded, which the program hands to a helper process: good ones
come back exactly, from bytes or from the program's own folders; hostile ones are refused within 3 s while the window keeps answering
and its memory stays flat; a page's images are bounded in bytes, icons on menus
included; and no helper outlives its decode or the program."""

import base64
import json
import os
import signal

import bed
import image_files as files
from processes import descendants_of, executable_name, pss_kib

NOT_AN_IMAGE = "image.from_bytes: not a PNG, JPEG, GIF, ICO or SVG image"
ORANGE = (230, 120, 40)  # the JPEG's one colour, before its compression

# Bytes no page should be able to make the program spend much on.
HOSTILE = {
    # A 1x1 SVG showing a PNG whose 14000x14000 pixels would take 784 MB.
    "nested.svg": (
        '<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"><image width="14000" height="14000" '
        'href="data:image/png;base64,' + base64.b64encode(files.transparent_png(14000)).decode()
        + '"/></svg>').encode(),
    # Noise of a hundred octaves over 2048x2048 pixels: tens of seconds of work.
    "turbulence.svg": (
        b'<svg xmlns="http://www.w3.org/2000/svg" width="2048" height="2048"><filter id="f">'
        b'<feTurbulence baseFrequency="0.01" numOctaves="100"/></filter>'
        b'<rect width="2048" height="2048" filter="url(#f)"/></svg>'),
    # Formats the program takes none of, each claiming a huge image.
    "huge.xpm": b'/* XPM */\nstatic char *huge[] = {\n"20000 20000 1 1",\n"  c #000000",\n',
    "huge.tiff": b"II*\0\x08\0\0\0\x02\0\x00\x01\x04\0\x01\0\0\0\x20\x4e\0\0\x01\x01\x04\0\x01\0\0\0\x20\x4e\0\0",
    "huge.tga": bytes([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8]) + bytes(64),
    "huge.bmp": b"BM" + bytes(8) + (54).to_bytes(4, "little") + (40).to_bytes(4, "little")
                + (30000).to_bytes(4, "little") + (30000).to_bytes(4, "little") + b"\x01\0\x20\0" + bytes(24),
}
# What each hostile image is answered with: a refusal by format, or one for the limits.
WITHIN_LIMITS = ("image.from_bytes: the image could not be decoded within its limits",
                 "image.from_bytes: the image took too long to decode")
REFUSALS = {"nested.svg": WITHIN_LIMITS, "turbulence.svg": ("image.from_bytes: the image took too long to decode",),
            **{name: (NOT_AN_IMAGE,) for name in HOSTILE if name.startswith("huge.")}}
# 68 bytes, 64 MiB of pixels once decoded.
BIG_SVG = b'<svg xmlns="http://www.w3.org/2000/svg" width="4096" height="4096"/>'
BUDGET_REFUSAL = {"error": "image.from_bytes: a page's images hold at most 256 MiB of pixels in all; close some first"}
MAX_ENCODED_BYTES = 64 * 1024 * 1024
# The files image.from_path reads in the program's data folder, and what each is answered with.
OWN_FILES = {
    "pixels.png": {"size": {"answer": {"width": files.WIDTH, "height": files.HEIGHT}},
                   "rgba": {"answer": list(files.PIXELS)}},
    "largest.png": {"error": "image.from_path: not a PNG, JPEG, GIF, ICO or SVG image"},
    "too-large.png": {"error": "image.from_path: the file is too large for an image"},
    "pipe.png": {"error": "image.from_path: not a file"},
}


def lay_out_own_files(folder):
    """Writes OWN_FILES in folder: the largest file allowed and one byte past it, both
    empty but for their size, and a pipe that nothing ever writes."""
    folder.mkdir(parents=True)
    (folder / "pixels.png").write_bytes(files.png(files.WIDTH, files.HEIGHT, files.rows_of(files.PIXELS, files.WIDTH)))
    for name, size in (("largest.png", MAX_ENCODED_BYTES), ("too-large.png", MAX_ENCODED_BYTES + 1)):
        with open(folder / name, "wb") as file:
            file.truncate(size)
    os.mkfifo(folder / "pipe.png")


def decoders_left():
    """Helpers still running anywhere below the bed, sandboxed or bare."""
    return [pid for pid in descendants_of(os.getpid()) if executable_name(pid) == bed.IMAGE_DECODER]


class Images(bed.BedTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        web, game = cls.bed.web, cls.bed.game_url
        web.serve_page(game, "images.html")
        files.serve_good_images(web, game)
        for name, body in HOSTILE.items():
            web.serve(game + "hostile/" + name, body, "application/octet-stream")
        web.serve(game + "hostile/names", json.dumps(list(HOSTILE)).encode(), "application/json")
        web.serve(game + "big.svg", BIG_SVG, "application/octet-stream")
        web.serve(game + "own_files", json.dumps(list(OWN_FILES)).encode(), "application/json")
        home = cls.bed.new_home()
        lay_out_own_files(home / "data" / "com.corvadel.desktop")
        cls.bed.window_manager()
        cls.program = cls.bed.start(home=home)
        cls.ready = web.wait_report(page="images", event="ready", timeout=60)
        cls.window = cls.program.window()

    def test_good_images_come_back_exactly(self):
        good = self.ready["good"]
        size = {"answer": {"width": files.WIDTH, "height": files.HEIGHT}}
        for name, pixels in (("pixels.png", files.PIXELS), ("pixels.ico", files.PIXELS),
                             ("pixels.gif", files.OPAQUE), ("pixels.svg", files.OPAQUE)):
            with self.subTest(name):
                self.assertEqual(good[name], {"size": size, "rgba": {"answer": list(pixels)}})
        with self.subTest("orange.jpg, within its compression"):
            jpeg = good["orange.jpg"]
            self.assertEqual(jpeg["size"], {"answer": {"width": 8, "height": 8}})
            rgba = jpeg["rgba"]["answer"]
            self.assertEqual(len(rgba), 8 * 8 * 4)
            for i in range(0, len(rgba), 4):
                self.assertLessEqual(max(abs(a - b) for a, b in zip(rgba[i:i + 3], ORANGE)), 4, rgba[i:i + 4])
                self.assertEqual(rgba[i + 3], 255)

    def test_files_in_the_program_s_folders_are_read_by_the_helper_while_the_window_answers(self):
        mark = self.bed.web.mark()
        self.bed.key(self.window, "p")
        cases = self.bed.web.wait_report(mark, page="images", event="from_path", timeout=60)["cases"]
        for name, answer in OWN_FILES.items():
            with self.subTest(name):
                print(f"{name}: a call sent meanwhile answered in {cases[name]['meanwhile']:.0f} ms")
                self.assertEqual(cases[name]["answer"], answer)
                self.assertLess(cases[name]["meanwhile"], self.bed.scaled(1000))

    def test_hostile_images_are_refused_quickly_while_the_window_answers(self):
        before = pss_kib(self.program.pid, "Pss_Anon")
        mark = self.bed.web.mark()
        self.bed.key(self.window, "h")
        cases = self.bed.web.wait_report(mark, page="images", event="hostile", timeout=120)["cases"]
        after = pss_kib(self.program.pid, "Pss_Anon")
        for case in cases:
            print(f"{case['name']}: {case['answer']} in {case['milliseconds']:.0f} ms; "
                  f"a call sent meanwhile answered in {case['meanwhile']:.0f} ms")
        print(f"anonymous memory {before} KiB before, {after} KiB after")
        self.assertEqual([case["name"] for case in cases], list(HOSTILE))
        for case in cases:
            with self.subTest(case["name"]):
                self.assertIn(case["answer"].get("error"), REFUSALS[case["name"]])
                self.assertLess(case["milliseconds"], 3000)
                self.assertIn("answer", case["meanwhile_answer"])
                self.assertLess(case["meanwhile"], self.bed.scaled(1000))
        self.assertLess(after - before, self.bed.scaled(16 * 1024), "memory stays flat")
        self.assertLessEqual(len(decoders_left()), 1, "a helper stopped for its time is gone; one waits for the next image")

    def test_a_page_s_images_are_bounded_in_bytes_with_its_menu_icons(self):
        mark = self.bed.web.mark()
        self.bed.key(self.window, "b")
        budget = self.bed.web.wait_report(mark, page="images", event="budget", timeout=120)
        self.assertEqual(budget["first"], {"made": 4, "refusal": BUDGET_REFUSAL})
        self.assertTrue(budget["menu"])
        self.assertEqual(budget["with_icon"], {"made": 3, "refusal": BUDGET_REFUSAL},
                         "the icon a menu shows still counts after its image is closed")
        self.assertEqual(budget["unset"], {"answer": None})
        self.assertEqual(budget["without_icon"], {"made": 4, "refusal": BUDGET_REFUSAL},
                         "and is given back once no item shows it")


class ProgramEndingMidDecode(bed.BedTestCase):

    def test_no_helper_outlives_the_program(self):
        web, game = self.bed.web, self.bed.game_url
        web.serve_page(game, "images.html")
        files.serve_good_images(web, game)
        web.serve(game + "hostile/turbulence.svg", HOSTILE["turbulence.svg"], "application/octet-stream")
        self.bed.window_manager()
        program = self.bed.start()
        web.wait_report(page="images", event="ready", timeout=60)
        mark = web.mark()
        self.bed.key(program.window(), "s")
        web.wait_report(mark, page="images", event="slow decode sent")
        bed.wait_until(decoders_left, 5, "the slow decode's helper")
        os.kill(program.pid, signal.SIGKILL)
        program.wait()
        bed.wait_until(lambda: not decoders_left(), 5, "the helpers to end with the program")


if __name__ == "__main__":
    bed.main()
