// Whether the server may be unloaded: no object of it is alive and no client
// holds it locked (IClassFactory::LockServer).
#include "live_objects.h"

#include <atomic>

#include "com_object.h"

namespace {

std::atomic<long> liveObjects{0};
std::atomic<long> serverLocks{0};

}  // namespace

namespace com::detail {

void ObjectCreated() {
    ++liveObjects;
}

void ObjectDestroyed() {
    --liveObjects;
}

}  // namespace com::detail

namespace ado::server {

void LockServer(bool lock) {
    serverLocks += lock ? 1 : -1;
}

bool ServerInUse() {
    return liveObjects > 0 || serverLocks > 0;
}

}  // namespace ado::server
