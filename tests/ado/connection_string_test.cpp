// Connection strings by OLE DB's rules, seen from the provider's side.
#include "ado_test_fixture.h"

namespace {

struct ParseCase {
    const char* name;
    const char16_t* connectionString;
    std::u16string dataSource;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ConnectionString : public AdoTest, public testing::WithParamInterface<ParseCase> {};

TEST_P(ConnectionString, DataSourceReachesTheProviderWhole) {
    ADODB::_ConnectionPtr connection = OpenConnection(GetParam().connectionString);
    ASSERT_EQ(source_.log.connections.size(), 1u);
    const ado::ConnectionProperties& seen = source_.log.connections[0];
    ASSERT_EQ(seen.count(u"data source"), 1u);
    EXPECT_EQ(seen.at(u"data source"), GetParam().dataSource);
    EXPECT_EQ(seen.count(u"provider"), 0u) << "the provider's own name is ADO's business";
    connection->Close();
}

INSTANTIATE_TEST_SUITE_P(
    OleDbRules, ConnectionString,
    testing::Values(
        ParseCase{"Plain", u"Provider=SAS.LocalProvider.1; Data Source=C:\\data", u"C:\\data"},
        ParseCase{"BlanksAroundDropped", u"  Provider = SAS.LocalProvider.1 ;  Data Source =  C:\\my data  ",
                  u"C:\\my data"},
        ParseCase{"KeysIgnoreCase", u"PROVIDER=sas.localprovider.1;DATA SOURCE=C:\\d", u"C:\\d"},
        ParseCase{"SemicolonInDoubleQuotes", u"Provider=SAS.LocalProvider.1; Data Source=\"C:\\a;b\"", u"C:\\a;b"},
        ParseCase{"DoubledDoubleQuote", u"Provider=SAS.LocalProvider.1; Data Source=\"C:\\say \"\"hi\"\"\"",
                  u"C:\\say \"hi\""},
        ParseCase{"SingleQuotes", u"Provider=SAS.LocalProvider.1; Data Source='C:\\it''s;here'", u"C:\\it's;here"},
        ParseCase{"OtherQuoteInsideQuotes", u"Provider=SAS.LocalProvider.1; Data Source=\"C:\\it's\"", u"C:\\it's"},
        ParseCase{"BlanksInsideQuotesKept", u"Provider=SAS.LocalProvider.1; Data Source=\" C:\\x \" ", u" C:\\x "},
        ParseCase{"EmptyPairsSkipped", u";;Provider=SAS.LocalProvider.1;;Data Source=D:;", u"D:"},
        ParseCase{"LaterKeyWins", u"Provider=SAS.LocalProvider.1; Data Source=old; Data Source=new", u"new"},
        ParseCase{"EmptyValue", u"Provider=SAS.LocalProvider.1; Data Source=", u""}),
    [](const testing::TestParamInfo<ParseCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(AdoTest, MalformedStringsFailAndSayWhere) {
    struct Case {
        const char16_t* connectionString;
        const char16_t* says;
    };
    for (const Case c :
         {Case{u"Provider=SAS.LocalProvider.1; Data Source=\"C:\\open", u"without its closing quote at character 43"},
          Case{u"Provider=SAS.LocalProvider.1; Data Source=\"C:\\a\"b", u"text after a closing quote"},
          Case{u"Provider=SAS.LocalProvider.1; Data Source", u"a key without '=' at character 31"},
          Case{u"=x; Provider=SAS.LocalProvider.1", u"an empty key"}}) {
        ADODB::_ConnectionPtr connection;
        ASSERT_EQ(connection.CreateInstance(__uuidof(ADODB::Connection)), S_OK);
        auto [hr, description] = FailureOf([&] { connection->Open(c.connectionString, _bstr_t(), _bstr_t(), 0); });
        EXPECT_EQ(hr, AdoError(ADODB::adErrInvalidArgument));
        EXPECT_NE(description.find(c.says), std::u16string::npos)
            << std::string(description.begin(), description.end());
        EXPECT_EQ(connection->GetState(), ADODB::adStateClosed);
    }
    EXPECT_TRUE(source_.log.connections.empty());
}

TEST_F(AdoTest, UserAndPasswordArgumentsReachTheProvider) {
    ADODB::_ConnectionPtr connection;
    ASSERT_EQ(connection.CreateInstance(__uuidof(ADODB::Connection)), S_OK);
    connection->Open(kConnection, u"me", u"secret", ADODB::adConnectUnspecified);
    ASSERT_EQ(source_.log.connections.size(), 1u);
    EXPECT_EQ(source_.log.connections[0].at(u"user id"), u"me");
    EXPECT_EQ(source_.log.connections[0].at(u"password"), u"secret");
}

TEST_F(AdoTest, MissingProviderIsAnErrorNamingIt) {
    struct Case {
        const char16_t* connectionString;
        const char16_t* says;
    };
    for (const Case c : {Case{u"Provider=No.Such.Provider; Data Source=C:\\data", u"(Provider=No.Such.Provider)"},
                         Case{u"Data Source=C:\\data", u"names no provider"}}) {
        ADODB::_ConnectionPtr connection;
        ASSERT_EQ(connection.CreateInstance(__uuidof(ADODB::Connection)), S_OK);
        auto [hr, description] = FailureOf([&] { connection->Open(c.connectionString, _bstr_t(), _bstr_t(), 0); });
        EXPECT_EQ(hr, AdoError(ADODB::adErrProviderNotFound));
        EXPECT_NE(description.find(c.says), std::u16string::npos);
    }
}

TEST_F(AdoTest, ProviderRefusingTheConnectionGivesItsDescription) {
    source_.failConnect = testsupport::Failure{E_ACCESSDENIED, "C:\\data: \"access\" denied"};
    ADODB::_ConnectionPtr connection;
    ASSERT_EQ(connection.CreateInstance(__uuidof(ADODB::Connection)), S_OK);
    auto [hr, description] = FailureOf([&] { connection->Open(kConnection, _bstr_t(), _bstr_t(), 0); });
    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_EQ(description, u"C:\\data: \"access\" denied");
    EXPECT_EQ(connection->GetState(), ADODB::adStateClosed);
}

TEST_F(AdoTest, TakingOverTheProgIdPutsTheFormerProviderBack) {
    testsupport::MemoryDataSource other;
    {
        testsupport::ScopedMemoryProvider takeover("SAS.LocalProvider.1", other);
        OpenConnection()->Close();
    }
    OpenConnection()->Close();
    EXPECT_EQ(other.log.connections.size(), 1u);
    EXPECT_EQ(source_.log.connections.size(), 1u);
}

}  // namespace
