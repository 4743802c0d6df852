# Shared part of the stand-in tools (sourced, not run). See README.
#
# A stand-in call costs mostly its process starts (a power-cut sweep makes
# thousands of calls), so these helpers use the shell's built-ins wherever a
# subprocess is not needed.
#
# standin_begin "$@"  records the call in $VYX_TOOL_LOG as "<seq> <tool> <args>",
#                     counts it as a cut point of the board's power-cut model
#                     and exits with the status that $VYX_TOOL_FAULTS gives
#                     this call, if any.
# standin_real NAME   sets standin_found to the next NAME on PATH that is not
#                     a stand-in; fails when there is none.
# standin_fail MSG    prints "<tool>: MSG" on standard error and exits with 1.
# standin_erase DEV   erases the plain file DEV standing for a partition (all 0xff).
# standin_program DEV IMAGE [PAD]
#                     writes IMAGE, then PAD bytes of 0xff, over the start of
#                     DEV as flash takes it: programming only clears bits, so
#                     each byte becomes the AND of the old and the new one.

standin_tool=${0##*/}

# The bookkeeping of standin_begin in one process. Arguments: the tool, the
# cut point file when the call is a cut point (else ""), the call's arguments.
# Concurrent calls must not share a sequence number or a cut point number, so
# each file is counted and appended to under its lock (flock 2 is LOCK_EX:
# loading Fcntl for the name would double perl's start). Prints "cut <n>"
# when this call is the power cut, the status of a fault, or nothing.
standin_bookkeeping='
my ($tool, $cuts, @args) = @ARGV;
my $args = join(" ", @args);
my $nth = 0;
my @earlier;    # the arguments of the earlier calls of the tool
if (my $log = $ENV{VYX_TOOL_LOG}) {
    open(my $out, ">>", $log) or die "$tool: $log: $!\n";
    flock($out, 2) or die "$tool: $log: $!\n";
    open(my $in, "<", $log) or die "$tool: $log: $!\n";
    my $seq = 1;
    while (<$in>) {
        chomp;
        ++$seq;
        push @earlier, $1 // "" if /^\S+\s+\Q$tool\E(?:\s+(.*))?$/;
    }
    $nth = 1 + @earlier;
    syswrite($out, @args ? "$seq $tool $args\n" : "$seq $tool\n");
    close $out;
}
if ($cuts ne "") {
    open(my $out, ">>", $cuts) or die "$tool: $cuts: $!\n";
    flock($out, 2) or die "$tool: $cuts: $!\n";
    syswrite($out, "$tool $args\n");
    open(my $in, "<", $cuts) or die "$tool: $cuts: $!\n";
    my $n = 0;
    ++$n while <$in>;
    close $out;
    if ($n eq ($ENV{VYX_POWERCUT_AT} // "")) {
        print "cut $n\n";
        exit 0;
    }
}
my $faults = $ENV{VYX_TOOL_FAULTS} // "";
if (-s $faults && open(my $in, "<", $faults)) {
    while (<$in>) {
        chomp;
        my ($t, $n, $status) = split " ";
        next unless defined $status && $t eq $tool;
        # A text after the status must occur in the call arguments; the
        # calls are then counted among those whose arguments hold it.
        (my $text = $_) =~ s/^\S+ +\S+ +\S+ *//;
        next unless $text eq "" || index($args, $text) >= 0;
        my $count = $text eq "" ? $nth : 1 + grep { index($_, $text) >= 0 } @earlier;
        next unless $n eq "*" || $n eq $count;
        print STDERR "$tool: call $nth fails as the fault table says\n";
        print "$status\n";
        exit 0;
    }
}
'

# Calls that change the board are its cut points: once $VYX_CUT_POINTS exists
# (armed), each is appended to it, and the one whose number is
# $VYX_POWERCUT_AT does not act: it notes the cut in $VYX_BOARD_EVENTS and
# ends the boot's process group at once, as a power cut ends everything.
standin_begin() {
    standin_cuts=""
    if [ -n "${VYX_CUT_POINTS:-}" ] && [ -f "$VYX_CUT_POINTS" ]; then
        case $standin_tool in
        fw_setenv | flash_eraseall | nandwrite | ubiformat | busybox | tar | md5sum | sync | reboot | umount)
            standin_cuts=$VYX_CUT_POINTS ;;
        mount)
            if [ $# -eq 2 ] && [ "${1#-}" = "$1" ]; then standin_cuts=$VYX_CUT_POINTS; fi ;;
        esac
    fi
    if [ -z "${VYX_TOOL_LOG:-}" ] && [ -z "$standin_cuts" ] && ! [ -s "${VYX_TOOL_FAULTS:-}" ]; then
        return 0
    fi
    standin_verdict=$(perl -e "$standin_bookkeeping" "$standin_tool" "$standin_cuts" "$@") || exit 1
    case $standin_verdict in
    "") ;;
    cut\ *)
        echo "power$standin_verdict" >>"${VYX_BOARD_EVENTS:?}"
        kill -KILL 0
        ;;
    *) exit "$standin_verdict" ;;
    esac
}

standin_real() {
    standin_old_ifs=$IFS
    IFS=:
    for standin_d in $PATH; do
        if [ -x "$standin_d/$1" ] && ! [ "$standin_d/$1" -ef "$0" ]; then
            IFS=$standin_old_ifs
            standin_found=$standin_d/$1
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

standin_erase() {
    perl -e 'open(my $dev, "+<:raw", $ARGV[0]) or die "$ARGV[0]: $!\n"; print $dev "\xff" x -s $dev;' "$1"
}

# All of the new data and the old bytes under it are read before the write.
standin_program() {
    perl -e 'my ($dev, $image, $pad) = @ARGV;
             open(my $in, "<:raw", $image) or die "$image: $!\n";
             local $/; my $new = <$in>; $new = "" unless defined $new;
             $new .= "\xff" x ($pad || 0);
             open(my $out, "+<:raw", $dev) or die "$dev: $!\n";
             read($out, my $old, length $new); seek($out, 0, 0); print $out $old & $new;' "$@"
}

# standin_mounttable  sets standin_table to the mount table that libHostOps
#                     reads in a test root (see README); fails without one.
standin_mounttable() {
    [ -n "${VYX_ROOT:-}" ] && standin_table=$VYX_ROOT/proc/self/mountinfo
}

# standin_mountdir DIR  sets standin_path to DIR made absolute and
#                       standin_dir to it as the mount table writes it
#                       (blanks as \040).
standin_mountdir() {
    standin_path=$(realpath -m "$1")
    standin_rest=$standin_path
    standin_dir=""
    while :; do
        case $standin_rest in
        *" "*)
            standin_dir="$standin_dir${standin_rest%%" "*}\\040"
            standin_rest=${standin_rest#*" "}
            ;;
        *) break ;;
        esac
    done
    standin_dir=$standin_dir$standin_rest
}

# standin_mounts TABLE DIR  reads the mount table: standin_listed is "yes"
#                           when it lists DIR (in that form), standin_lines
#                           counts its lines, standin_others holds the lines
#                           of the other mount points.
standin_mounts() {
    standin_listed=""
    standin_lines=0
    standin_others=""
    [ -f "$1" ] || return 0
    while IFS= read -r standin_line; do
        standin_lines=$((standin_lines + 1))
        # The mount point is the fifth field.
        standin_point=${standin_line#* * * * }
        if [ "${standin_point%% *}" = "$2" ]; then
            standin_listed=yes
        else
            standin_others="$standin_others$standin_line
"
        fi
    done <"$1"
}

# Runs Debian's tool of this script's name on the file-backed environment
# $VYX_UBOOT_ENV (16 KiB) with the arguments given; returns its status. With
# $VYX_UBOOT_DEFAULT_ENV (name=value lines) an unreadable environment reads
# as that default one, as the device's tools do with an erased partition.
standin_ubootenv() {
    [ -n "${VYX_UBOOT_ENV:-}" ] || standin_fail "VYX_UBOOT_ENV is not set"
    standin_real "$standin_tool" || standin_fail "libubootenv-tool is not installed"
    # Made once and put in place whole: a concurrent call (the daemon and the
    # installer both read the environment) must never see it half written.
    standin_env_config="$VYX_UBOOT_ENV.config"
    if ! [ -s "$standin_env_config" ]; then
        echo "$VYX_UBOOT_ENV 0x0 0x4000" >"$standin_env_config.$$"
        mv -f "$standin_env_config.$$" "$standin_env_config"
    fi
    if [ -n "${VYX_UBOOT_DEFAULT_ENV:-}" ]; then
        "$standin_found" -c "$standin_env_config" -f "$VYX_UBOOT_DEFAULT_ENV" "$@"
    else
        "$standin_found" -c "$standin_env_config" "$@"
    fi
}
