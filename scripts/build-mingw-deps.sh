#!/usr/bin/env bash
# Builds the static Windows x86-64 libraries of the cross-build into one prefix
# (default ~/.cache/tessara/mingw-w64): the codecs and image libraries from Debian's own
# source packages, GoogleTest from /usr/src/googletest, zlib from libz-mingw-w64-dev.
# Only the libraries are built (no programs, documentation or tests), the packages side by
# side. The prefix is reused while this script and the toolchain file stay the same, so a
# second run on the same machine returns at once.
set -euo pipefail
source "$(dirname "$0")/env.sh"

prefix=$TSR_MINGW_PREFIX
toolchain="$root/cmake/MinGW-w64.cmake"
key=$(cat "${BASH_SOURCE[0]}" "$toolchain" | sha256sum | cut -c1-16)-gcc$(x86_64-w64-mingw32-gcc-posix -dumpversion)
stamp="$prefix/.built"

# Debian source package and the -dev package whose version the Linux build uses.
sources=(
    "libogg libogg-dev"
    "flac libflac-dev"
    "libvorbis libvorbis-dev"
    "opus libopus-dev"
    "opusfile libopusfile-dev"
    "libpng1.6 libpng-dev"
    "libjpeg-turbo libjpeg-dev"
    "benchmark libbenchmark-dev"
    "libsodium libsodium-dev"
)

[ "$(cat "$stamp" 2>/dev/null)" = "$key" ] && exit 0

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ "$(cat "$stamp" 2>/dev/null)" = "$key" ] && exit 0

echo "Building the Windows libraries into $prefix"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# apt-get source needs source entries for the release this machine runs.
source_list=/etc/apt/sources.list.d/tessara-src.sources
if [ ! -f "$source_list" ]; then
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    $sudo tee "$source_list" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi
if [ -z "$(apt-cache showsrc libogg 2>/dev/null)" ]; then
    source "$(dirname "$0")/apt-wait.sh"
    apt_get update -qq
fi

work="$prefix.work"
rm -rf "$prefix" "$work"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$work"

# Fetches and unpacks one source package (Debian's patches applied) and prints its folder.
# The version the Linux build links comes first; a mirror that lacks it gets the next one.
fetch() {
    local package=$1 dev=$2 wanted versions version
    wanted=$(dpkg-query -W -f '${source:Version}' "$dev" 2>/dev/null || true)
    versions=$(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -Vru)
    for version in $wanted $versions; do
        rm -rf "$work/src-$package"
        mkdir -p "$work/src-$package"
        if (cd "$work/src-$package" && apt-get source -qq "$package=$version" >>"$log" 2>&1); then
            find "$work/src-$package" -mindepth 1 -maxdepth 1 -type d
            return 0
        fi
    done
    echo "Could not fetch the source of $package (see $log)" >&2
    return 1
}

cmake_build() {
    local source=$1
    shift
    cmake -S "$source" -B "$source/_build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTSR_MINGW_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >>"$log" 2>&1
    cmake --build "$source/_build" -j "$jobs" >>"$log" 2>&1
    cmake --install "$source/_build" >>"$log" 2>&1
}

# opus's CMake files are incomplete in its release tarball; both opus packages and libsodium use
# autotools. Their default flags carry -g: the debugging information would only be compiled,
# archived and linked into every Windows program, so they build at -O2 alone. A tree built once
# needs no dependency tracking.
autotools_build() {
    local source=$1
    shift
    (cd "$source" && PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" ./configure -q \
        --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix --prefix="$prefix" \
        --disable-shared --enable-static --disable-doc --disable-dependency-tracking CFLAGS=-O2 "$@" \
        && make -j "$jobs" && make install) >>"$log" 2>&1
}

# zlib comes built for MinGW; only its static archive is copied, so nothing can pick the
# import library of zlib1.dll.
mingw=/usr/x86_64-w64-mingw32
cp "$mingw/include/zlib.h" "$mingw/include/zconf.h" "$prefix/include/"
cp "$mingw/lib/libz.a" "$prefix/lib/"
sed -e "s|^prefix=.*|prefix=$prefix|" -e 's|^libdir=.*|libdir=${prefix}/lib|' \
    -e 's|^sharedlibdir=.*|sharedlibdir=${libdir}|' -e 's|^includedir=.*|includedir=${prefix}/include|' \
    "$mingw/lib/pkgconfig/zlib.pc" >"$prefix/lib/pkgconfig/zlib.pc"

# One package: fetched, built and installed into the prefix, with a log of its own.
build_package() {
    local package=$1 dev=$2 dir
    log="$work/$package.log"
    if [ "$package" = googletest ]; then
        cp -r /usr/src/googletest "$work/googletest"
        cmake_build "$work/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
        return
    fi
    dir=$(fetch "$package" "$dev")
    case $package in
        libogg)
            cmake_build "$dir" -DINSTALL_DOCS=OFF ;;
        flac)
            # Only the C library: JUCE reads FLAC through it.
            cmake_build "$dir" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
                -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
            # The static library must not be declared dllimport in the code that uses it.
            sed -i 's|^Cflags: \(.*\)|Cflags: \1 -DFLAC__NO_DLL|' "$prefix/lib/pkgconfig/flac.pc" ;;
        libvorbis)
            cmake_build "$dir" ;;
        opus)
            # Fortified string calls would need MinGW's libssp in every program.
            autotools_build "$dir" --disable-extra-programs --disable-stack-protector \
                CPPFLAGS=-D_FORTIFY_SOURCE=0 ;;
        opusfile)
            autotools_build "$dir" --disable-http --disable-examples ;;
        libpng1.6)
            cmake_build "$dir" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
                -DPNG_EXECUTABLES=OFF -Dld-version-script=OFF ;;
        libjpeg-turbo)
            cmake_build "$dir" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
                -DWITH_SIMD=OFF
            # JUCE's JPEG code reads the library's internal header, which Debian installs too.
            cp "$dir/jpegint.h" "$prefix/include/"
            # JUCE includes jpeglib.h inside a namespace of its own after <windows.h>; the
            # guard would leave `boolean` (unsigned char in both places) only outside it.
            sed -i -e '/^#ifndef __RPCNDR_H__/d' -e '/^typedef unsigned char boolean;/{n;/^#endif/d}' \
                "$prefix/include/jconfig.h" ;;
        libsodium)
            # Debian's source is the upstream git tree, without a generated configure script.
            [ -x "$dir/configure" ] || (cd "$dir" && autoreconf -fi >>"$log" 2>&1)
            # Stack protection would need MinGW's libssp in every program. The minimal library
            # keeps what the update checks use (Ed25519 signatures, SHA-256, random bytes) and
            # leaves out a fifth of the sources.
            autotools_build "$dir" --disable-ssp --enable-minimal CPPFLAGS=-D_FORTIFY_SOURCE=0 ;;
        benchmark)
            # Without git metadata the version comes from the folder name, as Debian does.
            cmake_build "$dir" -DGIT_VERSION="${dir##*-}" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
                -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF ;;
    esac
}

# The packages build side by side: most of their time is downloads and configure scripts, one
# process each. A package waits only for the libraries it links (flac and libvorbis for libogg,
# opusfile for libogg and opus).
declare -A running
start() {
    echo "  $1"
    (set -e; build_package "$@") &
    running[$1]=$!
}
finished() {
    local package=$1
    if ! wait "${running[$package]}"; then
        echo "The Windows library $package failed to build; the last lines of $work/$package.log:" >&2
        tail -30 "$work/$package.log" >&2
        wait
        exit 1
    fi
    unset "running[$package]"
}

for entry in "${sources[@]}" "googletest -"; do
    read -r package dev <<<"$entry"
    case $package in flac | libvorbis | opusfile) continue ;; esac
    start "$package" "$dev"
done
finished libogg
start flac libflac-dev
start libvorbis libvorbis-dev
finished opus
start opusfile libopusfile-dev
for package in "${!running[@]}"; do
    finished "$package"
done

rm -rf "$work"
echo "$key" >"$stamp"
