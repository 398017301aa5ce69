// Inside the ADO stand-in: the Connection object.
#pragma once

#include <memory>

#include "ado_object.h"
#include "cursor.h"

namespace ado::detail {

// How a Recordset finds the open connection behind an ActiveConnection.
struct IConnectionState : IUnknown {
    // Null while the connection is closed.
    virtual std::shared_ptr<OpenConnection> Current() = 0;

  protected:
    ~IConnectionState() = default;
};

}  // namespace ado::detail

VELDRIN_UUID(ado::detail::IConnectionState, "6E1B3C2A-5D47-4F0E-9A8B-7C2D1E0F3A55");

namespace ado::detail {

class ConnectionObject final : public AdoObject<ADODB::_Connection, IConnectionState> {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    HRESULT STDMETHODCALLTYPE raw_Open(BSTR ConnectionString, BSTR UserID, BSTR Password, long Options) override;
    HRESULT STDMETHODCALLTYPE raw_Close() override;
    HRESULT STDMETHODCALLTYPE get_State(long* plObjState) override;

    std::shared_ptr<OpenConnection> Current() override { return open_; }

  private:
    std::shared_ptr<OpenConnection> open_;
};

}  // namespace ado::detail
