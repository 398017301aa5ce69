// Modules: the program itself and the shared libraries loaded into it.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "libloaderapi.h"
#include "modules.h"
#include "win32_host.h"
#include "winerror.h"

namespace {

// ml32i3 and ml32i3.dll both name the shared library libml32i3.so.
std::string SharedLibraryNamed(std::string_view moduleName) {
    std::string_view extension = ".dll";
    if (moduleName.size() > extension.size()) {
        std::string_view tail = moduleName.substr(moduleName.size() - extension.size());
        if (std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) { return (a | 0x20) == b; })) {
            moduleName.remove_suffix(extension.size());
        }
    }
    return "lib" + std::string(moduleName) + ".so";
}

HMODULE ProgramModule() {
    // The handle of the program stays valid for the process's life; dropping this
    // reference leaves it loaded.
    void* program = dlopen(nullptr, RTLD_LAZY);
    dlclose(program);
    return static_cast<HMODULE>(program);
}

}  // namespace

namespace win32::user {

bool IsLoadedModule(HMODULE module) {
    link_map* loaded = nullptr;
    if (dlinfo(ProgramModule(), RTLD_DI_LINKMAP, &loaded) != 0) {
        return false;
    }
    // The loader's handle of a module is its entry in this chain.
    for (; loaded != nullptr; loaded = loaded->l_next) {
        if (static_cast<void*>(loaded) == static_cast<void*>(module)) {
            return true;
        }
    }
    return false;
}

}  // namespace win32::user

namespace {

std::string HostFileNameOf(HMODULE module) {
    if (module == nullptr || module == ProgramModule()) {
        std::string path(4096, '\0');
        ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        path.resize(length > 0 ? static_cast<size_t>(length) : 0);
        return path;
    }
    link_map* map = nullptr;
    if (!win32::user::IsLoadedModule(module) || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        map->l_name == nullptr) {
        return {};
    }
    char* resolved = realpath(map->l_name, nullptr);
    std::string path = resolved ? resolved : map->l_name;
    std::free(resolved);
    return path;
}

}  // namespace

extern "C" HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName == nullptr) {
        return ProgramModule();
    }
    // Only asks the loader what it has; a module that is not loaded stays unloaded.
    std::string wanted = SharedLibraryNamed(moduleName);
    link_map* loaded = nullptr;
    if (dlinfo(ProgramModule(), RTLD_DI_LINKMAP, &loaded) == 0) {
        for (; loaded != nullptr; loaded = loaded->l_next) {
            std::string_view path = loaded->l_name ? loaded->l_name : "";
            std::string_view fileName = path.substr(path.rfind('/') + 1);
            if (fileName == wanted || fileName.starts_with(wanted + '.')) {
                // Opening it again by path, without loading, makes the entry a handle the
                // loader answers symbol lookups on; the module stays as loaded as it was.
                void* handle = dlopen(loaded->l_name, RTLD_LAZY | RTLD_NOLOAD);
                if (handle != nullptr) {
                    dlclose(handle);
                    return static_cast<HMODULE>(handle);
                }
            }
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

extern "C" DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    std::string hostPath = HostFileNameOf(module);
    if (hostPath.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string windowsPath = win32::WindowsPathOf(hostPath);
    // Too long a name is cut and still terminated, as Windows does from Vista on.
    size_t count = std::min(windowsPath.size(), static_cast<size_t>(size - 1));
    std::memcpy(fileName, windowsPath.data(), count);
    fileName[count] = '\0';
    if (count < windowsPath.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(count);
}
