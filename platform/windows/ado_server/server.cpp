// The in-process COM server: our ADO, with the SAS provider inside, under
// ADO's class ids and ProgIDs. regsvr32 registers it (ThreadingModel Both, so
// that a program in the multithreaded apartment gets its objects directly).
#include <olectl.h>
#include <windows.h>

#include <string>

#include "class_factory.h"
#include "live_objects.h"

namespace {

HMODULE thisModule = nullptr;

struct Registered {
    const char* clsid;
    const char* progId;
    const char* versionedProgId;
    const char* name;
};

constexpr Registered kClasses[] = {
    {"{00000514-0000-0010-8000-00AA006D2EA4}", "ADODB.Connection", "ADODB.Connection.2.8", "ADODB.Connection"},
    {"{00000535-0000-0010-8000-00AA006D2EA4}", "ADODB.Recordset", "ADODB.Recordset.2.8", "ADODB.Recordset"},
};

bool SetValue(HKEY root, const std::string& key, const char* name, const std::string& value) {
    HKEY opened = nullptr;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG set = RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>(value.size() + 1));
    RegCloseKey(opened);
    return set == ERROR_SUCCESS;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        thisModule = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    return ado::server::ClassObjectOf(clsid, iid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return ado::server::ServerInUse() ? S_FALSE : S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(thisModule, path, sizeof path);
    if (length == 0 || length >= sizeof path) return SELFREG_E_CLASS;
    for (const Registered& c : kClasses) {
        const std::string clsidKey = std::string("CLSID\\") + c.clsid;
        const bool ok = SetValue(HKEY_CLASSES_ROOT, clsidKey, nullptr, c.name) &&
                        SetValue(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32", nullptr, path) &&
                        SetValue(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32", "ThreadingModel", "Both") &&
                        SetValue(HKEY_CLASSES_ROOT, clsidKey + "\\ProgID", nullptr, c.versionedProgId) &&
                        SetValue(HKEY_CLASSES_ROOT, clsidKey + "\\VersionIndependentProgID", nullptr, c.progId) &&
                        SetValue(HKEY_CLASSES_ROOT, std::string(c.progId) + "\\CLSID", nullptr, c.clsid) &&
                        SetValue(HKEY_CLASSES_ROOT, std::string(c.versionedProgId) + "\\CLSID", nullptr, c.clsid);
        if (!ok) return SELFREG_E_CLASS;
    }
    return S_OK;
}
