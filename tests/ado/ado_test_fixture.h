// What every ADO test needs: a COM apartment, a provider under
// SAS.LocalProvider.1, and proof that nothing of the test stays alive.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "com_standin.h"
#include "memory_provider.h"
#include "msado15.h"

class AdoTest : public testing::Test {
  protected:
    static constexpr const char16_t* kConnection = u"Provider=SAS.LocalProvider.1; Data Source=C:\\data";

    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        objects_ = com::LiveObjectCount();
        strings_ = com::LiveStringCount();
        provider_.emplace("SAS.LocalProvider.1", source_);
    }
    void TearDown() override {
        provider_.reset();
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(com::LiveObjectCount(), objects_) << "a COM object of the test is still alive";
        EXPECT_EQ(com::LiveStringCount(), strings_) << "a BSTR of the test is still alive";
        EXPECT_EQ(source_.log.liveSessions, 0) << "a provider session is still open";
        EXPECT_EQ(source_.log.liveTables, 0) << "a provider table is still open";
        CoUninitialize();
    }

    ADODB::_ConnectionPtr OpenConnection(const char16_t* connectionString = kConnection) {
        ADODB::_ConnectionPtr connection;
        EXPECT_EQ(connection.CreateInstance(__uuidof(ADODB::Connection)), S_OK);
        connection->Open(connectionString, _bstr_t(), _bstr_t(), 0);
        return connection;
    }

    ADODB::_RecordsetPtr OpenTable(ADODB::_ConnectionPtr& connection, const char16_t* table) {
        ADODB::_RecordsetPtr recordset;
        EXPECT_EQ(recordset.CreateInstance(__uuidof(ADODB::Recordset)), S_OK);
        recordset->Open(_variant_t(table), _variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr())),
                        ADODB::adOpenStatic, ADODB::adLockBatchOptimistic, ADODB::adCmdTableDirect);
        return recordset;
    }

    testsupport::MemoryDataSource source_;

  private:
    std::optional<testsupport::ScopedMemoryProvider> provider_;
    long objects_ = 0, strings_ = 0;
};

// Runs a call that must fail; gives its HRESULT and description.
template <typename Call>
std::pair<HRESULT, std::u16string> FailureOf(Call&& call) {
    try {
        call();
    } catch (const _com_error& e) {
        const _bstr_t description = e.Description();
        return {e.Error(), description.length() ? std::u16string(static_cast<const OLECHAR*>(description)) : u""};
    }
    ADD_FAILURE() << "the call did not fail";
    return {S_OK, u""};
}

constexpr HRESULT AdoError(ADODB::ErrorValueEnum code) {
    return static_cast<HRESULT>(0x800A0000UL | code);
}
