// deployer: the installer that every update package carries.
#include "install.h"

int main(int argc, char **argv)
{
    return SU_Install::run(argc, const_cast<const char **>(argv));
}
