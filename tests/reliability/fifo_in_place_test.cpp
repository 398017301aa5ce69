// A FIFO renamed into a data set's place after the checks that found a file:
// opening it must not wait for a writer that never comes, for then the
// program would hang, deaf to the signals that close it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "sas/dataset.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

TEST(FifoInPlace, IsRefusedAtOnceAsNoRegularFile) {
    ScratchFolder dir;
    const std::string fifo = (dir.path() / "x.sas7bdat").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            ::alarm(60);  // an open that waits ends here, killed
            try {
                sas::DataSet::Open(fifo, "x.sas7bdat");
            } catch (const sas::FormatError& error) {
                std::fprintf(stderr, "%s\n", error.what());
                std::_Exit(0);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "x.sas7bdat: not a regular file");
}

}  // namespace
}  // namespace veldrin::testing
