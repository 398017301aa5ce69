// Registers the provider at start-up in every program that links the library whole.
#include "sas_provider.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    sas::RegisterLocalProvider();
    return true;
}();

}  // namespace
