#include "refuse_front_end_role.h"

namespace {

// Module[{me = $ParentLink},
//        $ParentLink = <the resume packet's link>;
//        Message[MessageName[$ParentLink, "notfe"], me];
//        me]
void PutRefusal(MLINK link) {
    MLPutFunction(link, "EvaluatePacket", 1);
    MLPutFunction(link, "Module", 2);
    MLPutFunction(link, "List", 1);
    MLPutFunction(link, "Set", 2);
    MLPutSymbol(link, "me");
    MLPutSymbol(link, "$ParentLink");
    MLPutFunction(link, "CompoundExpression", 3);
    MLPutFunction(link, "Set", 2);
    MLPutSymbol(link, "$ParentLink");
    MLTransferExpression(link, link);
    MLPutFunction(link, "Message", 2);
    MLPutFunction(link, "MessageName", 2);
    MLPutSymbol(link, "$ParentLink");
    MLPutString(link, "notfe");
    MLPutSymbol(link, "me");
    MLPutSymbol(link, "me");
    MLEndPacket(link);
}

}  // namespace

int RefuseFrontEndRole(MLINK link) {
    PutRefusal(link);
    for (;;) {
        const int type = MLNextPacket(link);
        if (type == ILLEGALPKT || type == SUSPENDPKT) {
            break;
        }
        MLNewPacket(link);
    }
    MLNewPacket(link);
    return MLError(link) == MLEOK ? 1 : 0;
}
