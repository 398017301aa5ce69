// The directory that the program names as Data Source is the one the provider
// gets: the connection string's rules must give it back exactly.
#include <gtest/gtest.h>

#include <string>

#include "memory_provider.h"
#include "table_reading.h"

namespace {

TEST(DataSource, ReachesTheProviderExactlyAsTheDirectoryStands) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    testsupport::MemoryDataSource source;
    {
        testsupport::ScopedMemoryProvider provider("SAS.LocalProvider.1", source);
        // What the rules would cut, end or unquote, and what they leave alone.
        const std::string directories[] = {
            "C:\\data",     "C:\\sp ", "C:\\sp\t", " sp",      "\tsp",    "C:\\cr\r", "C:\\lf\n", "C:\\a;b",
            "C:\\q'uo\"te", "\"",      "'",        "C:\\x\" ", "C:\\a=b", "C:",       "",
        };
        for (const std::string& directory : directories) {
            SCOPED_TRACE("directory [" + directory + "]");
            TableReadingObjects objects;
            PrepareTableReading(objects, directory);
            ASSERT_NO_THROW(OpenConnection(objects)) << objects.connectionString;
            ASSERT_FALSE(source.log.connections.empty());
            EXPECT_EQ(source.log.connections.back().at(u"data source"),
                      std::u16string(directory.begin(), directory.end()))
                << objects.connectionString;
            objects.connection->Close();
        }
    }
    CoUninitialize();
}

}  // namespace
