// The Recordset: opens a table through a connection's session and walks its
// rows forward.
#include "recordset.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "connection.h"
#include "errors.h"

namespace ado::detail {

namespace {

constexpr const char16_t* kSource = u"ADODB.Recordset";
constexpr long kCommandTypeBits = ADODB::adCmdText | ADODB::adCmdTable | ADODB::adCmdStoredProc | ADODB::adCmdUnknown |
                                  ADODB::adCmdFile | ADODB::adCmdTableDirect;

std::u16string Number(long long value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

std::shared_ptr<OpenConnection> ConnectionOf(const VARIANT& active) {
    IUnknown* object = (active.vt == VT_DISPATCH || active.vt == VT_UNKNOWN) ? active.punkVal : nullptr;
    if (object == nullptr)
        Fail(ADODB::adErrInvalidConnection,
             u"Recordset.Open: ActiveConnection must be an open Connection object (variant type " + Number(active.vt) +
                 u" given).");
    IConnectionState* state = nullptr;
    if (FAILED(object->QueryInterface(__uuidof(IConnectionState), reinterpret_cast<void**>(&state))))
        Fail(ADODB::adErrInvalidConnection, u"Recordset.Open: ActiveConnection is not an ADO Connection object.");
    std::shared_ptr<OpenConnection> connection = state->Current();
    state->Release();
    if (!connection)
        Fail(ADODB::adErrInvalidConnection,
             u"Recordset.Open: The connection cannot be used to perform this operation. It is either closed or invalid "
             u"in this context.");
    return connection;
}

}  // namespace

RecordsetObject::~RecordsetObject() {
    Drop();
}

void RecordsetObject::Drop() {
    if (fields_ != nullptr) std::exchange(fields_, nullptr)->Release();
    if (cursor_) {
        cursor_->Close();
        cursor_.reset();
    }
}

HRESULT RecordsetObject::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(ADODB::_ADO) ||
        riid == __uuidof(ADODB::Recordset15) || riid == __uuidof(ADODB::_Recordset))
        return Give(static_cast<ADODB::_Recordset*>(this), ppv);
    if (riid == IID_ISupportErrorInfo) return Give(static_cast<ISupportErrorInfo*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT RecordsetObject::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == __uuidof(ADODB::Recordset15) || riid == __uuidof(ADODB::_Recordset) ? S_OK : S_FALSE;
}

void RecordsetObject::RequireOpen(const char16_t* member) {
    if (IsOpen()) return;
    Drop();  // a closed connection closed this recordset too
    FailClosed(member);
}

HRESULT RecordsetObject::raw_Open(VARIANT Source, VARIANT ActiveConnection, ADODB::CursorTypeEnum, ADODB::LockTypeEnum,
                                  long Options) {
    // Every cursor and lock type reads the same here: forward, from a table that does not change.
    return Guarded(__uuidof(ADODB::Recordset15), kSource, [&] {
        if (IsOpen())
            Fail(ADODB::adErrObjectOpen, u"Recordset.Open: Operation is not allowed when the object is open.");
        Drop();
        if (Source.vt != VT_BSTR)
            Fail(
                ADODB::adErrInvalidArgument,
                u"Recordset.Open: Source must be a table name (VT_BSTR), not variant type " + Number(Source.vt) + u".");
        const long commandType = Options == ADODB::adCmdUnspecified ? 0 : Options & kCommandTypeBits;
        if (!(commandType & ADODB::adCmdTableDirect) && commandType != ADODB::adCmdTable)
            Fail(ADODB::adErrFeatureNotAvailable,
                 u"Recordset.Open: only tables can be opened (adCmdTableDirect or adCmdTable), Options was " +
                     Number(Options) + u".");
        std::shared_ptr<OpenConnection> connection = ConnectionOf(ActiveConnection);
        const std::u16string_view name = TextOf(Source.bstrVal);
        std::unique_ptr<Table> table = connection->session->OpenTable(name);
        if (!table) throw ProviderError(E_FAIL, "the provider opened no table");

        auto cursor = std::make_shared<Cursor>(std::move(connection), std::move(table));
        cursor->Move();  // stands on the first row
        auto* fields = new FieldsObject(cursor);
        cursor_ = std::move(cursor);
        fields_ = fields;
    });
}

HRESULT RecordsetObject::get_Fields(ADODB::Fields** ppvObject) {
    return Guarded(__uuidof(ADODB::Recordset15), kSource, [&] {
        RequireOut(ppvObject, u"Recordset.Fields");
        *ppvObject = nullptr;
        RequireOpen(u"Recordset.Fields");
        fields_->AddRef();
        *ppvObject = fields_;
    });
}

HRESULT RecordsetObject::get_RecordCount(ADODB::ADO_LONGPTR* pl) {
    return Guarded(__uuidof(ADODB::Recordset15), kSource, [&] {
        RequireOut(pl, u"Recordset.RecordCount");
        RequireOpen(u"Recordset.RecordCount");
        const std::int64_t count = cursor_->Rows().RecordCount();
        // 32 bits, as ADO of the 32-bit original has it, also where RecordCount is 64 bits wide.
        if (count > std::numeric_limits<std::int32_t>::max())
            throw AdoError{DISP_E_OVERFLOW, u"Recordset.RecordCount: the table has " + Number(count) +
                                                u" records, more than RecordCount can hold (2147483647)."};
        *pl = count < 0 ? -1 : static_cast<ADODB::ADO_LONGPTR>(count);  // -1: the provider does not know
    });
}

// Once per row: a cursor on a row moves with one test before it.
HRESULT RecordsetObject::raw_MoveNext() {
    Cursor* cursor = cursor_.get();
    if (cursor != nullptr && cursor->OnRow()) [[likely]]
        return Guarded(__uuidof(ADODB::Recordset15), kSource, [&] { cursor->Move(); });
    return MoveChecked();
}

HRESULT RecordsetObject::MoveChecked() {
    return Guarded(__uuidof(ADODB::Recordset15), kSource, [&] {
        RequireOpen(u"Recordset.MoveNext");
        if (cursor_->AtEnd())
            Fail(ADODB::adErrNoCurrentRecord,
                 u"Recordset.MoveNext: Either BOF or EOF is True, or the current record has been deleted. Requested "
                 u"operation requires a current record.");
        cursor_->Move();
    });
}

HRESULT RecordsetObject::get_EndOfFile(VARIANT_BOOL* pb) {
    return Guarded(__uuidof(ADODB::Recordset15), kSource, [&] {
        RequireOut(pb, u"Recordset.EOF");
        RequireOpen(u"Recordset.EOF");
        *pb = cursor_->AtEnd() ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

HRESULT RecordsetObject::raw_Close() {
    return Guarded(__uuidof(ADODB::Recordset15), kSource, [&] {
        RequireOpen(u"Recordset.Close");
        Drop();
    });
}

HRESULT RecordsetObject::get_State(long* plObjState) {
    return Guarded(__uuidof(ADODB::Recordset15), kSource, [&] {
        RequireOut(plObjState, u"Recordset.State");
        *plObjState = IsOpen() ? ADODB::adStateOpen : ADODB::adStateClosed;
    });
}

}  // namespace ado::detail
