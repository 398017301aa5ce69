// Inside the ADO stand-in: the Recordset object.
#pragma once

#include <memory>

#include "ado_object.h"
#include "cursor.h"
#include "fields.h"

namespace ado::detail {

class RecordsetObject final : public AdoObject<ADODB::_Recordset> {
  public:
    ~RecordsetObject() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    HRESULT STDMETHODCALLTYPE raw_Open(VARIANT Source, VARIANT ActiveConnection, ADODB::CursorTypeEnum CursorType,
                                       ADODB::LockTypeEnum LockType, long Options) override;
    HRESULT STDMETHODCALLTYPE get_Fields(ADODB::Fields** ppvObject) override;
    HRESULT STDMETHODCALLTYPE get_RecordCount(ADODB::ADO_LONGPTR* pl) override;
    HRESULT STDMETHODCALLTYPE raw_MoveNext() override;
    HRESULT STDMETHODCALLTYPE get_EndOfFile(VARIANT_BOOL* pb) override;
    HRESULT STDMETHODCALLTYPE raw_Close() override;
    HRESULT STDMETHODCALLTYPE get_State(long* plObjState) override;

  private:
    bool IsOpen() const { return cursor_ && cursor_->Open(); }
    void RequireOpen(const char16_t* member);
    HRESULT MoveChecked();
    void Drop();

    std::shared_ptr<Cursor> cursor_;
    FieldsObject* fields_ = nullptr;
};

}  // namespace ado::detail
