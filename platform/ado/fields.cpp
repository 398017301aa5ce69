// The columns of an open recordset, by position or by name.
#include "fields.h"

#include <algorithm>

#include "errors.h"

namespace ado::detail {

namespace {

constexpr const char16_t* kSource = u"ADODB.Fields";

std::u16string Number(long long value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

}  // namespace

FieldsObject::FieldsObject(std::shared_ptr<Cursor> cursor)
    : cursor_(std::move(cursor)), shortPositions_(cursor_->ShortPositions()) {
    const std::size_t count = cursor_->Rows().ColumnCount();
    try {
        fields_.reserve(count);
        for (std::size_t column = 0; column < count; ++column) fields_.push_back(new FieldObject(cursor_, column));
    } catch (...) {
        for (FieldObject* field : fields_) field->Release();
        throw;
    }
}

FieldsObject::~FieldsObject() {
    for (FieldObject* field : fields_) field->Release();
}

HRESULT FieldsObject::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(ADODB::_Collection) ||
        riid == __uuidof(ADODB::Fields))
        return Give(static_cast<ADODB::Fields*>(this), ppv);
    if (riid == IID_ISupportErrorInfo) return Give(static_cast<ISupportErrorInfo*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT FieldsObject::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == __uuidof(ADODB::_Collection) || riid == __uuidof(ADODB::Fields) ? S_OK : S_FALSE;
}

void FieldsObject::RequireOpen(const char16_t* member) const {
    if (!cursor_->Open()) [[unlikely]]
        FailClosed(member);
}

HRESULT FieldsObject::get_Count(long* c) {
    return Guarded(__uuidof(ADODB::_Collection), kSource, [&] {
        RequireOut(c, u"Fields.Count");
        RequireOpen(u"Fields.Count");
        *c = static_cast<long>(fields_.size());
    });
}

std::size_t FieldsObject::PositionNamed(BSTR name) const {
    const std::u16string wanted = AsciiLower(TextOf(name));
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (AsciiLower(cursor_->Rows().Column(i).name) == wanted) return i;
    Fail(ADODB::adErrItemNotFound, u"Fields.Item: no field is named \"" + std::u16string(TextOf(name)) + u"\".");
}

void FieldsObject::FailNoFieldAt(long long position) const {
    Fail(ADODB::adErrItemNotFound, u"Fields.Item: no field at position " + Number(position) + u" (there are " +
                                       Number(static_cast<long long>(fields_.size())) + u").");
}

void FieldsObject::FailIndexType(VARTYPE type) {
    Fail(ADODB::adErrInvalidArgument,
         u"Fields.Item: the index must be a position (VT_I2, VT_I4) or a name (VT_BSTR), not variant type " +
             Number(type) + u".");
}

// Positions come first: the import asks for every value by one.
std::size_t FieldsObject::PositionOf(const VARIANT& index) const {
    long long position;
    switch (index.vt) {
        case VT_I2: position = index.iVal; break;
        case VT_I4: position = index.lVal; break;
        case VT_INT: position = index.intVal; break;
        case VT_BSTR: return PositionNamed(index.bstrVal);
        default: FailIndexType(index.vt);
    }
    if (position < 0 || static_cast<unsigned long long>(position) >= fields_.size()) [[unlikely]]
        FailNoFieldAt(position);
    return static_cast<std::size_t>(position);
}

// The import asks for a field by a 16-bit position twice per value: that
// case is settled first, in a straight line with no branch taken (16
// instructions a lookup, where the checked road takes 51); every other, and
// every failure, takes the checked road.
// The checked road takes the index as the fast one does, so that it is reached
// by a jump, with nothing saved first.
HRESULT FieldsObject::get_Item(VARIANT Index, ADODB::Field** ppvObject) {
    // The position's whole word is compared and used, not widened from its 16
    // bits first: ADODB::Fields::GetItem passes it with the bytes above them
    // clear, and one that has others set (a negative position among them, or
    // another caller's leftover bytes) is past every 16-bit position and takes
    // the checked road, which reads the 16 bits alone; so does every position
    // once the cursor is closed.
    if (ppvObject == nullptr || Index.vt != VT_I2 || Index.ullVal >= *shortPositions_) [[unlikely]]
        return ItemChecked(Index, ppvObject);
    FieldObject* field = fields_[Index.ullVal];
    if (!field->CountedHere()) [[unlikely]]  // a reference added on any other thread takes the checked road
        return ItemChecked(Index, ppvObject);
    field->AddHere();
    *ppvObject = field;
    return S_OK;
}

HRESULT FieldsObject::ItemChecked(VARIANT index, ADODB::Field** ppvObject) {
    return Guarded(__uuidof(ADODB::Fields), kSource, [&] {
        RequireOut(ppvObject, u"Fields.Item");
        *ppvObject = nullptr;
        RequireOpen(u"Fields.Item");
        FieldObject* field = fields_[PositionOf(index)];
        field->AddRef();
        *ppvObject = field;
    });
}

}  // namespace ado::detail
