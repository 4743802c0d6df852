#!/bin/sh
# Stand-in: sends one mail through the user's SMTP server (vyx_mailsend.py).
here=$(dirname "$0")
echo $$ > "$here/wifi_sendMail.pid"
exec /usr/bin/python3 "$here/vyx_mailsend.py" custom "$here/wifi_sendMail.pid" "$@"
