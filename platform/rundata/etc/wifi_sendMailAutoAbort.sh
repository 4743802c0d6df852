#!/bin/sh
# Stand-in: ends the running wifi_sendMailAuto.sh (its arguments name the transfer).
pid_file="$(dirname "$0")/wifi_sendMailAuto.pid"
[ -f "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null
exit 0
