// Makes the kernel issue Veldrin::<tag> for a failed call and answers $Failed.
#pragma once

#include <string>

// The message tag of a failure code; codes outside 129..136 take "unknownError".
const char* MessageTagOf(int code);

// The kernel text that issues the message, with the detail (if any, and not
// empty) appended as one string literal that nothing in it can break out of.
std::string FailureRequestText(int code, const char* detail);

// Leaves the answer packet open: the dispatcher ends it.
void ReportFailure(int code, const char* detail = nullptr);
