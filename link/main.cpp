// Until the Windows process entry is in place: the argument words open the link.
#include "link_state.h"
#include "run_link.h"

namespace {

// WinMain is handed the module's instance handle; this entry records a handle
// of its own, so that RunLink installs the callbacks as it does under WinMain.
char moduleInstance;

}  // namespace

int main(int argc, char** argv)
{
    programInstance = reinterpret_cast<HINSTANCE>(&moduleInstance);
    return RunLink(argv + 1, argv + argc);
}
