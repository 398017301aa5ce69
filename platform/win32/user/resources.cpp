// Icons, cursors and stock objects. A module carries a resource as the data symbol
// module_resource_<name> it exports, as a Windows module carries it in its resource
// section; the system's own are objects of the stand-in.
#include <dlfcn.h>

#include <string>

#include "modules.h"
#include "winerror.h"
#include "winuser.h"

struct HICON__ {
    int resourceId;
};
struct HBRUSH__ {
    int stockObject;
};

namespace {

HICON__ applicationIcon{32512};
HICON__ arrowCursor{32512};
HBRUSH__ whiteBrush{WHITE_BRUSH};

HICON ModuleResource(HINSTANCE module, LPCSTR name) {
    if (IS_INTRESOURCE(name) || !win32::user::IsLoadedModule(module)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::string symbol = std::string("module_resource_") + name;
    void* resource = dlsym(module, symbol.c_str());
    if (resource == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    return static_cast<HICON>(resource);
}

}  // namespace

extern "C" HICON LoadIconA(HINSTANCE instance, LPCSTR iconName) {
    if (instance != nullptr) {
        return ModuleResource(instance, iconName);
    }
    if (iconName == IDI_APPLICATION) {
        return &applicationIcon;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    if (instance != nullptr) {
        return ModuleResource(instance, cursorName);
    }
    if (cursorName == IDC_ARROW) {
        return &arrowCursor;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" HGDIOBJ GetStockObject(int object) {
    return object == WHITE_BRUSH ? &whiteBrush : nullptr;
}
