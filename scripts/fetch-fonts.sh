#!/usr/bin/env bash
# Makes the eleven TrueType faces in resources/fonts/ from their npm packages. Run once by
# hand when a face changes; the files it writes are committed, so the build downloads
# nothing. Needs npm and Debian's python3-fonttools and python3-brotli (installed here when
# missing).
#
# IBM Plex, Chakra Petch and Exo 2 are only unpacked from WOFF into TrueType: their glyphs
# and names stay as published. Playfair Display and Archivo come as variable fonts and are
# instanced at the weight and width we use. The Playfair Display licence reserves that name
# for the original, so our instance carries the name "Parterre Display". Every face but IBM
# Plex (whose two sets already agree) gets its Windows ascent and descent set to its line
# ascent and descent, so it draws at the same size and on the same baseline on Windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/resources/fonts"

packages=(
    @ibm/plex-sans-condensed@2.0.0
    @ibm/plex-mono@2.5.0
    @fontsource/chakra-petch@5.3.0
    @fontsource/exo-2@5.3.0
    @fontsource-variable/playfair-display@5.3.0
    @fontsource-variable/archivo@5.3.0
)

if ! /usr/bin/python3 -c 'import fontTools, brotli' 2>/dev/null; then
    source "$root/scripts/apt-wait.sh"
    apt_get install -y -qq --no-install-recommends python3-fonttools python3-brotli
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for package in "${packages[@]}"; do
    (cd "$work" && npm pack --silent "$package" >/dev/null)
done
for archive in "$work"/*.tgz; do
    folder="${archive%.tgz}"
    mkdir -p "$folder"
    tar xzf "$archive" -C "$folder"
done

mkdir -p "$out"
rm -f "$out"/*.ttf
/usr/bin/python3 "$root/scripts/make-fonts.py" "$work" "$out"
