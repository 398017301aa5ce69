// The loop every conversion shares: iconv over the whole input, counting or
// writing, with the caller's answer to each unconvertible sequence.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "converters.h"
#include "winerror.h"

namespace win32::nls {

// Puts what iconv holds back (a character a combining mark may still follow,
// the shift back to the initial state) into output, leaving the initial state.
template <typename Output>
DWORD FlushIconv(iconv_t descriptor, Output& output) {
    for (;;) {
        const IconvStep step = RunIconvFlush(descriptor, output.Window());
        output.Commit(step.produced);
        if (step.stop == IconvStep::Stop::Done) return ERROR_SUCCESS;
        if (!output.MakeRoom()) return ERROR_INSUFFICIENT_BUFFER;
    }
}

// unconvertible(position, skip) handles the sequence at input[position]: it
// puts a replacement and sets how many bytes it stands for, or returns the
// error that ends the conversion. Returns ERROR_SUCCESS or that error.
template <typename Output, typename Unconvertible>
DWORD ConvertWhole(iconv_t descriptor, std::span<const char> input, Output& output, Unconvertible&& unconvertible) {
    ResetIconv(descriptor);  // an earlier conversion may have ended mid-text
    std::size_t position = 0;
    for (;;) {
        const IconvStep step = RunIconv(descriptor, input.subspan(position), output.Window());
        output.Commit(step.produced);
        position += step.consumed;
        if (step.stop == IconvStep::Stop::OutputFull) {
            if (!output.MakeRoom()) return ERROR_INSUFFICIENT_BUFFER;
            continue;
        }
        // What is held back comes before the replacement, or ends the text.
        if (const DWORD error = FlushIconv(descriptor, output); error != ERROR_SUCCESS) return error;
        if (step.stop == IconvStep::Stop::Done) return ERROR_SUCCESS;
        std::size_t skip = 0;
        if (const DWORD error = unconvertible(position, skip); error != ERROR_SUCCESS) return error;
        position = std::min(position + skip, input.size());
    }
}

}  // namespace win32::nls
