#include <cstdlib>

#include "mathlink.h"
#include "transport.h"

namespace ml {

bool split_tcp_name(const std::string& name, std::string& port, std::string& host, TransportError& error) {
    auto at = name.find('@');
    port = name.substr(0, at);
    host = at == std::string::npos ? "127.0.0.1" : name.substr(at + 1);
    char* end = nullptr;
    long value = std::strtol(port.c_str(), &end, 10);
    if (port.empty() || *end != '\0' || value < 0 || value > 65535 || host.empty()) {
        error = {MLEBADNAME, "TCPIP link name \"" + name + "\" is not port or port@host"};
        return false;
    }
    return true;
}

}  // namespace ml
