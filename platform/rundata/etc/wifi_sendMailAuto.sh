#!/bin/sh
# Stand-in: sends one mail through the maker's mail service (vyx_mailsend.py).
here=$(dirname "$0")
echo $$ > "$here/wifi_sendMailAuto.pid"
exec /usr/bin/python3 "$here/vyx_mailsend.py" default "$here/wifi_sendMailAuto.pid" "$@"
