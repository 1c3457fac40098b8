#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12; `install-deps.sh windows` adds
# what the Windows cross-build and its tests under wine need. Idempotent: when everything
# is already there it asks apt nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libopus-dev libopusfile-dev
    zlib1g-dev libpng-dev libjpeg-dev
    libsodium-dev libcurl4-openssl-dev libxml2-utils openssl
    # icotool packs the plug-in bundle's folder icon.
    icoutils
    libjack-jackd2-dev jackd2 xvfb xauth x11-utils
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-19-dev
    sox aubio-tools libsndfile1-dev sndfile-programs midicsv python3 python3-numpy python3-mido
    lame opus-tools valgrind strace xdotool python3-pil
    # The user manual: WeasyPrint sets its HTML and CSS into the PDF, poppler's tools read the
    # PDF back in its test.
    weasyprint poppler-utils
)

# MinGW-w64, its zlib, wine to run the tests, dpkg-dev to unpack Debian's source packages,
# autotools for the sources that ship without a configure script, and python3-xlib for the
# standalone program's test, which closes its window under wine.
if [ "${1:-}" = windows ]; then
    packages+=(
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
        wine64 dpkg-dev autoconf automake libtool python3-xlib
    )
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    source "$(dirname "$0")/apt-wait.sh"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
