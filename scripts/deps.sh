#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the editor need.
# Quick when everything is already there; apt-get update only when something is missing.
# --fuzz adds clang with its libFuzzer and sanitizer runtimes and the symbolizer.
set -eu
# dpkg-dev and file: `make package` (dpkg-shlibdeps finds the binaries' dependencies);
# desktop-file-utils, man-db, groff-base: the menu entry and manual page checks;
# x11-utils: xprop, which reads the window's icon in the end-to-end test;
# xclip: the desktop clipboard a copied area goes to, read in the end-to-end test.
# libx11-dev: the display library's handler of a lost connection.
# libpugixml-dev, zlib1g-dev: Tiled's map files (mission-tool export --format tmx, import), their zlib layers;
# tiled: its tmxrasterizer and --export-map check what we write (run headless, QT_QPA_PLATFORM=offscreen).
packages=(cmake g++ make pkg-config libsdl2-dev libx11-dev libpng-dev nlohmann-json3-dev libcli11-dev
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-utils xclip
          dpkg-dev file desktop-file-utils man-db groff-base libpugixml-dev zlib1g-dev tiled)
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-dev llvm)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
