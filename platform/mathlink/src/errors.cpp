#include "errors.h"

#include "mathlink_extensions.h"

namespace ml {

const char* error_text(long code) {
    switch (code) {
        case MLEOK: return "everything is fine";
        case MLEDEAD: return "the link died: the peer closed it or the connection broke";
        case MLEGBAD: return "the peer sent data this library cannot read";
        case MLEGSEQ: return "read out of sequence: the next item is of another kind";
        case MLEPBTK: return "MLPutNext was given a token type it cannot start";
        case MLEPSEQ: return "write out of sequence: a string in pieces is incomplete or overfull";
        case MLEMEM: return "out of memory";
        case MLEACCEPT: return "could not accept a connection on the link";
        case MLECONNECT: return "could not connect to the link's peer";
        case MLECLOSED: return "the link is closed";
        case MLEGETENDPACKET: return "read past the end of the packet";
        case MLEABORT: return "the wait was ended by the yield function";
        case MLEBADPARAM: return "a bad argument was passed to the link library";
        case MLEINIT: return "the link environment is missing";
        case MLEARGV: return "bad or missing link options";
        case MLEPROTOCOL: return "unknown link protocol";
        case MLEMODE: return "unknown link mode";
        case MLELAUNCH: return "the program to launch could not be started or exited before connecting";
        case MLENAMETAKEN: return "the link name is already in use";
        case MLEBADNAME: return "bad link name";
        case MLEBADHOST: return "unknown host";
        case MLEHANDSHAKE: return "the peer does not speak this link protocol";
        case MLEABANDONED: return "the sender abandoned the packet";
        case MLEAUTH: return "the peer did not prove that it knows the link's secret";
        default: return "unknown link error code";
    }
}

bool error_is_fatal(long code) {
    switch (code) {
        case MLEDEAD:
        case MLEGBAD:
        case MLEACCEPT:
        case MLECONNECT:
        case MLECLOSED:
        case MLEHANDSHAKE:
        case MLEAUTH:
        case MLEMEM: return true;
        default: return false;
    }
}

}  // namespace ml
