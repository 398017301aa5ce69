#include "install_definitions.h"

#include <cstring>

#include "evaluation_strings.h"
#include "message_texts.h"

namespace {

// The first piece of text number index, or nullptr when the list ends before it.
const char* const* FindEvaluationString(int index) {
    const char* const* piece = EvaluationStrings;
    for (int skipped = 0; skipped < index; ++skipped) {
        if (*piece == nullptr) {
            return nullptr;
        }
        while (*piece != nullptr) {
            ++piece;
        }
        ++piece;
    }
    return *piece == nullptr ? nullptr : piece;
}

}  // namespace

int SendEvaluationString(MLINK link, int index) {
    if (index < 0) {
        return 0;
    }
    const char* const* first = FindEvaluationString(index);
    if (first == nullptr) {
        return 0;
    }
    long total = 0;
    for (const char* const* piece = first; *piece != nullptr; ++piece) {
        total += static_cast<long>(std::strlen(*piece));
    }
    MLPutNext(link, MLTKSTR);
    long toCome = total;
    for (const char* const* piece = first; *piece != nullptr; ++piece) {
        const long length = static_cast<long>(std::strlen(*piece));
        toCome -= length;
        MLPut8BitCharacters(link, toCome, reinterpret_cast<const unsigned char*>(*piece), length);
    }
    return MLError(link) == MLEOK ? 1 : 0;
}

int InstallDefinitions(MLINK link) {
    if (!MLConnect(link)) {
        return 0;
    }
    MLPutFunction(link, "DefineExternal", 3);
    MLPutString(link, "Veldrin[s_String]");
    MLPutString(link, "{ s }");
    MLPutInteger(link, 0);
    if (MLError(link) != MLEOK) {
        return 0;
    }
    for (int index = 0; index < evaluationStringCount; ++index) {
        if (!SendEvaluationString(link, index)) {
            return 0;
        }
    }
    if (!MLPutSymbol(link, "End")) {
        return 0;
    }
    return MLFlush(link);
}
