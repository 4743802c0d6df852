// Vyx5Gui: the touch GUI program of the headlamp aiming and test device.
// It takes no command-line options of its own.

#include "vyx5main.h"

int main(int argc, char **argv)
{
    return runVyx5Gui(argc, argv);
}
