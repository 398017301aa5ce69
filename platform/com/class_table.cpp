// The classes CoCreateInstance can make, found by CLSID.
#include <mutex>
#include <vector>

#include "apartment.h"
#include "com_standin.h"
#include "ole2.h"

namespace {

struct ClassEntry {
    CLSID clsid;
    com::ClassFactoryFunction create;
};

// Built on first use, so classes may register from static initialisers.
struct ClassTable {
    std::mutex mutex;
    std::vector<ClassEntry> entries;
};

ClassTable& Classes() {
    static ClassTable table;
    return table;
}

com::ClassFactoryFunction Find(REFCLSID clsid) {
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    for (const ClassEntry& entry : table.entries)
        if (entry.clsid == clsid) return entry.create;
    return nullptr;
}

}  // namespace

void com::RegisterClass(REFCLSID clsid, ClassFactoryFunction create) {
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    for (ClassEntry& entry : table.entries)
        if (entry.clsid == clsid) {
            entry.create = create;
            return;
        }
    table.entries.push_back({clsid, create});
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!com::ThreadInApartment()) return CO_E_NOTINITIALIZED;
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    // All classes of the stand-ins live in the process.
    if ((dwClsContext & CLSCTX_INPROC) == 0) return REGDB_E_CLASSNOTREG;
    const com::ClassFactoryFunction create = Find(rclsid);
    if (create == nullptr) return REGDB_E_CLASSNOTREG;
    return create(riid, ppv);
}

HRESULT OleRun(LPUNKNOWN pUnknown) {
    return pUnknown != nullptr ? S_OK : E_INVALIDARG;
}
