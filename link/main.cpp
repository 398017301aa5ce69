// Until the Windows process entry is in place: the argument words open the link.
#include "run_link.h"

int main(int argc, char** argv)
{
    return RunLink(argv + 1, argv + argc);
}
