#include "dispatch_call_packet.h"

#include "definition_table.h"
#include "link_state.h"

namespace {

// Reads the index and the argument list; the entry to run, or nullptr.
const DefinitionEntry* AcceptCallPacket(MLINK link) {
    int index = 0;
    if (!MLGetInteger(link, &index)) {
        return nullptr;
    }
    // Compared unsigned, so a negative index is out of range too.
    if (static_cast<uint32_t>(index) >= DefinitionCount) {
        return nullptr;
    }
    const DefinitionEntry& entry = DefinitionTable[index];
    if (entry.argumentCount < 0) {
        return &entry;
    }
    long length = 0;
    if (!MLCheckFunction(link, "List", &length)) {
        return nullptr;
    }
    if (entry.countIsMinimum == 0 ? length != entry.argumentCount : length < entry.argumentCount) {
        return nullptr;
    }
    return &entry;
}

}  // namespace

int DispatchCallPacket(MLINK link) {
    const DefinitionEntry* entry = AcceptCallPacket(link);
    bool answered = false;
    if (entry != nullptr) {
        callLink = link;
        answered = entry->handler(link) != 0;
    }
    if (!answered) {
        if (!MLClearError(link)) {
            return 0;
        }
        if (!MLPutSymbol(link, "$Failed")) {
            return 0;
        }
    }
    if (!MLEndPacket(link)) {
        return 0;
    }
    if (!MLNewPacket(link)) {
        return 0;
    }
    return 1;
}
