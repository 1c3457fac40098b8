# Shared by the build scripts: where things are and how the compiler cache is used.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TSR_JOBS:-$(nproc)}
build_dir=${TSR_BUILD_DIR:-$root/build}
# The static Windows libraries of the cross-build (scripts/build-mingw-deps.sh).
export TSR_MINGW_PREFIX=${TSR_MINGW_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tessara/mingw-w64}

# One cache for every clone on this machine: paths below the source folder hash alike.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
# JUCE's core module expands __DATE__ and __TIME__ (Time::getCompilationDate, which nothing here
# calls), which would make it a miss in every build of every configuration.
sloppiness=(time_macros)
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
# A miss runs the compiler once: the cache learns which headers a source read from the
# dependency list the compiler writes anyway (-MD), instead of running the preprocessor over the
# source first, which costs up to a second and a half for each of JUCE's modules.
export CCACHE_DEPEND=true

# Precompiled headers (cmake/TsrPch.cmake) stay off unless TSR_PRECOMPILED_HEADERS=ON asks for
# them: they made a two-compile build only a few per cent shorter and a six-compile one two
# fifths longer, and a setting that followed the number of cores would build a two-core machine
# differently from the one whose run passed. Every machine builds alike; only the number of jobs
# follows it. A source that reads one is a cache hit only if the cache may trust the header's
# macros (pch_defines) and a header written moments before the source's compile
# (include_file_mtime, include_file_ctime).
TSR_PRECOMPILED_HEADERS=${TSR_PRECOMPILED_HEADERS:-OFF}
# Each source that reads one hashes it for the cache; the inode cache hashes each once.
if [ "$TSR_PRECOMPILED_HEADERS" = ON ]; then
    export CCACHE_INODECACHE=true
    sloppiness+=(pch_defines include_file_mtime include_file_ctime)
fi
for kind in "${sloppiness[@]}"; do
    case ",${CCACHE_SLOPPINESS:-}," in
        *,$kind,*) ;;
        *) export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}$kind" ;;
    esac
done
# Every configure of this project: the build type, and precompiled headers or not.
cmake_options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DTSR_PRECOMPILED_HEADERS="$TSR_PRECOMPILED_HEADERS")

# The longest a single test may run before CTest stops it: a test that hangs (a dialog waiting for
# a click, a process waiting for a peer) fails on its own instead of holding the whole run.
test_timeout=${TSR_TEST_TIMEOUT:-1200}

# phase NAME COMMAND...: runs the command and, when TSR_PHASE_LOG names a file (as
# scripts/test-all.sh sets it), adds a line "NAME<tab>SECONDS<tab>STATUS" to it, so the time of
# every phase can be listed at the end. The command's exit status passes through.
phase() {
    local name=$1 start status=0
    shift
    start=$(date +%s)
    "$@" || status=$?
    if [ -n "${TSR_PHASE_LOG:-}" ]; then
        printf '%s\t%s\t%s\n' "$name" "$(($(date +%s) - start))" "$status" >>"$TSR_PHASE_LOG"
    fi
    return "$status"
}

# print_phases FILE: the table of the phases written to FILE, with their sum.
print_phases() {
    [ -s "$1" ] || return 0
    echo
    echo "Time of each phase:"
    awk -F '\t' '{ printf "  %-34s %4d:%02d%s\n", $1, $2 / 60, $2 % 60, ($3 == 0 ? "" : "  (failed)") }
        $1 !~ /alongside/ { total += $2 }
        END { printf "  %-34s %4d:%02d\n", "sum of the phases in turn", total / 60, total % 60 }' "$1"
}

# configure_and_build PREFIX [CMAKE ARGS...]: the build folder's two phases, named after PREFIX.
configure_and_build() {
    local prefix=$1
    shift
    phase "$prefix configure" cmake -S "$root" -B "$build_dir" "${cmake_options[@]}" "$@"
    phase "$prefix build" cmake --build "$build_dir" -j "$jobs"
}

# end_wine PREFIX...: ends the wine server of each prefix and every process of its session
# (services, winedevice), which wine keeps running after its last program has ended and which
# would otherwise outlive the run by hours.
end_wine() {
    local prefix wineserver
    wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
    for prefix in "$@"; do
        [ -d "$prefix" ] || continue
        WINEPREFIX=$(realpath "$prefix") "$wineserver" -k 2>/dev/null || true
        WINEPREFIX=$(realpath "$prefix") "$wineserver" -w 2>/dev/null || true
    done
}

# print_reruns DIR: the tests that the programs running all their tests in one process ran
# once more alone (cmake/gtest-batch.py), named even when they passed then.
print_reruns() {
    local log
    for log in "$1"/*.reruns; do
        [ -f "$log" ] || continue
        echo "Run again alone, from $(basename "$log" .reruns):"
        sed 's/^/    /' "$log"
    done
}
