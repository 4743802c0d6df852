#!/bin/bash
# Stand-in: the WLAN interface "mlan0": "up", "down", "disconnect", "dhcp" or
# the static addresses "IP NETMASK GATEWAY DNS [DNS2]". Configuring exits 1
# for bad arguments, 2 when not associated or DHCP fails.
. "$(dirname "$0")/wifi_sim.sh"
record wifi_control.sh "$@"

[ "$1" = mlan0 ] || exit 1
case "$#:$2" in
2:up)
    step up
    setState interface up
    exit 0 ;;
2:down)
    step down
    setState interface down
    setState ssid ""
    setState address ""
    exit 0 ;;
2:disconnect)
    step disconnect
    setState ssid ""
    setState address ""
    exit 0 ;;
2:dhcp)
    step configure
    interfaceUp && [ -n "$(state ssid)" ] || exit 2
    answer=$(cat "$sim/dhcp" 2>/dev/null)
    case "$answer" in
    "ok "*)
        setState address "${answer#ok }"
        exit 0 ;;
    hang)
        pause 60
        exit 2 ;;
    *) exit 2 ;;
    esac ;;
5:* | 6:*)
    step configure
    interfaceUp && [ -n "$(state ssid)" ] || exit 2
    setState address "$2"
    exit 0 ;;
*) exit 1 ;;
esac
