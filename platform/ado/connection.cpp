// The Connection: picks the provider its connection string names and holds
// the provider's session while open.
#include "connection.h"

#include "connection_string.h"
#include "errors.h"
#include "provider_registry.h"

namespace ado::detail {

namespace {

constexpr const char16_t* kSource = u"ADODB.Connection";

}  // namespace

HRESULT ConnectionObject::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(ADODB::_ADO) ||
        riid == __uuidof(ADODB::Connection15) || riid == __uuidof(ADODB::_Connection))
        return Give(static_cast<ADODB::_Connection*>(this), ppv);
    if (riid == IID_ISupportErrorInfo) return Give(static_cast<ISupportErrorInfo*>(this), ppv);
    if (riid == __uuidof(IConnectionState)) return Give(static_cast<IConnectionState*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT ConnectionObject::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == __uuidof(ADODB::Connection15) || riid == __uuidof(ADODB::_Connection) ? S_OK : S_FALSE;
}

HRESULT ConnectionObject::raw_Open(BSTR ConnectionString, BSTR UserID, BSTR Password, long) {
    return Guarded(__uuidof(ADODB::Connection15), kSource, [&] {
        if (open_) Fail(ADODB::adErrObjectOpen, u"Connection.Open: Operation is not allowed when the object is open.");
        ConnectionProperties properties = ParseConnectionString(TextOf(ConnectionString));
        // The arguments win over the string, as ADO has it.
        if (SysStringLen(UserID) > 0) properties[u"user id"] = std::u16string(TextOf(UserID));
        if (SysStringLen(Password) > 0) properties[u"password"] = std::u16string(TextOf(Password));

        const auto named = properties.find(u"provider");
        if (named == properties.end() || named->second.empty())
            Fail(ADODB::adErrProviderNotFound, u"Connection.Open: the connection string names no provider.");
        const std::u16string progId = named->second;
        const ProviderFactory factory = FindProvider(Utf16ToUtf8(progId));
        if (!factory)
            Fail(ADODB::adErrProviderNotFound,
                 u"Provider cannot be found. It may not be properly installed. (Provider=" + progId + u")");
        properties.erase(named);

        auto connection = std::make_shared<OpenConnection>();
        connection->provider = factory();
        if (!connection->provider)
            Fail(ADODB::adErrProviderNotFound, u"Connection.Open: provider " + progId + u" could not be started.");
        connection->session = connection->provider->Connect(properties);
        if (!connection->session) throw ProviderError(E_FAIL, "the provider gave no session");
        open_ = std::move(connection);
    });
}

HRESULT ConnectionObject::raw_Close() {
    return Guarded(__uuidof(ADODB::Connection15), kSource, [&] {
        if (!open_)
            Fail(ADODB::adErrObjectClosed, u"Connection.Close: Operation is not allowed when the object is closed.");
        // Recordsets on it see the flag and count as closed; the session goes with the last of them.
        open_->Close();
        open_.reset();
    });
}

HRESULT ConnectionObject::get_State(long* plObjState) {
    return Guarded(__uuidof(ADODB::Connection15), kSource, [&] {
        RequireOut(plObjState, u"Connection.State");
        *plObjState = open_ ? ADODB::adStateOpen : ADODB::adStateClosed;
    });
}

}  // namespace ado::detail
