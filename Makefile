# The commands a newcomer needs: `make run` and `make test`.
BUILD_DIR := build
PROGRAM := $(BUILD_DIR)/src/corvadel-desktop
FUZZ_SECONDS ?= 60
# The builds' own make runs would announce every directory they enter.
MAKEFLAGS += --no-print-directory

# Everything building, running, testing and benchmarking needs, from Debian.
BUILD_PACKAGES := cmake g++ make pkg-config libwebkit2gtk-4.1-dev libgtk-3-dev \
  nlohmann-json3-dev libicu-dev libgtest-dev libbenchmark-dev libglib2.0-dev libgdk-pixbuf-2.0-dev zlib1g-dev \
  libseccomp-dev libfontconfig-dev
RUN_PACKAGES := xvfb xauth libgl1-mesa-dri fonts-dejavu-core glib-networking ca-certificates librsvg2-common \
  bubblewrap
TEST_PACKAGES := python3 openssl iproute2 util-linux x11-utils xdotool imagemagick xdg-utils tesseract-ocr \
  dbus-daemon desktop-file-utils appstream xclip openbox clang-format-14 \
  at-spi2-core python3-pyatspi
BENCH_PACKAGES := surf
# A headless Wayland compositor with a keyboard to type on, a sound server that plays to nothing,
# and gdbus to choose a window's menu items over the session bus.
TEST_PACKAGES += sway wtype pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio libglib2.0-bin
# Building the Debian package (dpkg-shlibdeps), checking it, what it depends on, and
# its signed apt repository (apt-ftparchive, gpg).
PACKAGE_PACKAGES := dpkg-dev lintian xdg-utils apt-utils gnupg
FUZZ_PACKAGES := clang libclang-rt-14-dev
# Only for redrawing the committed icons.
ICON_PACKAGES := librsvg2-bin imagemagick icnsutils
ALL_PACKAGES := $(BUILD_PACKAGES) $(RUN_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES) $(PACKAGE_PACKAGES)

# Installs those of the given packages that are missing (apt-get update first,
# since a fresh machine has empty package lists); quick when all are there.
install_missing = missing=$$(for p in $(1); do \
    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
  done); \
  if [ -n "$$missing" ]; then \
    echo "Installing Debian packages:" $$missing; \
    sudo=$$([ "$$(id -u)" -eq 0 ] || echo sudo); \
    $$sudo apt-get update -qq && \
    DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -q --no-install-recommends $$missing; \
  fi

.PHONY: deps build run test check test-asan format package repository bench fuzz icons clean

deps:
	@$(call install_missing,$(ALL_PACKAGES))

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j 2

run: build
	@tools/run $(PROGRAM)

# CTest shows no output of skipped tests: say why the end-to-end ones were.
show_skips = grep -h '^skipped: ' $(1)/Testing/Temporary/LastTest.log 2>/dev/null | sort -u

# Tests run side by side, one for each core and at least two: most of them wait
# on a window or a server more than they compute.
TEST_JOBS := $(shell n=$$(nproc); [ "$$n" -gt 2 ] && echo "$$n" || echo 2)

test: build
	@ctest --preset default -j $(TEST_JOBS)
	@$(call show_skips,$(BUILD_DIR))

# The quick loop: what needs no display and no root (the unit tests and the format check).
check: build
	@ctest --preset default -j $(TEST_JOBS) -L unit -LE display

# The program and all tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j 2
	@ctest --preset asan -j $(TEST_JOBS)
	@$(call show_skips,build-asan)

format:
	@$(call install_missing,clang-format-14)
	@tests/format/run --fix

# The Debian package, in $(BUILD_DIR)/.
package: build
	@cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(BUILD_DIR)

# The signed apt repository the package updates from (UPDATE_URL), in $(REPOSITORY):
# the built package joins those published before, and SIGNING_KEY (a gpg key id, or a
# file holding the secret key) signs it. Copy the folder to the web server.
REPOSITORY ?= $(BUILD_DIR)/repository
repository: package
	@packaging/make-repository $(REPOSITORY) "$(SIGNING_KEY)" $(BUILD_DIR)/*.deb

bench: build
	@tests/bench/run $(BUILD_DIR)

fuzz:
	@$(call install_missing,$(FUZZ_PACKAGES) $(BUILD_PACKAGES))
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j 2
	@tests/fuzz/run build-fuzz $(FUZZ_SECONDS)

icons:
	@$(call install_missing,$(ICON_PACKAGES))
	@icons/make-icons

clean:
	rm -rf $(BUILD_DIR) build-fuzz build-asan
