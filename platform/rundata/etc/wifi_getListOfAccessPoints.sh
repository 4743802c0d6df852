#!/bin/bash
# Stand-in: prints the access points of wlansim/access_points.xml; exits 1 for
# bad arguments, 2 while the interface is down.
. "$(dirname "$0")/wifi_sim.sh"
record wifi_getListOfAccessPoints.sh "$@"

[ "$#" = 1 ] && [ "$1" = mlan0 ] || exit 1
step scan
interfaceUp || exit 2
if [ -f "$sim/access_points.xml" ]; then
    cat "$sim/access_points.xml"
else
    echo "<access_points/>"
fi
exit 0
