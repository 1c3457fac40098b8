# Sourced by the scripts that call apt. A freshly started Debian machine runs its daily apt jobs
# (`apt-get update`, then downloads) right when a build starts; apt-get fails at once, exit 100,
# when one of them holds the lists lock, and DPkg::Lock::Timeout covers only dpkg's own locks.
# apt_get waits for every lock apt takes, saying which and who holds it, then runs apt-get, and
# runs it again when it still lost the race for a lock. All the waiting of one call, apt-get's own
# wait for dpkg's locks included, ends within TSR_APT_WAIT seconds (default half an hour). Any other
# failure, a caller without the rights to take apt's locks among them, ends at once.

apt_locks=(/var/lib/apt/lists/lock /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/cache/apt/archives/lock)
apt_sudo=""
[ "$(id -u)" -eq 0 ] || apt_sudo="sudo"
# The kernel's list of locks; a test gives one of its own.
apt_proc_locks=${TSR_PROC_LOCKS:-/proc/locks}

# apt_lock_holder FILE: the process that holds apt's lock on FILE, from the kernel's list of
# locks (apt locks with fcntl, which flock(1) cannot test); nothing when it is free. A lock taken
# through an open file description keeps apt out as well; the kernel names no process for it,
# and lists it as -1's. flock(2) locks never meet apt's, and waiters ("->") hold nothing. Where
# the kernel keeps no list, apt-get's own failure tells.
apt_lock_holder() {
    local file=$1 device inode major minor
    [ -e "$file" ] && [ -r "$apt_proc_locks" ] || return 0
    read -r device inode < <(stat -L -c '%d %i' "$file") || return 0
    major=$(printf '%02x' $(((device >> 8) & 0xfff)))
    minor=$(printf '%02x' $(((device & 0xff) | ((device >> 12) & 0xfff00))))
    awk -v id="$major:$minor:$inode" '($2 == "POSIX" || $2 == "OFDLCK") && $6 == id { print $5; exit }' \
        "$apt_proc_locks"
}

# apt_holder_name PID: the holder of a lock, for the messages.
apt_holder_name() {
    if [ "$1" = -1 ]; then
        echo "an open file description, which names no process"
    else
        echo "process $1 ($(cat "/proc/$1/comm" 2>/dev/null || echo gone))"
    fi
}

# apt_pause DEADLINE: two seconds, or what is left of them before DEADLINE.
apt_pause() {
    local left=$(($1 - $(date +%s)))
    [ "$left" -lt 2 ] || left=2
    [ "$left" -le 0 ] || sleep "$left"
}

# apt_lock_taken: whether another process holds one of apt's locks now.
apt_lock_taken() {
    local lock
    for lock in "${apt_locks[@]}"; do
        [ -z "$(apt_lock_holder "$lock")" ] || return 0
    done
    return 1
}

# apt_runner: what stands before apt-get. apt-get gets the C locale, whose words for a lock it
# did not get are looked for below, and asks nothing; both are env's arguments, since sudo keeps
# the caller's locale and drops DEBIAN_FRONTEND. A sudo that may run apt-get alone refuses env,
# and sets neither; apt-get then speaks the caller's language, and its questions find no
# terminal to ask on.
apt_runner() {
    local english="env DEBIAN_FRONTEND=noninteractive LC_ALL=C"
    if [ -z "$apt_sudo" ]; then
        echo "$english"
    elif $apt_sudo -l env >/dev/null 2>&1; then
        echo "$apt_sudo $english"
    else
        echo "$apt_sudo"
    fi
}

# apt_wait_for_locks DEADLINE: returns once none of apt's locks is held, or fails at DEADLINE.
apt_wait_for_locks() {
    local deadline=$1 lock pid said="" now
    while true; do
        pid=""
        for lock in "${apt_locks[@]}"; do
            pid=$(apt_lock_holder "$lock")
            [ -z "$pid" ] || break
        done
        [ -n "$pid" ] || return 0
        now=$(date +%s)
        if [ "$now" -ge "$deadline" ]; then
            echo "Gave up waiting for apt's lock $lock, still held by $(apt_holder_name "$pid")." >&2
            return 1
        fi
        # Said once per lock and holder, then once a minute.
        if [ "$said" != "$lock $pid" ] || [ $(((deadline - now) % 60)) -lt 2 ]; then
            echo "Waiting for apt's lock $lock, held by $(apt_holder_name "$pid"); at most $((deadline - now)) s more."
            said="$lock $pid"
        fi
        apt_pause "$deadline"
    done
}

# apt_get ARGS...: apt-get ARGS, as root, once apt's locks are free.
apt_get() {
    local deadline errors status timeout runner
    deadline=$(($(date +%s) + ${TSR_APT_WAIT:-1800}))
    runner=$(apt_runner)
    errors=$(mktemp)
    while true; do
        if ! apt_wait_for_locks "$deadline"; then
            rm -f "$errors"
            return 100
        fi
        # apt-get waits for dpkg's locks itself, a minute at most, and never past the deadline.
        timeout=$((deadline - $(date +%s)))
        [ "$timeout" -lt 60 ] || timeout=60
        [ "$timeout" -gt 0 ] || timeout=0
        status=0
        $runner apt-get -o DPkg::Lock::Timeout=$timeout "$@" </dev/null 2>"$errors" || status=$?
        cat "$errors" >&2
        # Another apt can take a lock between the look and apt-get's own try. apt's other words
        # for a lock it did not get ("Unable to lock directory", "Unable to acquire the dpkg
        # frontend lock") follow a refusal too ("Could not open lock file ... Permission
        # denied", "are you root?"), which no wait mends. In another language the lock held
        # now tells.
        if [ "$status" -ne 0 ] && [ "$(date +%s)" -lt "$deadline" ] &&
            { grep -q -F -e 'Could not get lock' -e 'is another process using it?' "$errors" ||
                apt_lock_taken; }; then
            echo "apt-get $1 found a lock taken; waiting again."
            apt_pause "$deadline"
            continue
        fi
        rm -f "$errors"
        return "$status"
    done
}
