// The functions this program serves, by definition index.
#pragma once

#include <cstdint>

#include "mathlink.h"

struct DefinitionEntry {
    // Arguments the call's List must hold; negative: the dispatcher reads
    // nothing before the handler.
    int32_t argumentCount;
    // Nonzero: argumentCount is a minimum rather than an exact count.
    int32_t countIsMinimum;
    // Nonzero when it answered the call (without ending the packet).
    int32_t (*handler)(MLINK link);
    const char* functionName;
};

extern const DefinitionEntry DefinitionTable[];
extern const uint32_t DefinitionCount;
