# Shared part of the stand-in tools (sourced, not run). See README.
#
# standin_begin "$@"  records the call in $VYX_TOOL_LOG as "<seq> <tool> <args>",
#                     counts it as a cut point of the board's power-cut model
#                     (see standin_cutpoint) and exits with the status that
#                     $VYX_TOOL_FAULTS gives this call, if any.
# standin_real NAME   prints the next NAME on PATH that is not a stand-in.
# standin_fail MSG    prints "<tool>: MSG" on standard error and exits with 1.
# standin_erased N    writes N bytes of 0xff (erased flash) to standard output.
# standin_erase DEV   erases the plain file DEV standing for a partition (all 0xff).
# standin_program DEV writes standard input over the start of DEV as flash
#                     takes it: programming only clears bits, so each byte
#                     becomes the AND of the old and the new one.

standin_tool=${0##*/}

standin_begin() {
    standin_nth=0
    if [ -n "${VYX_TOOL_LOG:-}" ]; then
        # Concurrent calls must not share a sequence number. One awk gives
        # this call's sequence number and how many calls of the tool came before.
        exec 9>>"$VYX_TOOL_LOG"
        flock 9
        standin_counts=$(awk -v t="$standin_tool" '$2 == t { n++ } END { print NR + 1, n + 1 }' "$VYX_TOOL_LOG")
        standin_seq=${standin_counts% *}
        standin_nth=${standin_counts#* }
        if [ $# -eq 0 ]; then
            printf '%s %s\n' "$standin_seq" "$standin_tool" >&9
        else
            printf '%s %s %s\n' "$standin_seq" "$standin_tool" "$*" >&9
        fi
        exec 9>&-
    fi
    standin_cutpoint "$@"
    if [ -n "${VYX_TOOL_FAULTS:-}" ] && [ -s "$VYX_TOOL_FAULTS" ]; then
        # A text after the status must occur in the call's arguments.
        standin_status=$(awk -v t="$standin_tool" -v n="$standin_nth" -v a="$*" \
            '$1 == t && ($2 == n || $2 == "*") {
                 text = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ */, "", text)
                 if (text == "" || index(a, text)) { print $3; exit }
             }' "$VYX_TOOL_FAULTS")
        if [ -n "$standin_status" ]; then
            echo "$standin_tool: call $standin_nth fails as the fault table says" >&2
            exit "$standin_status"
        fi
    fi
}

# Calls that change the board are its cut points: once $VYX_CUT_POINTS exists
# (armed), each is appended to it, and the one whose number is
# $VYX_POWERCUT_AT does not act: it notes the cut in $VYX_BOARD_EVENTS and
# ends the boot's process group at once, as a power cut ends everything.
standin_cutpoint() {
    [ -n "${VYX_CUT_POINTS:-}" ] && [ -f "$VYX_CUT_POINTS" ] || return 0
    case "$standin_tool" in
    fw_setenv | flash_eraseall | nandwrite | ubiformat | busybox | tar | md5sum | sync | reboot | umount) ;;
    mount) [ $# -eq 2 ] && [ "${1#-}" = "$1" ] || return 0 ;;
    *) return 0 ;;
    esac
    exec 8>>"$VYX_CUT_POINTS"
    flock 8
    printf '%s %s\n' "$standin_tool" "$*" >&8
    standin_cut=$(wc -l <"$VYX_CUT_POINTS")
    exec 8>&-
    if [ "$standin_cut" = "${VYX_POWERCUT_AT:-}" ]; then
        echo "powercut $standin_cut" >>"${VYX_BOARD_EVENTS:?}"
        kill -KILL 0
    fi
}

standin_real() {
    standin_old_ifs=$IFS
    IFS=:
    for standin_d in $PATH; do
        if [ -x "$standin_d/$1" ] && ! [ "$standin_d/$1" -ef "$0" ]; then
            IFS=$standin_old_ifs
            echo "$standin_d/$1"
            return 0
        fi
    done
    IFS=$standin_old_ifs
    return 1
}

standin_fail() {
    echo "$standin_tool: $*" >&2
    exit 1
}

standin_erased() {
    head -c "$1" /dev/zero | tr '\0' '\377'
}

standin_erase() {
    standin_erased "$(wc -c <"$1")" | dd of="$1" conv=notrunc status=none
}

# perl reads all of the new data and the old bytes under it before dd writes.
standin_program() {
    perl -e 'binmode STDIN; binmode STDOUT; local $/; my $new = <STDIN>; $new = "" unless defined $new;
             open(my $dev, "<:raw", $ARGV[0]) or die "$ARGV[0]: $!\n";
             read($dev, my $old, length $new); print $old & $new;' "$1" |
        dd of="$1" conv=notrunc status=none
}

# The mount table that libHostOps reads in a test root (see README).
standin_mounttable() {
    [ -n "${VYX_ROOT:-}" ] && echo "$VYX_ROOT/proc/self/mountinfo"
}

# standin_mountdir DIR      prints DIR as the mount table writes it: absolute,
#                           blanks as \040.
# standin_listed TABLE DIR  succeeds when the table lists DIR (in that form).
standin_mountdir() {
    realpath -m "$1" | sed 's/ /\\040/g'
}

standin_listed() {
    [ -f "$1" ] && awk -v d="$2" '$5 == d { found = 1 } END { exit !found }' "$1"
}

# Runs Debian's tool of this script's name on the file-backed environment
# $VYX_UBOOT_ENV (16 KiB) with the arguments given; returns its status. With
# $VYX_UBOOT_DEFAULT_ENV (name=value lines) an unreadable environment reads
# as that default one, as the device's tools do with an erased partition.
standin_ubootenv() {
    [ -n "${VYX_UBOOT_ENV:-}" ] || standin_fail "VYX_UBOOT_ENV is not set"
    standin_env_tool=$(standin_real "$standin_tool") || standin_fail "libubootenv-tool is not installed"
    # Made once and put in place whole: a concurrent call (the daemon and the
    # installer both read the environment) must never see it half written.
    standin_env_config="$VYX_UBOOT_ENV.config"
    if ! [ -s "$standin_env_config" ]; then
        echo "$VYX_UBOOT_ENV 0x0 0x4000" >"$standin_env_config.$$"
        mv -f "$standin_env_config.$$" "$standin_env_config"
    fi
    if [ -n "${VYX_UBOOT_DEFAULT_ENV:-}" ]; then
        "$standin_env_tool" -c "$standin_env_config" -f "$VYX_UBOOT_DEFAULT_ENV" "$@"
    else
        "$standin_env_tool" -c "$standin_env_config" "$@"
    fi
}
