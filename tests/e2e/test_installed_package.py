"""The Debian package as a player meets it: installed with apt, started from the
application menu's entry, grouped with that entry by the desktop, removed without a trace.

It installs the package on this machine, so it runs only as root; otherwise CTest
counts it as skipped. A copy installed before the test is left alone: the test fails.
"""

import os
import struct
import subprocess
import sys
from pathlib import Path

import bed
import image_files
from debian_package import (INSTALLED_PROGRAM, PACKAGE, InstallingTestCase, apt, desktop_entry, package_status,
                            start_from_entry)
from screen import png_size

HICOLOR = Path("/usr/share/icons/hicolor")
ICON_SIZES = (32, 128, 256, 512)
# Where a package keeps its private programs and libraries.
PRIVATE_FOLDERS = ("/usr/lib/", "/usr/libexec/")


def png_rgba(path):
    """The image's pixels, four bytes each, row after row."""
    return subprocess.run(["convert", str(path), "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout


def png_argb(path):
    """The image's pixels as _NET_WM_ICON holds them: one 0xAARRGGBB number each."""
    rgba = png_rgba(path)
    return [a << 24 | r << 16 | g << 8 | b
            for r, g, b, a in zip(rgba[0::4], rgba[1::4], rgba[2::4], rgba[3::4])]


class InstalledPackage(InstallingTestCase):

    def test_install_start_from_menu_entry_and_remove(self):
        apt("install", str(Path(bed.OPTIONS.package).resolve()))
        self.assertEqual(package_status(), "installed")
        files = bed.run("dpkg-query", "-L", PACKAGE).splitlines()

        self.check_dependencies()
        entry = desktop_entry()
        self.check_icons(entry["Icon"])
        self.check_image_decoder(files, HICOLOR / "32x32" / "apps" / f"{entry['Icon']}.png")
        self.start_from(entry)
        self.decode_in_the_installed_program()

        apt("remove", PACKAGE)
        # With no configuration files to keep, removing leaves nothing, not even dpkg's record.
        self.assertEqual(package_status(), "not-installed")
        self.assertEqual(self.left_behind(files), [])

    def check_dependencies(self):
        depends = bed.run("dpkg-query", "-W", "-f", "${Depends}", PACKAGE)
        names = {alternative.split()[0] for alternative in depends.replace("|", ",").split(",")}
        # xdg-utils opens outside links, bubblewrap holds the image decoder; the libraries come
        # from the program's own linking.
        self.assertLessEqual({"xdg-utils", "bubblewrap", "libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0"}, names)

    def check_image_decoder(self, files, png):
        """The program's image decoder, in the package's private folder, answers a PNG with its pixels."""
        decoders = [path for path in files if Path(path).name == bed.IMAGE_DECODER]
        self.assertEqual(len(decoders), 1, "one image decoder")
        self.assertTrue(decoders[0].startswith(PRIVATE_FOLDERS), decoders[0])
        answer = subprocess.run([decoders[0]], input=png.read_bytes(), capture_output=True, check=True).stdout
        self.assertEqual(struct.unpack("<II", answer[:8]), (32, 32))
        self.assertEqual(answer[8:], png_rgba(png))

    def decode_in_the_installed_program(self):
        """A game page's images, decoded by the installed program through its helper."""
        web = self.bed.web
        web.serve_page(self.bed.game_url, "images.html")
        image_files.serve_good_images(web, self.bed.game_url)
        program = start_from_entry(self.bed)
        good = web.wait_report(page="images", event="ready", timeout=60)["good"]
        self.assertEqual(good["pixels.png"]["rgba"], {"answer": list(image_files.PIXELS)})
        errors = program.stderr_text()
        self.assertEqual("images are decoded without a sandbox" in errors, "web content runs without a sandbox" in errors,
                         "the decoder is sandboxed wherever the web content is")
        program.kill()

    def check_icons(self, icon):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                self.assertEqual(png_size(HICOLOR / f"{size}x{size}" / "apps" / f"{icon}.png"),
                                 (size, size))

    def start_from(self, entry):
        """Starts the program as the application menu does, from the entry's Exec line."""
        program = start_from_entry(self.bed)
        loaded = self.bed.web.wait_report(page="game", event="load")
        window = program.window()
        self.assertEqual(os.readlink(f"/proc/{program.pid}/exe"), INSTALLED_PROGRAM,
                         "the entry starts the installed program")
        self.assertEqual(self.bed.x("xdotool", "getwindowname", str(window)).strip(), entry["Name"])
        # The desktop groups the window under the entry by its class (either of WM_CLASS's two).
        classes = [name.strip('"') for name in self.bed.x_property("WM_CLASS", window)]
        self.assertIn(entry["StartupWMClass"], classes)
        icon = HICOLOR / "32x32" / "apps" / f"{entry['Icon']}.png"
        self.assertEqual(self.window_icon(window), (32, 32, png_argb(icon)), "the window shows the entry's icon")
        view = bed.view_box(self.bed.geometry(window), loaded["width"], loaded["height"])
        self.bed.wait_for_screen("game", bed.fills(bed.GAME_BACKGROUND, view))
        self.bed.request_close(window)
        self.assertEqual(program.wait(), 0)
        self.assertEqual(self.bed.opened(), [], "nothing went to the browser")

    def window_icon(self, window):
        """The first image of the window's _NET_WM_ICON: (width, height, ARGB pixels)."""
        text = self.bed.x("xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c",
                          " = $0+\n", "_NET_WM_ICON")
        _, separator, values = text.partition(" = ")
        self.assertTrue(separator, "the window has an icon")
        numbers = [int(value) for value in values.split(",")]
        width, height = numbers[:2]
        return width, height, numbers[2:2 + width * height]

    @staticmethod
    def left_behind(files):
        """Those of the package's paths still there: any file, and any folder no other
        package holds."""
        found = []
        for path in map(Path, files):
            if path == Path("/"):
                continue
            if path.is_dir() and not path.is_symlink():
                owners = subprocess.run(["dpkg-query", "-S", str(path)], capture_output=True)
                if owners.returncode != 0:
                    found.append(str(path))
            elif path.exists() or path.is_symlink():
                found.append(str(path))
        return found


if __name__ == "__main__":
    if os.geteuid() != 0:
        print(f"skipped: installing {PACKAGE} needs root")
        sys.exit(bed.SKIPPED)
    bed.main()
