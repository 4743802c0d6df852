# Sourced by the scripts that run programs on an X server of their own
# (scripts/run, tests/support/with-display), in a mount namespace of theirs.
#
#   private_xvfb FOLDER SCREEN NUMBERFILE
#
# Starts Xvfb with one screen of SCREEN (WxHxD). Its socket goes into
# FOLDER/X11-unix, bound over /tmp/.X11-unix in this mount namespace: in the
# machine's shared folder it would replace the socket of another X server
# of the same number. The server picks a free display number itself, so
# servers may start side by side; it writes the number into NUMBERFILE once
# it accepts connections. Sets `xvfb` (its process) and exports DISPLAY;
# returns 1, with the server's own words, when it does not start in 30 s.
private_xvfb() {
    # Each step checked here: a caller's `||` turns `set -e` off in here,
    # and a server started without the bind would use the machine's folder.
    mkdir -m 1777 "$1/X11-unix" || return 1
    # Made as an X server makes it where the machine has none.
    [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix || return 1
    mount --bind "$1/X11-unix" /tmp/.X11-unix || return 1
    rm -f "$3"
    Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp 3>"$3" >"$1/xvfb.log" 2>&1 &
    xvfb=$!
    _tries=0
    until [ -s "$3" ]; do
        if ! kill -0 "$xvfb" 2>/dev/null || [ $_tries -ge 300 ]; then
            echo "Xvfb did not start:" >&2
            cat "$1/xvfb.log" >&2
            return 1
        fi
        _tries=$((_tries + 1))
        sleep 0.1
    done
    DISPLAY=":$(cat "$3")"
    export DISPLAY
}
