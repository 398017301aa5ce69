#pragma once

namespace ado::server {

void LockServer(bool lock);
bool ServerInUse();

}  // namespace ado::server
