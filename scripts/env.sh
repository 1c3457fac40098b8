# Shared by the build scripts: where things are and how the compiler cache is used.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TSR_JOBS:-$(nproc)}
build_dir=${TSR_BUILD_DIR:-$root/build}
# The static Windows libraries of the cross-build (scripts/build-mingw-deps.sh).
export TSR_MINGW_PREFIX=${TSR_MINGW_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tessara/mingw-w64}

# One cache for every clone on this machine: paths below the source folder hash alike.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}

configure_and_build() {
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$build_dir" -j "$jobs"
}
