/*
 * Maps the name of a packet head to its type number by a linear search of a constant table, after
 * a quick test that turns away names which cannot be in it. The match is exact and case-sensitive.
 */
#include "packets.h"

#include "mathlink.h"

namespace ml {
namespace {
struct PacketHead {
    std::string_view head;
    int type;
};
constexpr PacketHead kPacketHeads[] = {
    {"CallPacket", CALLPKT},
    {"EvaluatePacket", EVALUATEPKT},
    {"ReturnPacket", RETURNPKT},
    {"SuspendPacket", SUSPENDPKT},
    {"ResumePacket", RESUMEPKT},
    {"InputPacket", INPUTPKT},
    {"TextPacket", TEXTPKT},
    {"ReturnTextPacket", RETURNTEXTPKT},
    {"MessagePacket", MESSAGEPKT},
    {"MenuPacket", MENUPKT},
    {"InputNamePacket", INPUTNAMEPKT},
    {"OutputNamePacket", OUTPUTNAMEPKT},
    {"SyntaxPacket", SYNTAXPKT},
    {"DisplayPacket", DISPLAYPKT},
    {"DisplayEndPacket", DISPLAYENDPKT},
    {"EnterTextPacket", ENTERTEXTPKT},
    {"EnterExpressionPacket", ENTEREXPRPKT},
    {"ReturnExpressionPacket", RETURNEXPRPKT},
    {"BeginDialogPacket", BEGINDLGPKT},
    {"EndDialogPacket", ENDDLGPKT},
};
}  // namespace

int packet_type(std::string_view head) {
    // The shortest heads in the table, such as "CallPacket", have 10 letters. A new entry that is
    // shorter or does not end in "Packet" would never be found unless this test changes too.
    if (head.size() < 10 || !head.ends_with("Packet")) return 0;
    for (const auto& p : kPacketHeads)
        if (p.head == head) return p.type;
    return 0;
}

}  // namespace ml
