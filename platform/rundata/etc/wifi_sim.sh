# Stand-in: what the WLAN script stand-ins share (sourced, not run). They play
# the device's WLAN on the files below "$VYX_ROOT/wlansim/":
#   access_points.xml  the scan output, verbatim
#   networks           lines "kind<TAB>passphrase<TAB>SSID" (kind wpa or wep)
#                      of the access points that accept a connection
#   dhcp               "ok ADDRESS", "fail" or "hang" (no answer)
#   reachable          the hosts that answer ping, one a line
#   mac                the interface's MAC address
#   <step>.exit        forces the exit code of a step (up, down, disconnect,
#   <step>.delay       scan, connect, configure, ping) after a delay of so
#                      many seconds
#   state/             kept here: interface (up or down), ssid, address
#   calls/             one numbered file per call: the script's name and its
#                      arguments, each ended by a NUL byte
# Arguments are only ever used quoted: SSIDs and passphrases may hold any
# byte but NUL.

sim="${VYX_ROOT:-}/wlansim"
mkdir -p "$sim/state" "$sim/calls"

# Notes this call: its name, then its arguments. The numbered file appears
# whole (written under a hidden name, then renamed): a reader never sees a
# call half written.
record() {
    local count part
    count=$(find "$sim/calls" -maxdepth 1 -type f -name '[0-9]*' | wc -l)
    part="$sim/calls/.part.$$"
    printf '%s\0' "$@" >"$part"
    mv "$part" "$sim/calls/$(printf '%04d' $((count + 1)))"
}

# Waits `seconds` (decimals allowed) in bash itself, on a pipe that never
# delivers: a killed script leaves no sleeping child behind.
pause() {
    [ -p "$sim/.pause" ] || mkfifo "$sim/.pause" 2>/dev/null
    read -r -t "$1" _ <>"$sim/.pause"
    return 0
}

# The delay and forced exit code of a step, when set.
step() {
    [ -f "$sim/$1.delay" ] && pause "$(cat "$sim/$1.delay")"
    [ -f "$sim/$1.exit" ] && exit "$(cat "$sim/$1.exit")"
    return 0
}

# A state value, "" when unset.
state() {
    [ -f "$sim/state/$1" ] && cat "$sim/state/$1"
    return 0
}

setState() {
    printf '%s' "$2" >"$sim/state/$1"
}

interfaceUp() {
    [ "$(state interface)" = up ]
}
