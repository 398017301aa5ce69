// Error codes of a link and their texts.
#pragma once

namespace ml {

// Text of a link error code; never null.
const char* error_text(long code);

// Errors after which the link cannot go on: the stream is lost or broken.
bool error_is_fatal(long code);

}  // namespace ml
