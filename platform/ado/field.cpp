// One column of an open recordset: its name, type and current value.
#include "errors.h"
#include "fields.h"

namespace ado::detail {

namespace {
constexpr const char16_t* kSource = u"ADODB.Field";
}

HRESULT FieldObject::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(ADODB::_ADO) ||
        riid == __uuidof(ADODB::Field))
        return Give(static_cast<ADODB::Field*>(this), ppv);
    if (riid == IID_ISupportErrorInfo) return Give(static_cast<ISupportErrorInfo*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT FieldObject::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == __uuidof(ADODB::Field) ? S_OK : S_FALSE;
}

const ColumnInfo& FieldObject::Column(const char16_t* member) {
    if (!cursor_->Open()) [[unlikely]]
        FailClosed(member);
    return cursor_->Rows().Column(read_.column);
}

HRESULT FieldObject::get_Name(BSTR* pbstr) {
    return Guarded(__uuidof(ADODB::Field), kSource, [&] {
        RequireOut(pbstr, u"Field.Name");
        const ColumnInfo& column = Column(u"Field.Name");
        *pbstr = SysAllocStringLen(AsOleText(column.name.data()), static_cast<UINT>(column.name.size()));
        if (*pbstr == nullptr) throw AdoError{E_OUTOFMEMORY, u"Field.Name: no memory for the name."};
    });
}

void FieldObject::ReadValue(Table& table, std::size_t column, VARIANT* pvar) {
    try {
        table.Value(column, pvar);
    } catch (...) {
        VariantClear(pvar);
        throw;
    }
}

HRESULT FieldObject::ReadThroughValue(const ColumnRead& read, VARIANT* pvar) noexcept {
    VariantInit(pvar);
    return Guarded(__uuidof(ADODB::Field), kSource, [&] { ReadValue(*read.table, read.column, pvar); });
}

// Type and Value are asked once per value: the usual case is settled before
// any of the checks that name the member in a message (a Type: 12
// instructions, where the checked road takes 30).
HRESULT FieldObject::get_Type(ADODB::DataTypeEnum* pDataType) {
    if (pDataType != nullptr && *state_ != CursorState::Closed) [[likely]] {
        *pDataType = type_;
        return S_OK;
    }
    return TypeChecked(pDataType);
}

HRESULT FieldObject::TypeChecked(ADODB::DataTypeEnum* pDataType) {
    return Guarded(__uuidof(ADODB::Field), kSource, [&] {
        RequireOut(pDataType, u"Field.Type");
        *pDataType = Column(u"Field.Type").type;
    });
}

HRESULT FieldObject::get_Value(VARIANT* pvar) {
    if (pvar != nullptr && *state_ == CursorState::OnRow) [[likely]]
        return read_.read(read_, pvar);
    return ValueChecked(pvar);
}

HRESULT FieldObject::ValueChecked(VARIANT* pvar) {
    return Guarded(__uuidof(ADODB::Field), kSource, [&] {
        RequireOut(pvar, u"Field.Value");
        VariantInit(pvar);
        const ColumnInfo& column = Column(u"Field.Value");
        if (cursor_->AtEnd())
            Fail(ADODB::adErrNoCurrentRecord,
                 u"Field.Value of \"" + column.name +
                     u"\": Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                     u"requires a current record.");
        ReadValue(*read_.table, read_.column, pvar);
    });
}

}  // namespace ado::detail
