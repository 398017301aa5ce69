#include "read_everything.h"

#include <string>

#include "sas/cursor.h"
#include "sas/dataset.h"
#include "sas/text_decoder.h"

namespace sas::fuzz {

std::string ReadEverything(const std::uint8_t* data, std::size_t size) {
    try {
        const DataSet dataSet = DataSet::FromBuffer({data, size}, "input.sas7bdat");
        TextDecoder decoder(dataSet.TextEncoding());
        std::u16string text;
        for (const Column& column : dataSet.Columns()) {
            decoder.ToUtf16(column.name, text);
            decoder.ToUtf16(column.label, text);
        }
        Cursor cursor(dataSet);
        const auto& columns = dataSet.Columns();
        while (cursor.Next()) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                double value;
                if (columns[c].kind == ColumnKind::Number) {
                    cursor.Number(c, value);
                } else {
                    decoder.ToUtf16(cursor.Text(c), text);
                }
            }
        }
    } catch (const FormatError& error) {
        return error.what();
    }
    return {};
}

}  // namespace sas::fuzz
