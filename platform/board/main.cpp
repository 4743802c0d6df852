// vyx-board: the simulated board below a VYX_ROOT.
//   vyx-board init ROOT [--version V] [--uboot TEXT]
//   vyx-board boot ROOT
//   vyx-board run ROOT [--boots N] -- COMMAND...   (VYX_POWERCUT_AT=k: cut the power at cut point k)
//   vyx-board package OUT --version V [--installer FILE | --no-installer] [--script FILE]
//                     [--uboot TEXT] [--corrupt PATH] [--no-list | --empty-list]
#include "board.h"
#include "package.h"
#include "supervisor.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

namespace {

// Returns 2 so that callers can pass it straight on as the exit status, which keeps a wrong
// command line apart from a failed command (1).
int usage()
{
    std::cerr << "usage: vyx-board init ROOT [--version V] [--uboot TEXT]\n"
                 "       vyx-board boot ROOT\n"
                 "       vyx-board run ROOT [--boots N] -- COMMAND...\n"
                 "       vyx-board package OUT --version V [--installer FILE | --no-installer] [--script FILE]\n"
                 "                 [--uboot TEXT] [--corrupt PATH] [--no-list | --empty-list]\n";
    return 2;
}

// Options after the command's operand: "--name value", or a flag alone.
bool parseOptions(int argc, char **argv, int from, std::map<std::string, std::string> &options)
{
    // These names take no value. Without the list, "--no-list --version 2.0" would store
    // "--version" as the value of "--no-list" and then stop at "2.0".
    static const char *const flags[] = {"--no-installer", "--no-list", "--empty-list"};
    for (int i = from; i < argc; ++i) {
        const std::string name = argv[i];
        bool flag = false;
        for (const char *f : flags)
            flag = flag || name == f;
        if (flag) {
            options[name] = "";
        } else if (name.rfind("--", 0) == 0 && i + 1 < argc) {
            // The next word is taken as the value whatever it looks like, and a repeated option
            // keeps its last value.
            options[name] = argv[++i];
        } else {
            // Reached by a word without leading dashes, or by a value option that is the last
            // word.
            return false;
        }
    }
    return true;
}

std::string readFile(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    // The exception reaches the handler in main, which prints it and exits with 1.
    if (!in)
        throw std::runtime_error("cannot read " + file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string option(const std::map<std::string, std::string> &options, const std::string &name,
                   const std::string &otherwise)
{
    const auto it = options.find(name);
    // An option given with an empty value returns that empty value; the fallback applies only when
    // the name is absent.
    return it == options.end() ? otherwise : it->second;
}

int package(const std::string &out, const std::map<std::string, std::string> &options)
{
    // Checked before any file is read: the version has no fallback here, and naming an installer
    // contradicts asking for none.
    if (!options.count("--version") || (options.count("--installer") && options.count("--no-installer")))
        return usage();
    board::PackageRecipe recipe;
    recipe.version = options.at("--version");
    // With neither installer option the built-in deployer path is read. With "--no-installer" the
    // content stays empty, which buildPackage takes as leaving the file out.
    if (!options.count("--no-installer"))
        recipe.installer = readFile(option(options, "--installer", VYX_DEPLOYER));
    if (options.count("--script"))
        recipe.script = readFile(options.at("--script"));
    // The recipe's own default is passed as the fallback, so it survives when the option is
    // absent.
    recipe.ubootText = option(options, "--uboot", recipe.ubootText);
    recipe.corrupt = option(options, "--corrupt", "");
    // "--no-list" wins when both list flags are given.
    if (options.count("--no-list"))
        recipe.list = board::PackageRecipe::List::Missing;
    else if (options.count("--empty-list"))
        recipe.list = board::PackageRecipe::List::Empty;
    board::buildPackage(out, recipe);
    return 0;
}

// The signal handler does nothing but set this flag; the supervisor's loop polls it through
// options.stop and does the killing itself, outside the handler.
std::atomic<bool> s_stop{false};

void onStopSignal(int)
{
    s_stop = true;
}

} // namespace

// "run ROOT [--boots N] -- COMMAND...". SIGTERM, SIGINT and SIGHUP end the
// boot's programs (their process group) before the supervisor ends.
int runCommand(int argc, char **argv)
{
    board::RunOptions options;
    options.root = argv[2];
    options.tools = VYX_TOOLS_DIR;
    // main has checked that argv[2] exists, so optional words start at 3.
    int at = 3;
    if (at + 1 < argc && std::strcmp(argv[at], "--boots") == 0) {
        options.maxBoots = std::atoi(argv[at + 1]);
        at += 2;
    }
    // The separator is required, with at least one command word after it.
    if (at >= argc || std::strcmp(argv[at], "--") != 0 || at + 1 >= argc)
        return usage();
    // Words after "--" are passed on untouched, so the command can have options of its own. In
    // "run R --boots 3 -- sh -c x", `at` is 5 and the command starts at argv[6].
    options.command.assign(argv + at + 1, argv + argc);
    if (const char *cut = getenv("VYX_POWERCUT_AT"))
        options.powerCutAt = std::atoi(cut);
    options.stop = &s_stop;
    // Zeroed flags leave out SA_RESTART, so a signal also cuts short a poll that is waiting. The
    // exec in the forked child puts these signals back to their default action.
    struct sigaction action{};
    action.sa_handler = onStopSignal;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    if (!board::safeRoot(options.root)) {
        std::cerr << "vyx-board: root \"" << options.root << "\" is not a safe shell word\n";
        return 1;
    }
    return board::run(options, std::cout);
}

int main(int argc, char **argv)
{
    // Handled before the options are parsed, because parseOptions would take "--" for an option
    // name and swallow the command's first word.
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0)
        return runCommand(argc, argv);
    std::map<std::string, std::string> options;
    if (argc < 3 || !parseOptions(argc, argv, 3, options))
        return usage();
    const std::string command = argv[1];
    const std::string operand = argv[2];
    try {
        if (command == "init") {
            std::string error;
            if (!board::init(operand, option(options, "--version", "1.0.0.0"),
                             option(options, "--uboot", UpdateConstants::UBOOT_VERSION_TEXT), VYX_TOOLS_DIR, error)) {
                std::cerr << "vyx-board: " << error << "\n";
                return 1;
            }
            return 0;
        }
        // Boot takes no options; if some are given, control falls through to the usage text at the
        // end.
        if (command == "boot" && options.empty()) {
            if (!board::safeRoot(operand)) {
                std::cerr << "vyx-board: root \"" << operand << "\" is not a safe shell word\n";
                return 1;
            }
            const board::Verdict verdict = board::boot(operand);
            // The verdict goes to standard output either way, and the exit status tells a booted
            // board (0) from a bricked one (1).
            if (verdict.booted) {
                std::cout << "booted " << verdict.device << " " << verdict.version << "\n";
                return 0;
            }
            std::cout << "bricked: " << verdict.reason << "\n";
            return 1;
        }
        if (command == "package")
            return package(operand, options);
    } catch (const std::exception &e) {
        std::cerr << "vyx-board: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
