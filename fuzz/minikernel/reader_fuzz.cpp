// Fuzz target: any text through the minikernel's reader. It must answer an
// expression or say why not, and what it reads must print as InputForm that
// reads back as the same expression.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "language/reader.h"
#include "printers/input_form.h"
#include "test_code_pages.h"

namespace {

const minikernel::testing::Latin1CodePage kLatin1;
const minikernel::testing::ShiftJisCodePage kShiftJis;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the code page: two-byte characters change where strings end.
    const minikernel::CodePage& codePage =
        data[0] % 2 == 0 ? static_cast<const minikernel::CodePage&>(kLatin1) : kShiftJis;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const minikernel::ReadResult read = minikernel::ReadExpression(text, codePage);
    if (read.expression && !read.error.empty()) __builtin_trap();
    if (!read.expression) {
        return 0;
    }
    const std::string printed = minikernel::InputFormText(*read.expression, codePage);
    const minikernel::ReadResult again = minikernel::ReadExpression(printed, codePage);
    // The printed form spells out what the input may have nested more cheaply (a = b = c as Set[a, Set[b, c]]).
    if (!again.expression && again.error.starts_with("expression nested too deeply")) {
        return 0;
    }
    if (!again.expression || !(*again.expression == *read.expression)) __builtin_trap();
    return 0;
}
