#include "ado_provider.h"
#include "host_files.h"
#include "locations.h"
#include "sas_provider.h"
#include "table.h"

namespace sas {
namespace {

class LocalSession final : public ado::Session {
  public:
    explicit LocalSession(std::string dataSource) : dataSource_(std::move(dataSource)) {}

    std::unique_ptr<ado::Table> OpenTable(std::u16string_view name) override {
        const std::string hostPath = provider::TableFileOf(dataSource_, provider::Narrow(name));
        return std::make_unique<provider::DataSetTable>(hostPath, provider::HostFileName(hostPath));
    }

  private:
    std::string dataSource_;  // ANSI code page text, as given
};

class LocalProvider final : public ado::Provider {
  public:
    std::unique_ptr<ado::Session> Connect(const ado::ConnectionProperties& properties) override {
        const auto found = properties.find(u"data source");
        const std::string dataSource = found == properties.end() ? std::string() : provider::Narrow(found->second);
        provider::DirectoryOf(dataSource);
        return std::make_unique<LocalSession>(dataSource);
    }
};

}  // namespace

void RegisterLocalProvider() {
    ado::RegisterProvider(kLocalProviderProgId, [] { return std::make_unique<LocalProvider>(); });
}

}  // namespace sas
