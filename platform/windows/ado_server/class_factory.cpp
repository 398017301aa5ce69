#include "class_factory.h"

#include "connection.h"
#include "live_objects.h"
#include "recordset.h"

namespace ado::server {
namespace {

// Static: the class objects live as long as the server; their counts keep nothing alive.
class ClassFactory final : public IClassFactory {
  public:
    using Maker = HRESULT (*)(REFIID, void**);
    explicit ClassFactory(Maker make) : make_(make) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        return make_(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        server::LockServer(lock != FALSE);
        return S_OK;
    }

  private:
    Maker make_;
};

ClassFactory connectionClass(detail::CreateObject<detail::ConnectionObject>);
ClassFactory recordsetClass(detail::CreateObject<detail::RecordsetObject>);

}  // namespace

HRESULT ClassObjectOf(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (clsid == __uuidof(ADODB::Connection)) return connectionClass.QueryInterface(iid, object);
    if (clsid == __uuidof(ADODB::Recordset)) return recordsetClass.QueryInterface(iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace ado::server
