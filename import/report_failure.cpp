#include "report_failure.h"

#include <cstdio>
#include <new>

#include <windows.h>

#include "link_state.h"
#include "mathlink.h"
#include "message_texts.h"
#include "veldrin_error.h"

// Every tag must name a message the kernel learnt at install time.
#define VELDRIN_CHECK_TAG(name, code, tag) static_assert(IsMessageTag(#tag));
VELDRIN_FAILURES(VELDRIN_CHECK_TAG)
#undef VELDRIN_CHECK_TAG
static_assert(IsMessageTag(unknownFailureTag));

const char* MessageTagOf(int code) {
    switch (code) {
#define VELDRIN_TAG_CASE(name, code, tag) \
    case name: return #tag;
        VELDRIN_FAILURES(VELDRIN_TAG_CASE)
#undef VELDRIN_TAG_CASE
        default: return unknownFailureTag;
    }
}

namespace {

// Escapes character by character, so the trail byte 0x5C of a double-byte
// character is never taken for a backslash: escaping it would end the
// literal early in the kernel, which reads the text in the same code page.
void AppendStringLiteral(std::string& text, const char* detail) {
    text += '"';
    for (const char* c = detail; *c != '\0';) {
        const char* next = CharNextA(c);
        if (next == c + 1 && (*c == '\\' || *c == '"')) {
            text += '\\';
        }
        text.append(c, next);
        c = next;
    }
    text += '"';
}

}  // namespace

std::string FailureRequestText(int code, const char* detail) {
    std::string text = "Message[Veldrin::";
    text += MessageTagOf(code);
    text += ']';
    if (detail != nullptr && *detail != '\0') {
        AppendStringLiteral(text, detail);
    }
    return text;
}

void ReportFailure(int code, const char* detail) {
    if (!abortPending) {
        // A report must not fail for want of memory: without room for the
        // detail, the message goes out alone.
        char plain[64];
        std::string text;
        const char* request = plain;
        try {
            text = FailureRequestText(code, detail);
            request = text.c_str();
        } catch (const std::bad_alloc&) {
            std::snprintf(plain, sizeof plain, "Message[Veldrin::%s]", MessageTagOf(code));
        }
        if (MLPutFunction(callLink, "EvaluatePacket", 1) && MLPutFunction(callLink, "ToExpression", 1) &&
            MLPutString(callLink, request)) {
            MLEndPacket(callLink);
        }
        MLNextPacket(callLink);
        MLNewPacket(callLink);
    }
    MLPutSymbol(callLink, "$Failed");
}
