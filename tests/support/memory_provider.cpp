// The in-memory provider behind ScopedMemoryProvider.
#include "memory_provider.h"

#include <memory>

namespace testsupport {

namespace {

// Zeroed whole: clang 14 returns a variant whose value was written narrower
// than 8 bytes into never-written bytes without the value.
VARIANT Holding(VARTYPE vt) {
    VARIANT value{};
    VariantInit(&value);
    value.vt = vt;
    return value;
}

void Raise(const std::optional<Failure>& failure) {
    if (failure) throw ado::ProviderError(failure->hr, failure->description);
}

class Table final : public ado::Table {
  public:
    Table(const MemoryTable& table, MemoryLog& log) : table_(table), log_(log) { ++log_.liveTables; }
    ~Table() override { --log_.liveTables; }

    std::size_t ColumnCount() const override { return table_.columns.size(); }
    const ado::ColumnInfo& Column(std::size_t index) const override { return table_.columns.at(index); }
    std::int64_t RecordCount() const override {
        Raise(table_.failRecordCount);
        return table_.recordCount.value_or(static_cast<std::int64_t>(table_.rows.size()));
    }
    bool Next() override {
        const std::size_t next = started_ ? row_ + 1 : 0;
        if (auto failure = table_.failMoveOnto.find(next); failure != table_.failMoveOnto.end()) Raise(failure->second);
        started_ = true;
        row_ = next;
        return row_ < table_.rows.size();
    }
    void Value(std::size_t column, VARIANT* out) override {
        if (auto failure = table_.failValue.find({row_, column}); failure != table_.failValue.end())
            Raise(failure->second);
        const auto& row = table_.rows.at(row_);
        if (column < row.size()) row[column].CopyTo(out);  // a short row reads as VT_EMPTY
    }

  private:
    const MemoryTable& table_;
    MemoryLog& log_;
    bool started_ = false;
    std::size_t row_ = 0;
};

class Session final : public ado::Session {
  public:
    explicit Session(MemoryDataSource& source) : source_(source) { ++source_.log.liveSessions; }
    ~Session() override { --source_.log.liveSessions; }

    std::unique_ptr<ado::Table> OpenTable(std::u16string_view name) override {
        source_.log.openedTables.emplace_back(name);
        const auto found = source_.tables.find(std::u16string(name));
        if (found == source_.tables.end()) {
            const std::u16string wide(name);
            throw ado::ProviderError(
                E_FAIL, "no table named " + std::string(wide.begin(), wide.end()) + " in the memory data source");
        }
        Raise(found->second.failOpen);
        return std::make_unique<Table>(found->second, source_.log);
    }

  private:
    MemoryDataSource& source_;
};

class Provider final : public ado::Provider {
  public:
    explicit Provider(MemoryDataSource& source) : source_(source) {}
    std::unique_ptr<ado::Session> Connect(const ado::ConnectionProperties& properties) override {
        source_.log.connections.push_back(properties);
        Raise(source_.failConnect);
        return std::make_unique<Session>(source_);
    }

  private:
    MemoryDataSource& source_;
};

}  // namespace

MemoryValue MemoryValue::Empty() {
    return Raw(Holding(VT_EMPTY));
}
MemoryValue MemoryValue::Null() {
    return Raw(Holding(VT_NULL));
}

MemoryValue MemoryValue::Integer(LONG value) {
    VARIANT v = Holding(VT_I4);
    v.lVal = value;
    return Raw(v);
}

MemoryValue MemoryValue::Real(double value) {
    VARIANT v = Holding(VT_R8);
    v.dblVal = value;
    return Raw(v);
}

MemoryValue MemoryValue::Text(std::u16string value) {
    MemoryValue made;
    made.value_ = Holding(VT_BSTR);
    made.text_ = std::move(value);
    return made;
}

MemoryValue MemoryValue::Date(DATE value) {
    VARIANT v = Holding(VT_DATE);
    v.date = value;
    return Raw(v);
}

MemoryValue MemoryValue::Currency(LONGLONG tenThousandths) {
    VARIANT v = Holding(VT_CY);
    v.cyVal.int64 = tenThousandths;
    return Raw(v);
}

MemoryValue MemoryValue::Boolean(bool value) {
    VARIANT v = Holding(VT_BOOL);
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return Raw(v);
}

MemoryValue MemoryValue::Raw(const VARIANT& value) {
    MemoryValue made;
    made.value_ = value;
    return made;
}

void MemoryValue::CopyTo(VARIANT* out) const {
    if (!text_) {
        *out = value_;
        return;
    }
    BSTR text = SysAllocStringLen(text_->data(), static_cast<UINT>(text_->size()));
    if (text == nullptr) throw ado::ProviderError(E_OUTOFMEMORY, "no memory for a text value");
    out->vt = VT_BSTR;
    out->bstrVal = text;
}

ScopedMemoryProvider::ScopedMemoryProvider(std::string progId, MemoryDataSource& source) : progId_(std::move(progId)) {
    previous_ = ado::RegisterProvider(progId_, [&source] { return std::make_unique<Provider>(source); });
}

ScopedMemoryProvider::~ScopedMemoryProvider() {
    ado::RegisterProvider(progId_, std::move(previous_));
}

}  // namespace testsupport
