// ADO for a program built against the real Windows headers, in the shape that
// `#import "msado15.dll" rename("EOF", "EndOfFile")` gives it: namespace ADODB,
// smart pointers, raw methods that return HRESULTs and wrappers that raise
// _com_error. The interfaces are those of ADO 2.x, whose ids Wine's and
// Windows' ADO both answer, declared whole so that every vtable slot lies where
// ADO's does; on 64-bit Windows counts and positions are 64 bits wide
// (ADO_LONGPTR). Wrappers exist for the members this system calls.
#pragma once

#include <comdef.h>

namespace ADODB {
// Forward declarations let the ids and the smart pointers below name these types before their
// vtables are spelled out.
struct _ADO;
struct _Collection;
struct Properties;
struct Errors;
struct Connection15;
struct _Connection;
struct Recordset15;
struct Recordset20;
struct Recordset21;
struct _Recordset;
struct Fields15;
struct Fields20;
struct Fields;
struct Field20;
struct Field;
// These two stay incomplete: they exist so that __uuidof(Connection) and __uuidof(Recordset) give
// the class ids for creating the objects.
struct Connection;  // coclasses
struct Recordset;
}  // namespace ADODB

// ADO's ids: {000005xx-0000-0010-8000-00AA006D2EA4}.
#define VELDRIN_ADO_UUID(type, number) \
    __CRT_UUID_DECL(type, number, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4)
// The macro specialises templates, so it has to be used outside namespace ADODB and with qualified
// names. The number fills the first group: _ADO becomes {00000534-0000-0010-8000-00AA006D2EA4}.
VELDRIN_ADO_UUID(ADODB::_ADO, 0x00000534)
VELDRIN_ADO_UUID(ADODB::_Collection, 0x00000512)
VELDRIN_ADO_UUID(ADODB::Properties, 0x00000504)
VELDRIN_ADO_UUID(ADODB::Errors, 0x00000501)
VELDRIN_ADO_UUID(ADODB::Connection15, 0x00000515)
VELDRIN_ADO_UUID(ADODB::_Connection, 0x00000550)
VELDRIN_ADO_UUID(ADODB::Recordset15, 0x0000050E)
VELDRIN_ADO_UUID(ADODB::Recordset20, 0x0000054F)
VELDRIN_ADO_UUID(ADODB::Recordset21, 0x00000555)
VELDRIN_ADO_UUID(ADODB::_Recordset, 0x00000556)
VELDRIN_ADO_UUID(ADODB::Fields15, 0x00000506)
VELDRIN_ADO_UUID(ADODB::Fields20, 0x0000054D)
VELDRIN_ADO_UUID(ADODB::Fields, 0x00000564)
VELDRIN_ADO_UUID(ADODB::Field20, 0x0000054C)
VELDRIN_ADO_UUID(ADODB::Field, 0x00000569)
VELDRIN_ADO_UUID(ADODB::Connection, 0x00000514)
VELDRIN_ADO_UUID(ADODB::Recordset, 0x00000535)
#undef VELDRIN_ADO_UUID

namespace ADODB {

// Each line defines a type with Ptr added, such as _ConnectionPtr, which counts references and
// queries for the given id when assigned from another interface. The lines must follow the ids and
// come before the structs, whose wrappers return FieldsPtr and FieldPtr.
_COM_SMARTPTR_TYPEDEF(_Connection, __uuidof(_Connection));
_COM_SMARTPTR_TYPEDEF(_Recordset, __uuidof(_Recordset));
_COM_SMARTPTR_TYPEDEF(Fields, __uuidof(Fields));
_COM_SMARTPTR_TYPEDEF(Field, __uuidof(Field));

#ifdef _WIN64
// long stays 32 bits wide on 64-bit Windows, so a plain long there would make get_RecordCount
// write 8 bytes into 4.
typedef __int64 ADO_LONGPTR;
#else
typedef long ADO_LONGPTR;
#endif
typedef ADO_LONGPTR PositionEnum_Param;

// The type of a field, not of the VARIANT that carries its value. Some numbers agree, as adInteger
// and VT_I4 are both 3, but adVarWChar is 202 while its values arrive as VT_BSTR, which is 8.
enum DataTypeEnum {
    adEmpty = 0,
    adTinyInt = 16,
    adSmallInt = 2,
    adInteger = 3,
    adBigInt = 20,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adUnsignedBigInt = 21,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDecimal = 14,
    adNumeric = 131,
    adBoolean = 11,
    adError = 10,
    adUserDefined = 132,
    adVariant = 12,
    adIDispatch = 9,
    adIUnknown = 13,
    adGUID = 72,
    adDate = 7,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adBSTR = 8,
    adChar = 129,
    adVarChar = 200,
    adLongVarChar = 201,
    adWChar = 130,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adBinary = 128,
    adVarBinary = 204,
    adLongVarBinary = 205,
    adChapter = 136,
    adFileTime = 64,
    adPropVariant = 138,
    adVarNumeric = 139,
    // A flag to be combined with an element type: an array of adInteger is 0x2000 | 3 = 0x2003.
    adArray = 0x2000,
};

enum CursorTypeEnum {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockTypeEnum {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

// Passed in the Options of the recordset's Open to say how to read Source: adCmdText marks it as a
// command, adCmdTable as a table name.
enum CommandTypeEnum {
    adCmdUnspecified = -1,
    adCmdUnknown = 8,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdStoredProc = 4,
    adCmdFile = 256,
    adCmdTableDirect = 512,
};

// Goes into the Options of the connection's Open. With adAsyncConnect that call can return before
// the connection is usable; -1 connects synchronously.
enum ConnectOptionEnum {
    adConnectUnspecified = -1,
    adAsyncConnect = 16,
};

// Bit values: get_State may add further bits while an operation runs, so test with & instead of
// comparing with adStateOpen.
enum ObjectStateEnum {
    adStateClosed = 0,
    adStateOpen = 1,
};

// As HRESULTs these are 0x800A0000 plus the value.
enum ErrorValueEnum {
    adErrInvalidArgument = 3001,
    // 3021 is 0xBCD, so this one arrives in a _com_error as 0x800A0BCD. It comes, for instance,
    // from reading a field when the recordset stands past its last row.
    adErrNoCurrentRecord = 3021,
    adErrFeatureNotAvailable = 3251,
    adErrItemNotFound = 3265,
    adErrObjectClosed = 3704,
    adErrObjectOpen = 3705,
    adErrProviderNotFound = 3706,
    adErrInvalidConnection = 3709,
};

// Types that only members this system never calls take; their values are ADO's.
enum IsolationLevelEnum { adXactUnspecified = -1 };
// The members listed are only a part of ADO's. The vtable signatures need just a type of the right
// size, which an enum passed as an int has.
enum CursorLocationEnum { adUseClient = 3 };
enum ConnectModeEnum { adModeUnknown = 0 };
enum SchemaEnum { adSchemaTables = 20 };
enum AffectEnum { adAffectCurrent = 1, adAffectAll = 3 };
enum EditModeEnum { adEditNone = 0 };
enum MarshalOptionsEnum { adMarshalAll = 0 };
enum SearchDirectionEnum { adSearchForward = 1 };
enum CursorOptionEnum { adBookmark = 0x2000 };
enum PersistFormatEnum { adPersistADTG = 0 };
enum StringFormatEnum { adClipString = 2 };
enum CompareEnum { adCompareEqual = 1 };
enum ResyncEnum { adResyncAllValues = 2 };
enum SeekEnum { adSeekFirstEQ = 1 };
enum FieldAttributeEnum { adFldUnspecified = -1 };

// IUnknown has three methods and IDispatch four, so get_Properties is slot 7 counted from 0, and
// the first method of an interface derived from this one is slot 8.
struct _ADO : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Properties(Properties** ppvObject) = 0;
};

// GetCount is not virtual and so takes no slot. The virtual methods must keep their order and
// number: get_Count is slot 7, raw__NewEnum 8, raw_Refresh 9.
struct _Collection : IDispatch {
    long GetCount();

    virtual HRESULT STDMETHODCALLTYPE get_Count(long* c) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw__NewEnum(IUnknown** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Refresh() = 0;
};

// Derives from _ADO, so get_ConnectionString is slot 8 and raw_OpenSchema slot 35. Leaving out or
// moving an unused method would make the calls after it land in the wrong function.
struct Connection15 : _ADO {
    HRESULT Close();
    HRESULT Open(_bstr_t ConnectionString, _bstr_t UserID, _bstr_t Password, long Options);

    virtual HRESULT STDMETHODCALLTYPE get_ConnectionString(BSTR* pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ConnectionString(BSTR pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CommandTimeout(long* plTimeout) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CommandTimeout(long plTimeout) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ConnectionTimeout(long* plTimeout) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ConnectionTimeout(long plTimeout) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Version(BSTR* pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Execute(BSTR CommandText, VARIANT* RecordsAffected, long Options,
                                                  _Recordset** ppiRset) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_BeginTrans(long* TransactionLevel) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_CommitTrans() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_RollbackTrans() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Open(BSTR ConnectionString, BSTR UserID, BSTR Password, long Options) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Errors(Errors** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefaultDatabase(BSTR* pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DefaultDatabase(BSTR pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsolationLevel(IsolationLevelEnum* Level) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsolationLevel(IsolationLevelEnum Level) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Attributes(long* plAttr) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Attributes(long plAttr) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CursorLocation(CursorLocationEnum* plCursorLoc) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CursorLocation(CursorLocationEnum plCursorLoc) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Mode(ConnectModeEnum* plMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Mode(ConnectModeEnum plMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Provider(BSTR* pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Provider(BSTR pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_State(long* plObjState) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_OpenSchema(SchemaEnum Schema, VARIANT Restrictions, VARIANT SchemaID,
                                                     _Recordset** pprset) = 0;
};

struct _Connection : Connection15 {
    // Lands in slot 36, directly after those of Connection15, whose own slots stay as they are.
    virtual HRESULT STDMETHODCALLTYPE raw_Cancel() = 0;
};

// ADO creates the object and this type only describes it, so no data member or virtual destructor
// may be added; the wrappers are plain functions and leave the layout alone.
struct Recordset15 : _ADO {
    FieldsPtr GetFields();
    ADO_LONGPTR GetRecordCount();
    HRESULT MoveNext();
    HRESULT Close();
    HRESULT Open(const _variant_t& Source, const _variant_t& ActiveConnection, CursorTypeEnum CursorType,
                 LockTypeEnum LockType, long Options);

    virtual HRESULT STDMETHODCALLTYPE get_AbsolutePosition(PositionEnum_Param* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AbsolutePosition(PositionEnum_Param pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_ActiveConnection(IDispatch* pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ActiveConnection(VARIANT pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ActiveConnection(VARIANT* pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BOF(VARIANT_BOOL* pb) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bookmark(VARIANT* pvBookmark) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Bookmark(VARIANT pvBookmark) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CacheSize(long* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CacheSize(long pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CursorType(CursorTypeEnum* plCursorType) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CursorType(CursorTypeEnum plCursorType) = 0;
    // Renamed because EOF is a macro in <cstdio> and the preprocessor would replace it. True is
    // VARIANT_TRUE, which is -1, so test against VARIANT_FALSE instead of comparing with TRUE. No
    // wrapper raises errors for it; the caller checks the HRESULT.
    virtual HRESULT STDMETHODCALLTYPE get_EndOfFile(VARIANT_BOOL* pb) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Fields(Fields** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LockType(LockTypeEnum* plLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_LockType(LockTypeEnum plLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MaxRecords(ADO_LONGPTR* plMaxRecords) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MaxRecords(ADO_LONGPTR plMaxRecords) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RecordCount(ADO_LONGPTR* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_Source(IDispatch* pvSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Source(BSTR pvSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Source(VARIANT* pvSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_AddNew(VARIANT FieldList, VARIANT Values) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_CancelUpdate() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Delete(AffectEnum AffectRecords) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_GetRows(long Rows, VARIANT Start, VARIANT Fields, VARIANT* pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Move(ADO_LONGPTR NumRecords, VARIANT Start) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_MoveNext() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_MovePrevious() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_MoveFirst() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_MoveLast() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Open(VARIANT Source, VARIANT ActiveConnection, CursorTypeEnum CursorType,
                                               LockTypeEnum LockType, long Options) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Requery(long Options) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw__xResync(AffectEnum AffectRecords) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Update(VARIANT Fields, VARIANT Values) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AbsolutePage(PositionEnum_Param* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AbsolutePage(PositionEnum_Param pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_EditMode(EditModeEnum* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Filter(VARIANT* Criteria) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Filter(VARIANT Criteria) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PageCount(ADO_LONGPTR* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PageSize(long* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PageSize(long pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Sort(BSTR* Criteria) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Sort(BSTR Criteria) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Status(long* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_State(long* plObjState) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw__xClone(_Recordset** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_UpdateBatch(AffectEnum AffectRecords) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_CancelBatch(AffectEnum AffectRecords) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CursorLocation(CursorLocationEnum* plCursorLoc) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CursorLocation(CursorLocationEnum plCursorLoc) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_NextRecordset(VARIANT* RecordsAffected, _Recordset** ppiRs) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Supports(CursorOptionEnum CursorOptions, VARIANT_BOOL* pb) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Collect(VARIANT Index, VARIANT* pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Collect(VARIANT Index, VARIANT pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MarshalOptions(MarshalOptionsEnum* peMarshal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MarshalOptions(MarshalOptionsEnum peMarshal) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Find(BSTR Criteria, ADO_LONGPTR SkipRecords,
                                               SearchDirectionEnum SearchDirection, VARIANT Start) = 0;
};

struct Recordset20 : Recordset15 {
    virtual HRESULT STDMETHODCALLTYPE raw_Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DataSource(IUnknown** ppunkDataSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_DataSource(IUnknown* ppunkDataSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw__xSave(BSTR FileName, PersistFormatEnum PersistFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ActiveCommand(IDispatch** ppCmd) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_StayInSync(VARIANT_BOOL pbStayInSync) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_StayInSync(VARIANT_BOOL* pbStayInSync) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_GetString(StringFormatEnum StringFormat, long NumRows, BSTR ColumnDelimeter,
                                                    BSTR RowDelimeter, BSTR NullExpr, BSTR* pRetString) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DataMember(BSTR* pbstrDataMember) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DataMember(BSTR pbstrDataMember) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_CompareBookmarks(VARIANT Bookmark1, VARIANT Bookmark2,
                                                           CompareEnum* pCompare) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Clone(LockTypeEnum LockType, _Recordset** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Resync(AffectEnum AffectRecords, ResyncEnum ResyncValues) = 0;
};

struct Recordset21 : Recordset20 {
    virtual HRESULT STDMETHODCALLTYPE raw_Seek(VARIANT KeyValues, SeekEnum SeekOption) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Index(BSTR pbstrIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Index(BSTR* pbstrIndex) = 0;
};

// The interface that _RecordsetPtr holds and raw_Execute returns. raw_Save is a further slot
// beside raw__xSave, and takes a VARIANT destination where the older one takes a file name.
struct _Recordset : Recordset21 {
    virtual HRESULT STDMETHODCALLTYPE raw_Save(VARIANT Destination, PersistFormatEnum PersistFormat) = 0;
};

struct Fields15 : _Collection {
    // By position (VT_I2, VT_I4, VT_INT) or by name (VT_BSTR).
    FieldPtr GetItem(const _variant_t& Index);

    // _Collection ends at slot 9, so this is slot 10.
    virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT Index, Field** ppvObject) = 0;
};

struct Fields20 : Fields15 {
    virtual HRESULT STDMETHODCALLTYPE raw__Append(BSTR Name, DataTypeEnum Type, ADO_LONGPTR DefinedSize,
                                                  FieldAttributeEnum Attrib) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Delete(VARIANT Index) = 0;
};

struct Fields : Fields20 {
    // Differs from raw__Append of Fields20 in taking a value as well, and has a slot of its own.
    virtual HRESULT STDMETHODCALLTYPE raw_Append(BSTR Name, DataTypeEnum Type, ADO_LONGPTR DefinedSize,
                                                 FieldAttributeEnum Attrib, VARIANT FieldValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Update() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Resync(ResyncEnum ResyncValues) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_CancelUpdate() = 0;
};

// Reading a field uses slots 11 to 13: get_Name, get_Type and get_Value. Setters such as put_Type
// stand at the end, away from their getters; pairing them up would shift the slots in between.
struct Field20 : _ADO {
    _bstr_t GetName();
    DataTypeEnum GetType();
    _variant_t GetValue();

    virtual HRESULT STDMETHODCALLTYPE get_ActualSize(ADO_LONGPTR* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Attributes(long* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefinedSize(ADO_LONGPTR* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Type(DataTypeEnum* pDataType) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(VARIANT* pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Value(VARIANT pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Precision(unsigned char* pbPrecision) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NumericScale(unsigned char* pbNumericScale) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_AppendChunk(VARIANT Data) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_GetChunk(long Length, VARIANT* pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OriginalValue(VARIANT* pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_UnderlyingValue(VARIANT* pvar) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DataFormat(IUnknown** ppiDF) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_DataFormat(IUnknown* ppiDF) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Precision(unsigned char pbPrecision) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_NumericScale(unsigned char pbNumericScale) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Type(DataTypeEnum pDataType) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DefinedSize(ADO_LONGPTR pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Attributes(long pl) = 0;
};

struct Field : Field20 {
    virtual HRESULT STDMETHODCALLTYPE get_Status(long* pFStatus) = 0;
};

// The wrappers.

inline long _Collection::GetCount() {
    long result = 0;
    HRESULT hr = get_Count(&result);
    // FAILED looks only at the sign of the code. _com_issue_errorex picks up the error object if
    // the interface supports one, then raises _com_error and does not come back, so the return
    // below is reached on success alone. __uuidof(this) is the id of _Collection, the static type,
    // whatever interface the object was fetched as.
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return result;
}

// Closing a connection that is not open fails with adErrObjectClosed and therefore throws, which
// matters in cleanup code and destructors.
inline HRESULT Connection15::Close() {
    HRESULT hr = raw_Close();
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return hr;
}

// The strings are taken by value, so the BSTRs lent to raw_Open live until it has returned; ADO
// does not free them.
inline HRESULT Connection15::Open(_bstr_t ConnectionString, _bstr_t UserID, _bstr_t Password, long Options) {
    HRESULT hr = raw_Open(ConnectionString, UserID, Password, Options);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return hr;
}

inline FieldsPtr Recordset15::GetFields() {
    Fields* result = nullptr;
    HRESULT hr = get_Fields(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    // get_Fields hands over a reference that is already counted. false tells the smart pointer to
    // take it without AddRef; with true the count would stay one too high and the collection would
    // not be freed.
    return FieldsPtr(result, false);
}

// A cursor that cannot count its rows answers -1 with a success code, so nothing is thrown; check
// for that before using the result as a size or a loop limit.
inline ADO_LONGPTR Recordset15::GetRecordCount() {
    ADO_LONGPTR result = 0;
    HRESULT hr = get_RecordCount(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return result;
}

// Stepping off the last row succeeds and turns the end-of-file flag on; a further step from there
// fails with adErrNoCurrentRecord and throws. Loops therefore test get_EndOfFile before reading a
// row.
inline HRESULT Recordset15::MoveNext() {
    HRESULT hr = raw_MoveNext();
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return hr;
}

// The object stays valid and may be opened again. A recordset already closed makes this throw with
// adErrObjectClosed.
inline HRESULT Recordset15::Close() {
    HRESULT hr = raw_Close();
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return hr;
}

inline HRESULT Recordset15::Open(const _variant_t& Source, const _variant_t& ActiveConnection,
                                 CursorTypeEnum CursorType, LockTypeEnum LockType, long Options) {
    // Each _variant_t is passed as its VARIANT base, a shallow copy: the callee only reads it, and
    // the caller's _variant_t stays the owner of the string or interface inside.
    HRESULT hr = raw_Open(Source, ActiveConnection, CursorType, LockType, Options);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return hr;
}

// An unknown name or a position out of range gives adErrItemNotFound: 3265 is 0xCC1, so the
// _com_error carries 0x800A0CC1. Positions count from 0.
inline FieldPtr Fields15::GetItem(const _variant_t& Index) {
    Field* result = nullptr;
    HRESULT hr = get_Item(Index, &result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    // Takes over the reference from get_Item, as GetFields does.
    return FieldPtr(result, false);
}

inline _bstr_t Field20::GetName() {
    BSTR result = nullptr;
    HRESULT hr = get_Name(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    // Here false means do not copy: the _bstr_t takes over the string and frees it with its last
    // user. A copy would leave the original BSTR without an owner.
    return _bstr_t(result, false);
}

inline DataTypeEnum Field20::GetType() {
    DataTypeEnum result = adEmpty;
    HRESULT hr = get_Type(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return result;
}

inline _variant_t Field20::GetValue() {
    VARIANT result;
    // An uninitialised VARIANT has an indeterminate type tag; VariantInit sets VT_EMPTY so that
    // get_Value and later clearing do not take garbage for a pointer to free.
    VariantInit(&result);
    HRESULT hr = get_Value(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    // Moves the contents into the _variant_t without copying. A database null arrives as VT_NULL,
    // not as an exception, and converting that to a string or number throws, so callers check vt
    // first.
    return _variant_t(result, false);
}

}  // namespace ADODB
