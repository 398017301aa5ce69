// The providers, by ProgID.
#include "provider_registry.h"

#include <mutex>

namespace ado {

namespace {

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Built on first use, so providers may register from static initialisers.
struct Registry {
    std::mutex mutex;
    std::map<std::string, ProviderFactory> factories;
};

Registry& Providers() {
    static Registry registry;
    return registry;
}

}  // namespace

ProviderFactory RegisterProvider(const std::string& progId, ProviderFactory factory) {
    Registry& registry = Providers();
    std::lock_guard lock(registry.mutex);
    ProviderFactory& slot = registry.factories[Lowered(progId)];
    ProviderFactory previous = std::move(slot);
    slot = std::move(factory);
    return previous;
}

ProviderFactory detail::FindProvider(std::string_view progId) {
    Registry& registry = Providers();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.factories.find(Lowered(progId));
    return found != registry.factories.end() ? found->second : ProviderFactory{};
}

}  // namespace ado
