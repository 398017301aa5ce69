// The loop both conversion directions share: iconv over the whole input,
// counting or writing, with the caller's answer to each unconvertible sequence.
#pragma once

#include <cstddef>
#include <span>

#include "bounded_output.h"
#include "converters.h"
#include "winerror.h"

namespace win32::nls {

// unconvertible(position, skip) handles the sequence at input[position]: it
// puts a replacement and sets how many bytes it stands for, or returns the
// error that ends the conversion. Returns ERROR_SUCCESS or that error.
template <typename Unit, typename Unconvertible>
DWORD ConvertWhole(iconv_t descriptor, std::span<const char> input, BoundedOutput<Unit>& output,
                   Unconvertible&& unconvertible) {
    std::size_t position = 0;
    while (position < input.size()) {
        const IconvStep step = RunIconv(descriptor, input.subspan(position), output.Window());
        output.Commit(step.produced);
        position += step.consumed;
        if (step.stop == IconvStep::Stop::OutputFull) {
            if (output.Counting()) continue;
            return ERROR_INSUFFICIENT_BUFFER;
        }
        if (step.stop == IconvStep::Stop::Unconvertible) {
            ResetIconv(descriptor);
            std::size_t skip = 0;
            if (const DWORD error = unconvertible(position, skip); error != ERROR_SUCCESS) return error;
            position += skip;
        }
    }
    return ERROR_SUCCESS;
}

}  // namespace win32::nls
