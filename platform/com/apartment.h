// Inside the COM stand-in: whether the calling thread has entered COM.
#pragma once

#include "objbase.h"

namespace com {
bool ThreadInApartment();
}
