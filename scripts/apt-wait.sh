# Sourced by the scripts that call apt. A freshly started Debian machine runs its daily apt jobs
# (`apt-get update`, then downloads) right when a build starts; apt-get fails at once, exit 100,
# when one of them holds the lists lock, and DPkg::Lock::Timeout covers only dpkg's own locks.
# apt_get waits for every lock apt takes, saying which and who holds it, for at most
# TSR_APT_WAIT seconds (default half an hour), then runs apt-get, and runs it again when it
# still lost the race for a lock.

apt_locks=(/var/lib/apt/lists/lock /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/cache/apt/archives/lock)
apt_sudo=""
[ "$(id -u)" -eq 0 ] || apt_sudo="sudo"

# apt_lock_holder FILE: the process that holds apt's lock on FILE, from the kernel's list of
# locks (apt locks with fcntl, which flock(1) cannot test); nothing when it is free.
apt_lock_holder() {
    local file=$1 device inode major minor
    [ -e "$file" ] || return 0
    read -r device inode < <(stat -L -c '%d %i' "$file") || return 0
    major=$(printf '%02x' $(((device >> 8) & 0xfff)))
    minor=$(printf '%02x' $(((device & 0xff) | ((device >> 12) & 0xfff00))))
    # Lines of waiters ("->") name no holder.
    awk -v id="$major:$minor:$inode" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks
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
            echo "Gave up waiting for apt's lock $lock, still held by process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo gone))." >&2
            return 1
        fi
        # Said once per lock and holder, then once a minute.
        if [ "$said" != "$lock $pid" ] || [ $(((deadline - now) % 60)) -lt 2 ]; then
            echo "Waiting for apt's lock $lock, held by process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo gone)); at most $((deadline - now)) s more."
            said="$lock $pid"
        fi
        sleep 2
    done
}

# apt_get ARGS...: apt-get ARGS, as root, once apt's locks are free.
apt_get() {
    local deadline errors status
    deadline=$(($(date +%s) + ${TSR_APT_WAIT:-1800}))
    errors=$(mktemp)
    while true; do
        if ! apt_wait_for_locks "$deadline"; then
            rm -f "$errors"
            return 100
        fi
        status=0
        DEBIAN_FRONTEND=noninteractive $apt_sudo apt-get -o DPkg::Lock::Timeout=60 "$@" 2>"$errors" || status=$?
        cat "$errors" >&2
        # Another apt can take a lock between the look and apt-get's own try.
        if [ "$status" -ne 0 ] && [ "$(date +%s)" -lt "$deadline" ] &&
            grep -q -e 'Could not get lock' -e 'Unable to acquire the dpkg frontend lock' -e 'Unable to lock' "$errors"; then
            echo "apt-get $1 found a lock taken; waiting again."
            sleep 2
            continue
        fi
        rm -f "$errors"
        return "$status"
    done
}
