// COM's per-thread initialisation count and apartment model.
#include "apartment.h"

#include "oleauto.h"

namespace {

struct ThreadApartment {
    long initCount = 0;
    DWORD model = COINIT_MULTITHREADED;
};

thread_local ThreadApartment apartment;

constexpr DWORD ModelOf(DWORD coInit) {
    return coInit & COINIT_APARTMENTTHREADED;
}

}  // namespace

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
    if (pvReserved != nullptr) return E_INVALIDARG;
    if (apartment.initCount > 0) {
        if (ModelOf(dwCoInit) != apartment.model) return RPC_E_CHANGED_MODE;
        ++apartment.initCount;
        return S_FALSE;
    }
    apartment.model = ModelOf(dwCoInit);
    apartment.initCount = 1;
    return S_OK;
}

HRESULT CoInitialize(LPVOID pvReserved) {
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize() {
    if (apartment.initCount == 0) return;
    if (--apartment.initCount == 0) SetErrorInfo(0, nullptr);  // leaving COM drops the thread's error
}

bool com::ThreadInApartment() {
    return apartment.initCount > 0;
}
