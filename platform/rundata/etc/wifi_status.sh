#!/bin/bash
# Stand-in: prints the address ("ip"), the MAC address ("mac") or the state
# ("state": up or down) of "mlan0".
. "$(dirname "$0")/wifi_sim.sh"
record wifi_status.sh "$@"

[ "$#" = 2 ] && [ "$1" = mlan0 ] || exit 1
case "$2" in
ip) interfaceUp && state address ;;
mac) [ -f "$sim/mac" ] && cat "$sim/mac" ;;
state) if interfaceUp; then echo up; else echo down; fi ;;
*) exit 1 ;;
esac
exit 0
