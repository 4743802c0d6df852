/*
 * Hands the command line to the update daemon and returns its result as the exit code.
 */
#include "daemon.h"

int main(int argc, char **argv)
{
    return runUpdateDaemon(argc, argv);
}
