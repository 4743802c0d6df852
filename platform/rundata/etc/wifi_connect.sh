#!/bin/bash
# Stand-in: associates "mlan0" with an access point: "mlan0 wpa|wep SSID
# PASSPHRASE". Exits 1 bad arguments, 2 empty passphrase, 3 a WPA passphrase
# outside 8 to 63 characters or a WEP key not 5/13 characters or 10/26 hex
# digits, 4 unknown SSID or wrong passphrase (wlansim/networks), 5 interface
# down.
. "$(dirname "$0")/wifi_sim.sh"
record wifi_connect.sh "$@"

[ "$#" = 4 ] && [ "$1" = mlan0 ] || exit 1
kind=$2
ssid=$3
passphrase=$4
case "$kind" in wpa | wep) ;; *) exit 1 ;; esac
step connect
[ -n "$passphrase" ] || exit 2
length=${#passphrase}
if [ "$kind" = wpa ]; then
    [ "$length" -ge 8 ] && [ "$length" -le 63 ] || exit 3
else
    case "$length" in
    5 | 13) ;;
    10 | 26) [[ "$passphrase" =~ ^[0-9A-Fa-f]+$ ]] || exit 3 ;;
    *) exit 3 ;;
    esac
fi
interfaceUp || exit 5
if [ -f "$sim/networks" ]; then
    while IFS=$'\t' read -r known knownPassphrase knownSsid; do
        if [ "$known" = "$kind" ] && [ "$knownPassphrase" = "$passphrase" ] && [ "$knownSsid" = "$ssid" ]; then
            setState ssid "$ssid"
            exit 0
        fi
    done <"$sim/networks"
fi
exit 4
