// A data set written by sasgen, as bytes, for tests that damage or inspect it.
#pragma once

#include <cstdint>
#include <vector>

#include "file_contents.h"
#include "sasgen/writer.h"
#include "scratch_folder.h"

namespace sas::testing {

inline std::vector<std::uint8_t> WrittenDataSet(const std::vector<sasgen::Column>& columns,
                                                const std::vector<std::vector<sasgen::Value>>& rows,
                                                const sasgen::Options& options = {}) {
    const veldrin::testing::ScratchFolder folder;
    const auto path = folder.path() / "written.sas7bdat";
    {
        sasgen::Writer writer(path, columns, options);
        for (const auto& row : rows) writer.add_row(row);
        writer.finish();
    }
    return veldrin::testing::ReadFileBytes(path);
}

}  // namespace sas::testing
