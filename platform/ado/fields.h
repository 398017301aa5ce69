// Inside the ADO stand-in: the Fields collection and its Field objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ado_object.h"
#include "cursor.h"

namespace ado::detail {

// Its count biased to the thread that opened the recordset: Fields.Item adds
// a reference and the program releases it twice per value read, and those
// four locked instructions took 23% of the time of a read (biased_object.h).
class FieldObject final : public AdoObjectOf<com::BiasedObject, ADODB::Field> {
  public:
    FieldObject(std::shared_ptr<Cursor> cursor, std::size_t column)
        : cursor_(std::move(cursor)),
          state_(cursor_->State()),
          read_{ReadThroughValue, &cursor_->Rows(), column, 0, ReadThroughValue},
          type_(cursor_->Rows().Column(column).type) {
        cursor_->Rows().PlanRead(read_);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE get_Type(ADODB::DataTypeEnum* pDataType) override;
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* pvar) override;

  private:
    const ColumnInfo& Column(const char16_t* member);
    HRESULT TypeChecked(ADODB::DataTypeEnum* pDataType);
    HRESULT ValueChecked(VARIANT* pvar);
    static void ReadValue(Table& table, std::size_t column, VARIANT* pvar);
    static HRESULT ReadThroughValue(const ColumnRead& read, VARIANT* pvar) noexcept;

    std::shared_ptr<Cursor> cursor_;
    // The cursor's state, reached in one load on the road of every Type and
    // Value; the table is used only while the state says open.
    const CursorState* state_;
    ColumnRead read_;
    // A table's columns keep their types while it is open: the type is asked
    // once per value, and a copy here spares the table's virtual call.
    ADODB::DataTypeEnum type_;
};

// Holds one Field per column, made once, handed out with a reference added:
// a lookup by position costs no allocation.
class FieldsObject final : public AdoObject<ADODB::Fields> {
  public:
    explicit FieldsObject(std::shared_ptr<Cursor> cursor);
    ~FieldsObject() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    HRESULT STDMETHODCALLTYPE get_Count(long* c) override;
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT Index, ADODB::Field** ppvObject) override;

  private:
    HRESULT ItemChecked(VARIANT index, ADODB::Field** ppvObject);
    void RequireOpen(const char16_t* member) const;
    std::size_t PositionOf(const VARIANT& index) const;
    std::size_t PositionNamed(BSTR name) const;
    [[noreturn]] void FailNoFieldAt(long long position) const;
    [[noreturn]] static void FailIndexType(VARTYPE type);

    std::shared_ptr<Cursor> cursor_;
    const std::uint64_t* shortPositions_;  // the cursor's
    std::vector<FieldObject*> fields_;
};

}  // namespace ado::detail
