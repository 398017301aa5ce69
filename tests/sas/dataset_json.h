// A data set as the corpus answers are written: [[names...], [values...], ...].
#pragma once

#include <nlohmann/json.hpp>

#include "sas/cursor.h"
#include "sas/dataset.h"
#include "sas/text_decoder.h"

namespace sas::testing {

// Turns an open data set into the lists the corpus answers use. The column names go in first, then
// a cursor adds the rows in file order, with one decoder for the data set's encoding turning names
// and texts into UTF-8. Missing numbers and empty texts both become null.
inline nlohmann::json ToJson(const DataSet& dataSet) {
    nlohmann::json answer = nlohmann::json::array();
    const auto& columns = dataSet.Columns();
    // Without rows the result is [], with no names list, so callers must not rely on element 0.
    if (columns.empty() || dataSet.RowCount() == 0) return answer;
    TextDecoder decoder(dataSet.TextEncoding());
    nlohmann::json names = nlohmann::json::array();
    for (const Column& column : columns) names.push_back(decoder.ToUtf8(column.name));
    answer.push_back(std::move(names));
    Cursor cursor(dataSet);
    while (cursor.Next()) {
        nlohmann::json row = nlohmann::json::array();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].kind == ColumnKind::Number) {
                double value;
                row.push_back(cursor.Number(c, value) ? nlohmann::json(value) : nlohmann::json());
            } else {
                const std::string_view text = cursor.Text(c);
                row.push_back(text.empty() ? nlohmann::json() : nlohmann::json(decoder.ToUtf8(text)));
            }
        }
        answer.push_back(std::move(row));
    }
    return answer;
}

}  // namespace sas::testing
