// The command texts of libHostOps and the rules that keep caller text in its place.
#include "commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace hostops;

namespace {

// Holds '#', '_' and '+', which stay plain text between double quotes. The sftp row expects it
// unchanged after sshpass -p, and a later test hands it straight to isSafeInDoubleQuotes.
const std::string password = "VQX#Panel_access+57";
// Fixed middle part of the expected sftp texts. The trailing blank belongs to it, because the user
// name is appended directly. BatchMode=no keeps the password prompt that sshpass answers.
const std::string sftpOptions = "sftp -o BatchMode=no -o ConnectTimeout=10 -o StrictHostKeyChecking=no ";

// One table row. The builder is stored and called later by the loop, so a failing comparison can
// be reported under the row's name.
struct CommandCase
{
    const char *what;
    // std::function lets plain lambdas share the array with those that capture longHost by
    // reference.
    std::function<Command()> build;
    // A string literal converts to a filled optional. An empty text would therefore be a different
    // expectation from std::nullopt.
    std::optional<std::string> expected; // nothing: refused
};

} // namespace

// Accepted rows compare the whole text, so a changed blank, quote or argument order fails. Each
// refused row spoils one argument and keeps the others valid, which ties the refusal to that
// argument. In the df row, grep '% /' drops the heading, tr squeezes runs of blanks so that cut
// can count fields, and field 4 is the available space.
TEST(HostOpsCommands, TextsAreExactAndUnsafeArgumentsAreRefused)
{
    // 255 characters is the longest host accepted; the "host too long" row adds one more and
    // expects a refusal at 256.
    const std::string longHost(255, 'h');
    // Two quoting styles appear in the setenv rows. In single quotes nothing can be escaped, so
    // it's becomes 'it'\''s': close the quote, add an escaped quote, open it again. In double
    // quotes the inner quotes and the dollar sign get a backslash, so a "b" $c becomes "a \"b\"
    // \$c". The C++ literals double those backslashes. The bootcmd row shows that ${bootFrom} must
    // survive single quoting for the boot loader to expand later.
    const CommandCase cases[] = {
        {"nandwrite", [] { return nandWriteCommand("/dev/mtd5", "uImage", false); }, "nandwrite /dev/mtd5 uImage"},
        {"nandwrite -p", [] { return nandWriteCommand("/dev/mtd5", "uImage", true); }, "nandwrite -p /dev/mtd5 uImage"},
        {"nanddump --bb",
         [] { return nandDumpCommand("/mnt/sdcard/.backup/kernel_dump.bin", "/dev/mtd2", "/mnt/sdrootfs/bin/busybox", true); },
         "/mnt/sdrootfs/bin/busybox nanddump --bb=padbad -f /mnt/sdcard/.backup/kernel_dump.bin /dev/mtd2"},
        {"nanddump", [] { return nandDumpCommand("out.bin", "/dev/mtd1", "/bin/busybox", false); },
         "/bin/busybox nanddump -f out.bin /dev/mtd1"},
        {"erase", [] { return eraseFlashCommand("/dev/mtd0"); }, "flash_eraseall /dev/mtd0"},
        {"ubiformat", [] { return ubiformatCommand("/dev/mtd3", "/mnt/sdcard/.update/update/firmware/rootfs.ubi"); },
         "ubiformat /dev/mtd3 -f /mnt/sdcard/.update/update/firmware/rootfs.ubi"},
        {"printenv", [] { return printEnvCommand("updateState"); }, "fw_printenv updateState"},
        {"reset", [] { return resetEnvCommand("updateResult"); }, "fw_setenv updateResult"},
        {"setenv", [] { return setEnvCommand("updateState", "active", false); }, "fw_setenv updateState 'active'"},
        {"setenv script", [] { return setEnvCommand("bootcmd", "run setup_env; run bootcmd_${bootFrom} bootm_cmd", false); },
         "fw_setenv bootcmd 'run setup_env; run bootcmd_${bootFrom} bootm_cmd'"},
        {"setenv quote", [] { return setEnvCommand("x", "it's", false); }, "fw_setenv x 'it'\\''s'"},
        {"setenv double", [] { return setEnvCommand("x", "a \"b\" $c", true); }, "fw_setenv x \"a \\\"b\\\" \\$c\""},
        {"mount", [] { return mountCommand("/dev/mmcblk0p3", "/mnt/sdupdate"); }, "mount /dev/mmcblk0p3 /mnt/sdupdate"},
        {"umount", [] { return unmountCommand("/mnt/sdlinux"); }, "umount /mnt/sdlinux"},
        {"md5sum", [] { return checkMD5SumCommand("/mnt/sdcard/.update/update", "md5ChkSum.txt"); },
         "cd /mnt/sdcard/.update/update && md5sum -c md5ChkSum.txt"},
        {"tar", [] { return extractCommand("/mnt/usb/vyxV_update.tbz2", "/mnt/sdcard/.update"); },
         "tar -xjf /mnt/usb/vyxV_update.tbz2 -C /mnt/sdcard/.update"},
        {"df", [] { return freeSizeCommand("/mnt/sdcard"); }, "df /mnt/sdcard | grep '% /' | tr -s ' ' | cut -d ' ' -f 4"},
        {"sftp", [] { return sftpCommand("update-1.vyx5.net", "/sftp/vyxV_version.txt", "/mnt/sdcard/.vyx5/vyxV_version.txt", "device", password); },
         "sshpass -p \"VQX#Panel_access+57\" " + sftpOptions
             + "device@\"update-1.vyx5.net\":/sftp/vyxV_version.txt /mnt/sdcard/.vyx5/vyxV_version.txt"},
        {"sftp without password", [] { return sftpCommand("10.0.0.7", "/sftp/p.tbz2", "/tmp/p.tbz2", "device", ""); },
         sftpOptions + "device@\"10.0.0.7\":/sftp/p.tbz2 /tmp/p.tbz2"},
        {"sftp longest host", [&] { return sftpCommand(longHost, "/a", "/b", "u", ""); },
         sftpOptions + "u@\"" + longHost + "\":/a /b"},
        // Refused: each could run a second command or change the command's words.
        {"host breaking out", [] { return sftpCommand("x\";reboot;\"", "/a", "/b", "u", "p"); }, std::nullopt},
        {"empty host", [] { return sftpCommand("", "/a", "/b", "u", "p"); }, std::nullopt},
        {"host too long", [&] { return sftpCommand(longHost + "h", "/a", "/b", "u", "p"); }, std::nullopt},
        {"host with underscore", [] { return sftpCommand("a_b", "/a", "/b", "u", "p"); }, std::nullopt},
        {"password with quote", [] { return sftpCommand("h", "/a", "/b", "u", "p\";reboot;\""); }, std::nullopt},
        {"password with $()", [] { return sftpCommand("h", "/a", "/b", "u", "$(reboot)"); }, std::nullopt},
        {"password with backquote", [] { return sftpCommand("h", "/a", "/b", "u", "`reboot`"); }, std::nullopt},
        {"password with backslash", [] { return sftpCommand("h", "/a", "/b", "u", "p\\"); }, std::nullopt},
        {"password with line end", [] { return sftpCommand("h", "/a", "/b", "u", "p\nreboot"); }, std::nullopt},
        {"user with blank", [] { return sftpCommand("h", "/a", "/b", "dev ice", "p"); }, std::nullopt},
        {"remote path with $()", [] { return sftpCommand("h", "/sftp/$(reboot)", "/b", "u", "p"); }, std::nullopt},
        {"local path with pipe", [] { return sftpCommand("h", "/a", "/b|reboot", "u", "p"); }, std::nullopt},
        {"empty local path", [] { return sftpCommand("h", "/a", "", "u", "p"); }, std::nullopt},
        {"device with ;", [] { return nandWriteCommand("/dev/mtd0;reboot", "uImage", false); }, std::nullopt},
        {"image with blank", [] { return nandWriteCommand("/dev/mtd0", "u Image", true); }, std::nullopt},
        {"tool path with &&", [] { return nandDumpCommand("o", "/dev/mtd1", "busybox&&reboot", true); }, std::nullopt},
        {"erase empty device", [] { return eraseFlashCommand(""); }, std::nullopt},
        {"ubi image with >", [] { return ubiformatCommand("/dev/mtd3", "a>b"); }, std::nullopt},
        {"variable with ;", [] { return printEnvCommand("a;reboot"); }, std::nullopt},
        {"empty variable", [] { return resetEnvCommand(""); }, std::nullopt},
        {"set variable with blank", [] { return setEnvCommand("a b", "v", false); }, std::nullopt},
        {"mount device with backquote", [] { return mountCommand("`reboot`", "/mnt/x"); }, std::nullopt},
        {"umount with glob", [] { return unmountCommand("/mnt/*"); }, std::nullopt},
        {"md5 list with glob", [] { return checkMD5SumCommand("/d", "*.txt"); }, std::nullopt},
        {"tar destination ~", [] { return extractCommand("a.tbz2", "~"); }, std::nullopt},
        {"df with ;", [] { return freeSizeCommand("/mnt/sdcard;reboot"); }, std::nullopt},
        // Refused: a tool would read each as an option (getopt also finds
        // options after operands), e.g. sftp's -oProxyCommand runs a command.
        {"nandwrite device as option", [] { return nandWriteCommand("-m", "uImage", true); }, std::nullopt},
        {"nandwrite image as option", [] { return nandWriteCommand("/dev/mtd5", "--input-skip=4", false); }, std::nullopt},
        {"nanddump output as option", [] { return nandDumpCommand("-n", "/dev/mtd1", "/bin/busybox", false); }, std::nullopt},
        {"nanddump device as option", [] { return nandDumpCommand("o", "--oob", "/bin/busybox", false); }, std::nullopt},
        {"erase device as option", [] { return eraseFlashCommand("-j"); }, std::nullopt},
        {"ubiformat device as option", [] { return ubiformatCommand("-y", "rootfs.ubi"); }, std::nullopt},
        {"printenv name as option", [] { return printEnvCommand("-c/tmp/evil.config"); }, std::nullopt},
        {"reset name as option", [] { return resetEnvCommand("-s"); }, std::nullopt},
        {"setenv name as option", [] { return setEnvCommand("-f", "v", false); }, std::nullopt},
        {"setenv value as option", [] { return setEnvCommand("x", "-s", false); }, std::nullopt},
        {"mount device as option", [] { return mountCommand("--bind", "/mnt/x"); }, std::nullopt},
        {"mount directory as option", [] { return mountCommand("/dev/sda1", "-oremount,rw"); }, std::nullopt},
        {"umount as option", [] { return unmountCommand("-a"); }, std::nullopt},
        {"cd to the previous directory", [] { return checkMD5SumCommand("-", "md5ChkSum.txt"); }, std::nullopt},
        {"md5 list as option", [] { return checkMD5SumCommand("/d", "--status"); }, std::nullopt},
        {"tar archive as option", [] { return extractCommand("--to-command=reboot", "/d"); }, std::nullopt},
        {"tar destination as option", [] { return extractCommand("a.tbz2", "-P"); }, std::nullopt},
        {"df as option", [] { return freeSizeCommand("--total"); }, std::nullopt},
        {"sftp user as option", [] { return sftpCommand("h", "/a", "/b", "-oProxyCommand=reboot", ""); }, std::nullopt},
        {"sftp local path as option", [] { return sftpCommand("h", "/a", "-r", "u", ""); }, std::nullopt},
        // A '-' inside a word, and in the quoted password or value, is text.
        {"dash inside words", [] { return mountCommand("/dev/mmc-blk0", "/mnt/sd-update"); }, "mount /dev/mmc-blk0 /mnt/sd-update"},
        {"setenv value with inner option", [] { return setEnvCommand("x", "a -s", false); }, "fw_setenv x 'a -s'"},
        {"password beginning with -", [] { return sftpCommand("h", "/a", "/b", "u", "-p"); },
         "sshpass -p \"-p\" " + sftpOptions + "u@\"h\":/a /b"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure. A refused command
    // equals an expected std::nullopt.
    for (const CommandCase &c : cases)
        EXPECT_EQ(c.build(), c.expected) << c.what;
    // The only input is a flag, so there is no caller text to refuse and two fixed texts cover
    // both cases.
    EXPECT_EQ(remountRootCommand(true), "mount -o remount,rw /");
    EXPECT_EQ(remountRootCommand(false), "mount -o remount,ro /");
}

// isSafeWord guards arguments that are placed in a command without quotes, so one special
// character anywhere must be enough to refuse the word.
TEST(HostOpsCommands, BareWordsRefuseEveryShellMetacharacter)
{
    // The std::string wrapper keeps the literal's closing NUL out of the loop. Add new characters
    // before the hex escapes: a hex digit directly after \x7f would be read as part of that
    // escape.
    for (char c : std::string(" \t\n\r;&|<>()$`\\\"'*?[]#~{}!\x01\x7f")) {
        // The character sits between two harmless letters, so a check of only the first or last
        // character would not pass. The message prints the code, since a blank (32) or \x7f (127)
        // would be unreadable.
        EXPECT_FALSE(isSafeWord(std::string("a") + c + "b")) << int(c);
        // The same character as the whole word, which matters for '~' and '#', special to the
        // shell at the start of a word.
        EXPECT_FALSE(isSafeWord(std::string(1, c))) << int(c);
    }
    // Between them these words use the punctuation that must stay allowed: / . - _ : @ + = , and
    // %. A '-' is fine here inside a word; the command table covers words that begin with one.
    for (const char *ok : {"/dev/mtd0", "/mnt/sdcard/.update", "a-b_c.d:e@f+g=h,i%j", "updateState"})
        EXPECT_TRUE(isSafeWord(ok)) << ok;
    // Double quotes permit more than a bare word: the '#' here and the blank, apostrophe and '!'
    // below are all refused by isSafeWord in the loop above.
    EXPECT_TRUE(isSafeInDoubleQuotes(password));
    EXPECT_TRUE(isSafeInDoubleQuotes("it's #1 !"));
}

// The shell must hand a quoted value on exactly as given, whatever it holds.
TEST(HostOpsCommands, QuotedValuesReachTheCommandUnchanged)
{
    // Besides plain text, the list has an empty value, lone and doubled apostrophes, expansions
    // the shell would perform, and command separators. The \\n is a backslash and an 'n', not a
    // line end, and the final backslash would swallow the closing double quote if it were not
    // escaped.
    const std::string values[] = {"active", "", "it's", "'", "a'b''c", "${bootargs} ip=off",
                                  "\"q\" $HOME `id` \\n \\", "run a; run b & c | d > e"};
    // Both styles must carry all eight values, which makes sixteen shell runs.
    for (bool doubleQuotes : {false, true}) {
        for (const std::string &value : values) {
            // popen runs the text through a real shell. With %s, printf prints its argument
            // without reading backslashes in it and adds no line end. If a value were split into
            // several words, printf would join them without the blanks and the comparison would
            // fail.
            FILE *pipe = popen(("printf %s " + quoted(value, doubleQuotes)).c_str(), "r");
            // Leaves the test here, because fread and pclose need a valid stream.
            ASSERT_NE(pipe, nullptr);
            std::string out;
            char buffer[256];
            size_t n;
            // A pipe may deliver its data in pieces, so reading goes on until fread returns 0. The
            // count is passed to append because the buffer has no terminating NUL.
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            // Waits for the shell and returns its status; closing before the end of the output
            // could break the writer's pipe.
            EXPECT_EQ(pclose(pipe), 0);
            EXPECT_EQ(out, value) << (doubleQuotes ? "double: " : "single: ") << value;
        }
    }
}

// Both parsers take the printed text and a name. envFirstWord stops at the first blank, while
// envWholeValue runs to the end of the line.
TEST(HostOpsCommands, EnvironmentOutputIsParsedLikeTheDeviceTool)
{
    // The value contains blanks and ends with a line end, so the two parsers give different
    // results, neither including the line end.
    const std::string ver = "ver=U-Boot 2015.10-rc2 (Nov 14 2017 - 14:48:35 +0100)\n";
    EXPECT_EQ(envFirstWord(ver, "ver"), "U-Boot");
    EXPECT_EQ(envWholeValue(ver, "ver"), "U-Boot 2015.10-rc2 (Nov 14 2017 - 14:48:35 +0100)");
    // The first word is cut at 255 characters: 300 go in, 255 come out. This input also lacks a
    // line end, which must not matter.
    EXPECT_EQ(envFirstWord("x=" + std::string(300, 'a'), "x"), std::string(255, 'a'));
    // For a variable set to nothing, envFirstWord reports no value but envWholeValue returns an
    // empty one. Only the latter can tell an empty variable from an absent one.
    EXPECT_EQ(envFirstWord("x=\n", "x"), std::nullopt);
    EXPECT_EQ(envWholeValue("x=\n", "x"), "");
    // The name must be followed directly by '=', so a longer name that merely starts with x does
    // not match.
    EXPECT_EQ(envFirstWord("xy=1\n", "x"), std::nullopt);
    // The tool's error line mentions x but holds no x= entry, so it must not be taken for a value.
    EXPECT_EQ(envWholeValue("## Error: \"x\" not defined\n", "x"), std::nullopt);
}
