#!/bin/sh
# Stand-in: packs the data directory "$1" into "$1/$2.tar.gz".
# Exit 0 done, 1 wrong arguments, 2 no data directory, 3 no archive made.
[ "$#" -eq 2 ] || exit 1
dir=$1
name=$2
case "$name" in
    "" | */*) exit 1 ;;
esac
[ -d "$dir" ] || exit 2
part="$dir/$name.tar.gz.part"
# Without the pictures of the history database (a mail would be huge) and
# without earlier archives, which mail runs leave in the folder, nor this one.
tar -czf "$part" -C "$dir" --exclude=./database --exclude='./Diagnostics_*.tar.gz' \
    --exclude='./Diagnostics_*.tar.gz.part' --exclude="./$name.tar.gz.part" .
status=$?
# 1: a file changed while it was read, as logs do while the program runs.
if [ "$status" -gt 1 ] || ! mv -f "$part" "$dir/$name.tar.gz"; then
    rm -f "$part"
    exit 3
fi
exit 0
