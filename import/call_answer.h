// What one call has put on the link so far, so that a failure is reported
// exactly once and nothing of a partial answer is taken for a result.
#pragma once

#include <comdef.h>

struct CallAnswer {
    // The result expression has begun: a failure from here on must first drop it.
    bool begun = false;
    // The call's one failure report has been made.
    bool reported = false;
};

// Reports the call's failure unless it already has been; drops a begun answer
// first, so the request reaches the kernel as a packet of its own.
void ReportCallFailure(CallAnswer& answer, int code, const char* detail = nullptr);

// Reports a COM error of the reading with the error's description as detail.
void ReportReadingFailure(CallAnswer& answer, const _com_error& error);
