#include "call_answer.h"

#include <string>

#include "link_state.h"
#include "narrow_text.h"
#include "report_failure.h"
#include "veldrin_error.h"
#include "vlnk_abandon_packet.h"

void ReportCallFailure(CallAnswer& answer, int code, const char* detail) {
    if (answer.reported) {
        return;
    }
    if (answer.begun) {
        // A refused put leaves its error on the link; while it stands, nothing
        // more could be written, neither the abandon mark nor the report.
        if (MLError(callLink) != MLEOK) {
            MLClearError(callLink);
        }
        // The answer's list announced its length, so a short one cannot be ended:
        // the packet is taken back, and the report goes as a packet of its own.
        // A link library without this operation: docs/link-protocol.md.
        VlnkAbandonPacket(callLink);
        answer.begun = false;
    }
    ReportFailure(code, detail);
    answer.reported = true;
}

void ReportReadingFailure(CallAnswer& answer, const _com_error& error) {
    std::string detail;
    try {
        _bstr_t description = error.Description();
        if (description.length() != 0) {
            NarrowFromWide(description.GetBSTR(), description.length(), detail);
        }
    } catch (const _com_error&) {
        // A description that cannot be had or converted: the report goes without it.
        detail.clear();
    }
    ReportCallFailure(answer, UnableToOpenSASDS, detail.empty() ? nullptr : detail.c_str());
}
