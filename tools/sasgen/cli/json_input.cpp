#include "json_input.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "recode.h"
#include "sasgen/writer.h"

namespace sasgen::cli {
namespace {

using nlohmann::json;

[[noreturn]] void bad(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

std::string hex_bytes(const json& hex, const std::string& where) {
    if (!hex.is_string() || hex.get_ref<const std::string&>().size() % 2 != 0)
        bad(where, "\"hex\" takes an even number of hex digits");
    const std::string& digits = hex.get_ref<const std::string&>();
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        try {
            std::size_t used = 0;
            const int byte = std::stoi(digits.substr(i, 2), &used, 16);
            if (used != 2) throw std::invalid_argument("partial");
            out.push_back(static_cast<char>(byte));
        } catch (const std::logic_error&) {
            bad(where, "\"" + digits.substr(i, 2) + "\" is not a hex byte");
        }
    }
    return out;
}

// A text is a JSON string (UTF-8, converted to the file's encoding) or {"hex": "..."} (bytes as they are).
std::string text_of(const json& j, const Recoder& recode, const std::string& where) {
    if (j.is_string()) return recode(j.get_ref<const std::string&>(), where);
    if (j.is_object() && j.contains("hex") && j.size() == 1) return hex_bytes(j["hex"], where);
    bad(where, "expected a string or {\"hex\": \"...\"}");
}

std::uint16_t encoding_of(const json& doc) {
    if (!doc.contains("encoding")) return 20;
    const json& e = doc["encoding"];
    if (e.is_number_unsigned() && e.get<std::uint64_t>() <= 0xFFFF) return e.get<std::uint16_t>();
    if (e.is_string()) {
        if (const auto code = encoding_code(e.get_ref<const std::string&>())) return *code;
        bad("encoding", "unknown encoding \"" + e.get<std::string>() + "\" (give its SAS code as a number instead)");
    }
    bad("encoding", "expected a name such as \"utf-8\" or a SAS encoding code");
}

Options options_of(const json& doc) {
    Options o;
    o.encoding = encoding_of(doc);
    if (doc.contains("compression")) {
        const json& c = doc["compression"];
        if (c == "char")
            o.compression = Compression::Char;
        else if (c != "none")
            bad("compression", "expected \"none\" or \"char\"");
    }
    if (doc.contains("page_size")) {
        if (!doc["page_size"].is_number_unsigned()) bad("page_size", "expected a number of bytes");
        o.page_size = doc["page_size"].get<std::uint32_t>();
    }
    if (doc.contains("name")) {
        if (!doc["name"].is_string()) bad("name", "expected a string");
        o.dataset_name = doc["name"].get<std::string>();
    }
    return o;
}

std::vector<Column> columns_of(const json& doc, const Recoder& recode) {
    if (!doc.contains("columns") || !doc["columns"].is_array()) bad("columns", "expected a list of columns");
    std::vector<Column> out;
    for (std::size_t i = 0; i < doc["columns"].size(); ++i) {
        const json& c = doc["columns"][i];
        const std::string where = "columns[" + std::to_string(i) + "]";
        if (!c.is_object() || !c.contains("name")) bad(where, "expected an object with a \"name\"");
        Column col;
        col.name = text_of(c["name"], recode, where + ".name");
        const std::string type = c.value("type", "number");
        if (type == "char") {
            col.type = ColumnType::Text;
            if (!c.contains("width") || !c["width"].is_number_unsigned())
                bad(where, "a char column needs a \"width\" in bytes");
        } else if (type != "number") {
            bad(where + ".type", "expected \"number\" or \"char\"");
        }
        if (c.contains("width")) {
            if (!c["width"].is_number_unsigned()) bad(where + ".width", "expected a number of bytes");
            col.width = c["width"].get<std::uint32_t>();
        }
        if (c.contains("label")) col.label = text_of(c["label"], recode, where + ".label");
        if (c.contains("format")) col.format = text_of(c["format"], recode, where + ".format");
        out.push_back(std::move(col));
    }
    return out;
}

// Numeric cells: a number, null for '.', or ".", "._", ".A" .. ".Z" for that missing value.
Value number_cell(const json& j, const std::string& where) {
    if (j.is_number()) return j.get<double>();
    if (j.is_null()) return MissingNumber{};
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == ".") return MissingNumber{};
        if (s.size() == 2 && s[0] == '.') return MissingNumber{s[1]};
    }
    bad(where, "expected a number, null or a missing value such as \".A\"");
}

}  // namespace

void write_from_json(std::istream& in, const std::filesystem::path& out) {
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(std::string("input is not JSON: ") + e.what());
    }
    if (!doc.is_object()) throw std::runtime_error("input: expected a JSON object");
    const Options options = options_of(doc);
    const Recoder recode(options.encoding);
    const std::vector<Column> columns = columns_of(doc, recode);
    const json empty = json::array();
    const json& rows = doc.contains("rows") ? doc["rows"] : empty;
    if (!rows.is_array()) bad("rows", "expected a list of rows");

    Writer writer(out, columns, options);
    std::vector<std::string> texts(columns.size());
    std::vector<Value> values(columns.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const json& row = rows[r];
        const std::string where = "rows[" + std::to_string(r) + "]";
        if (!row.is_array() || row.size() != columns.size()) {
            bad(where, "expected a list of " + std::to_string(columns.size()) + " values");
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string cell = where + "[" + std::to_string(c) + "]";
            if (columns[c].type == ColumnType::Number) {
                values[c] = number_cell(row[c], cell);
            } else if (row[c].is_null()) {
                values[c] = MissingNumber{};
            } else {
                texts[c] = text_of(row[c], recode, cell);
                values[c] = std::string_view(texts[c]);
            }
        }
        writer.add_row(values);
    }
    writer.finish();
}

}  // namespace sasgen::cli
