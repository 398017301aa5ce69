// ADO's interfaces with an answer for every member this system never calls:
// E_NOTIMPL, as ADO gives for what a provider does not support. Our objects
// derive from these and implement the members the program uses.
#pragma once

#include <msado15.h>

namespace ado::server {

#define VELDRIN_UNUSED(name, ...)                          \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { \
        return E_NOTIMPL;                                  \
    }

struct UnusedAdo {
    template <typename Base>
    struct Of : Base {
        VELDRIN_UNUSED(get_Properties, ADODB::Properties**)
    };
};

struct ConnectionWithUnused : UnusedAdo::Of<ADODB::_Connection> {
    VELDRIN_UNUSED(get_ConnectionString, BSTR*)
    VELDRIN_UNUSED(put_ConnectionString, BSTR)
    VELDRIN_UNUSED(get_CommandTimeout, long*)
    VELDRIN_UNUSED(put_CommandTimeout, long)
    VELDRIN_UNUSED(get_ConnectionTimeout, long*)
    VELDRIN_UNUSED(put_ConnectionTimeout, long)
    VELDRIN_UNUSED(get_Version, BSTR*)
    VELDRIN_UNUSED(raw_Close)
    VELDRIN_UNUSED(raw_Execute, BSTR, VARIANT*, long, ADODB::_Recordset**)
    VELDRIN_UNUSED(raw_BeginTrans, long*)
    VELDRIN_UNUSED(raw_CommitTrans)
    VELDRIN_UNUSED(raw_RollbackTrans)
    VELDRIN_UNUSED(raw_Open, BSTR, BSTR, BSTR, long)
    VELDRIN_UNUSED(get_Errors, ADODB::Errors**)
    VELDRIN_UNUSED(get_DefaultDatabase, BSTR*)
    VELDRIN_UNUSED(put_DefaultDatabase, BSTR)
    VELDRIN_UNUSED(get_IsolationLevel, ADODB::IsolationLevelEnum*)
    VELDRIN_UNUSED(put_IsolationLevel, ADODB::IsolationLevelEnum)
    VELDRIN_UNUSED(get_Attributes, long*)
    VELDRIN_UNUSED(put_Attributes, long)
    VELDRIN_UNUSED(get_CursorLocation, ADODB::CursorLocationEnum*)
    VELDRIN_UNUSED(put_CursorLocation, ADODB::CursorLocationEnum)
    VELDRIN_UNUSED(get_Mode, ADODB::ConnectModeEnum*)
    VELDRIN_UNUSED(put_Mode, ADODB::ConnectModeEnum)
    VELDRIN_UNUSED(get_Provider, BSTR*)
    VELDRIN_UNUSED(put_Provider, BSTR)
    VELDRIN_UNUSED(get_State, long*)
    VELDRIN_UNUSED(raw_OpenSchema, ADODB::SchemaEnum, VARIANT, VARIANT, ADODB::_Recordset**)
    VELDRIN_UNUSED(raw_Cancel)
};

struct RecordsetWithUnused : UnusedAdo::Of<ADODB::_Recordset> {
    VELDRIN_UNUSED(get_AbsolutePosition, ADODB::PositionEnum_Param*)
    VELDRIN_UNUSED(put_AbsolutePosition, ADODB::PositionEnum_Param)
    VELDRIN_UNUSED(putref_ActiveConnection, IDispatch*)
    VELDRIN_UNUSED(put_ActiveConnection, VARIANT)
    VELDRIN_UNUSED(get_ActiveConnection, VARIANT*)
    VELDRIN_UNUSED(get_BOF, VARIANT_BOOL*)
    VELDRIN_UNUSED(get_Bookmark, VARIANT*)
    VELDRIN_UNUSED(put_Bookmark, VARIANT)
    VELDRIN_UNUSED(get_CacheSize, long*)
    VELDRIN_UNUSED(put_CacheSize, long)
    VELDRIN_UNUSED(get_CursorType, ADODB::CursorTypeEnum*)
    VELDRIN_UNUSED(put_CursorType, ADODB::CursorTypeEnum)
    VELDRIN_UNUSED(get_EndOfFile, VARIANT_BOOL*)
    VELDRIN_UNUSED(get_Fields, ADODB::Fields**)
    VELDRIN_UNUSED(get_LockType, ADODB::LockTypeEnum*)
    VELDRIN_UNUSED(put_LockType, ADODB::LockTypeEnum)
    VELDRIN_UNUSED(get_MaxRecords, ADODB::ADO_LONGPTR*)
    VELDRIN_UNUSED(put_MaxRecords, ADODB::ADO_LONGPTR)
    VELDRIN_UNUSED(get_RecordCount, ADODB::ADO_LONGPTR*)
    VELDRIN_UNUSED(putref_Source, IDispatch*)
    VELDRIN_UNUSED(put_Source, BSTR)
    VELDRIN_UNUSED(get_Source, VARIANT*)
    VELDRIN_UNUSED(raw_AddNew, VARIANT, VARIANT)
    VELDRIN_UNUSED(raw_CancelUpdate)
    VELDRIN_UNUSED(raw_Close)
    VELDRIN_UNUSED(raw_Delete, ADODB::AffectEnum)
    VELDRIN_UNUSED(raw_GetRows, long, VARIANT, VARIANT, VARIANT*)
    VELDRIN_UNUSED(raw_Move, ADODB::ADO_LONGPTR, VARIANT)
    VELDRIN_UNUSED(raw_MoveNext)
    VELDRIN_UNUSED(raw_MovePrevious)
    VELDRIN_UNUSED(raw_MoveFirst)
    VELDRIN_UNUSED(raw_MoveLast)
    VELDRIN_UNUSED(raw_Open, VARIANT, VARIANT, ADODB::CursorTypeEnum, ADODB::LockTypeEnum, long)
    VELDRIN_UNUSED(raw_Requery, long)
    VELDRIN_UNUSED(raw__xResync, ADODB::AffectEnum)
    VELDRIN_UNUSED(raw_Update, VARIANT, VARIANT)
    VELDRIN_UNUSED(get_AbsolutePage, ADODB::PositionEnum_Param*)
    VELDRIN_UNUSED(put_AbsolutePage, ADODB::PositionEnum_Param)
    VELDRIN_UNUSED(get_EditMode, ADODB::EditModeEnum*)
    VELDRIN_UNUSED(get_Filter, VARIANT*)
    VELDRIN_UNUSED(put_Filter, VARIANT)
    VELDRIN_UNUSED(get_PageCount, ADODB::ADO_LONGPTR*)
    VELDRIN_UNUSED(get_PageSize, long*)
    VELDRIN_UNUSED(put_PageSize, long)
    VELDRIN_UNUSED(get_Sort, BSTR*)
    VELDRIN_UNUSED(put_Sort, BSTR)
    VELDRIN_UNUSED(get_Status, long*)
    VELDRIN_UNUSED(get_State, long*)
    VELDRIN_UNUSED(raw__xClone, ADODB::_Recordset**)
    VELDRIN_UNUSED(raw_UpdateBatch, ADODB::AffectEnum)
    VELDRIN_UNUSED(raw_CancelBatch, ADODB::AffectEnum)
    VELDRIN_UNUSED(get_CursorLocation, ADODB::CursorLocationEnum*)
    VELDRIN_UNUSED(put_CursorLocation, ADODB::CursorLocationEnum)
    VELDRIN_UNUSED(raw_NextRecordset, VARIANT*, ADODB::_Recordset**)
    VELDRIN_UNUSED(raw_Supports, ADODB::CursorOptionEnum, VARIANT_BOOL*)
    VELDRIN_UNUSED(get_Collect, VARIANT, VARIANT*)
    VELDRIN_UNUSED(put_Collect, VARIANT, VARIANT)
    VELDRIN_UNUSED(get_MarshalOptions, ADODB::MarshalOptionsEnum*)
    VELDRIN_UNUSED(put_MarshalOptions, ADODB::MarshalOptionsEnum)
    VELDRIN_UNUSED(raw_Find, BSTR, ADODB::ADO_LONGPTR, ADODB::SearchDirectionEnum, VARIANT)
    VELDRIN_UNUSED(raw_Cancel)
    VELDRIN_UNUSED(get_DataSource, IUnknown**)
    VELDRIN_UNUSED(putref_DataSource, IUnknown*)
    VELDRIN_UNUSED(raw__xSave, BSTR, ADODB::PersistFormatEnum)
    VELDRIN_UNUSED(get_ActiveCommand, IDispatch**)
    VELDRIN_UNUSED(put_StayInSync, VARIANT_BOOL)
    VELDRIN_UNUSED(get_StayInSync, VARIANT_BOOL*)
    VELDRIN_UNUSED(raw_GetString, ADODB::StringFormatEnum, long, BSTR, BSTR, BSTR, BSTR*)
    VELDRIN_UNUSED(get_DataMember, BSTR*)
    VELDRIN_UNUSED(put_DataMember, BSTR)
    VELDRIN_UNUSED(raw_CompareBookmarks, VARIANT, VARIANT, ADODB::CompareEnum*)
    VELDRIN_UNUSED(raw_Clone, ADODB::LockTypeEnum, ADODB::_Recordset**)
    VELDRIN_UNUSED(raw_Resync, ADODB::AffectEnum, ADODB::ResyncEnum)
    VELDRIN_UNUSED(raw_Seek, VARIANT, ADODB::SeekEnum)
    VELDRIN_UNUSED(put_Index, BSTR)
    VELDRIN_UNUSED(get_Index, BSTR*)
    VELDRIN_UNUSED(raw_Save, VARIANT, ADODB::PersistFormatEnum)
};

struct FieldsWithUnused : ADODB::Fields {
    VELDRIN_UNUSED(get_Count, long*)
    VELDRIN_UNUSED(raw__NewEnum, IUnknown**)
    VELDRIN_UNUSED(raw_Refresh)
    VELDRIN_UNUSED(get_Item, VARIANT, ADODB::Field**)
    VELDRIN_UNUSED(raw__Append, BSTR, ADODB::DataTypeEnum, ADODB::ADO_LONGPTR, ADODB::FieldAttributeEnum)
    VELDRIN_UNUSED(raw_Delete, VARIANT)
    VELDRIN_UNUSED(raw_Append, BSTR, ADODB::DataTypeEnum, ADODB::ADO_LONGPTR, ADODB::FieldAttributeEnum, VARIANT)
    VELDRIN_UNUSED(raw_Update)
    VELDRIN_UNUSED(raw_Resync, ADODB::ResyncEnum)
    VELDRIN_UNUSED(raw_CancelUpdate)
};

struct FieldWithUnused : UnusedAdo::Of<ADODB::Field> {
    VELDRIN_UNUSED(get_ActualSize, ADODB::ADO_LONGPTR*)
    VELDRIN_UNUSED(get_Attributes, long*)
    VELDRIN_UNUSED(get_DefinedSize, ADODB::ADO_LONGPTR*)
    VELDRIN_UNUSED(get_Name, BSTR*)
    VELDRIN_UNUSED(get_Type, ADODB::DataTypeEnum*)
    VELDRIN_UNUSED(get_Value, VARIANT*)
    VELDRIN_UNUSED(put_Value, VARIANT)
    VELDRIN_UNUSED(get_Precision, unsigned char*)
    VELDRIN_UNUSED(get_NumericScale, unsigned char*)
    VELDRIN_UNUSED(raw_AppendChunk, VARIANT)
    VELDRIN_UNUSED(raw_GetChunk, long, VARIANT*)
    VELDRIN_UNUSED(get_OriginalValue, VARIANT*)
    VELDRIN_UNUSED(get_UnderlyingValue, VARIANT*)
    VELDRIN_UNUSED(get_DataFormat, IUnknown**)
    VELDRIN_UNUSED(putref_DataFormat, IUnknown*)
    VELDRIN_UNUSED(put_Precision, unsigned char)
    VELDRIN_UNUSED(put_NumericScale, unsigned char)
    VELDRIN_UNUSED(put_Type, ADODB::DataTypeEnum)
    VELDRIN_UNUSED(put_DefinedSize, ADODB::ADO_LONGPTR)
    VELDRIN_UNUSED(put_Attributes, long)
    VELDRIN_UNUSED(get_Status, long*)
};

#undef VELDRIN_UNUSED

// Which of the above stands for an interface; any other interface stands for itself.
template <typename Interface>
struct UnusedMembersOf {
    using type = Interface;
};
template <>
struct UnusedMembersOf<ADODB::_Connection> {
    using type = ConnectionWithUnused;
};
template <>
struct UnusedMembersOf<ADODB::_Recordset> {
    using type = RecordsetWithUnused;
};
template <>
struct UnusedMembersOf<ADODB::Fields> {
    using type = FieldsWithUnused;
};
template <>
struct UnusedMembersOf<ADODB::Field> {
    using type = FieldWithUnused;
};

template <typename Interface>
using WithUnusedMembers = typename UnusedMembersOf<Interface>::type;

}  // namespace ado::server
