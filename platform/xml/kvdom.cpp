// Our XML document library over pugixml: a table of open documents, element handles that are
// pugixml node pointers, locale-free numbers and atomic saving.
#include "platform/xml/kvdom.h"

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "platform/text/cp1252.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pugixml.hpp>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The encodings a document is kept in: the one its declaration names when we can write it back,
// else UTF-8.
enum class Encoding { utf8, latin1, cp1252 };

struct Document {
    pugi::xml_document xml;
    fs::path path;
    Encoding encoding = Encoding::utf8;
};

struct DocumentTable {
    std::mutex mutex;
    std::map<int, std::unique_ptr<Document>> docs;
    int next = 1;
};

DocumentTable& table() {
    static DocumentTable t;
    return t;
}

thread_local std::string t_last_error;
thread_local std::string t_save_reason;

// Readers keep comments and the declaration so a saved template keeps them; a document type
// declaration is dropped unread.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments;
constexpr unsigned kSaveOptions = pugi::format_indent;

Document* find_doc(int handle) {
    DocumentTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.docs.find(handle);
    return it == t.docs.end() ? nullptr : it->second.get();
}

int add_doc(std::unique_ptr<Document> doc) {
    DocumentTable& t = table();
    std::lock_guard lock(t.mutex);
    const int handle = t.next++;
    t.docs.emplace(handle, std::move(doc));
    return handle;
}

pugi::xml_node node_of(KvdomElement element) {
    return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(element));
}

KvdomElement handle_of(pugi::xml_node node) {
    if (!node || node.type() != pugi::node_element) return nullptr;
    return reinterpret_cast<KvdomElement>(node.internal_object());
}

bool matches(pugi::xml_node node, const char* name) {
    return node.type() == pugi::node_element &&
           (!name || !*name || std::strcmp(node.name(), name) == 0);
}

bool is_name_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool is_xml_name(const char* name) {
    if (!name || !is_name_start(static_cast<unsigned char>(*name))) return false;
    for (const char* p = name + 1; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!is_name_start(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    }
    return true;
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Line and column (1-based) of a byte offset, for error messages.
std::string position_text(const char* data, size_t size, ptrdiff_t offset) {
    if (offset < 0) return {};
    const size_t end = std::min(size, static_cast<size_t>(offset));
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (data[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return ", Zeile " + std::to_string(line) + ", Spalte " + std::to_string(column);
}

const char* encoding_name(Encoding encoding) {
    switch (encoding) {
        case Encoding::latin1:
            return "ISO-8859-1";
        case Encoding::cp1252:
            return "windows-1252";
        default:
            return "UTF-8";
    }
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The encoding the declaration at the start of `data` names: nullopt when it names none (or there
// is no declaration); UTF-8 for names we do not write (the document is then written back as UTF-8
// and says so).
std::optional<Encoding> declared_encoding(const char* data, size_t size) {
    const std::string_view text(data, std::min<size_t>(size, 256));
    if (text.substr(0, 5) != "<?xml") return std::nullopt;
    const std::string_view decl = text.substr(0, text.find("?>"));
    const size_t key = decl.find("encoding");
    if (key == std::string_view::npos) return std::nullopt;
    const size_t open = decl.find_first_of("\"'", key);
    if (open == std::string_view::npos) return Encoding::utf8;
    const size_t close = decl.find(decl[open], open + 1);
    if (close == std::string_view::npos) return Encoding::utf8;
    const std::string name = lower(decl.substr(open + 1, close - open - 1));
    if (name == "iso-8859-1" || name == "iso8859-1" || name == "latin1" || name == "latin-1")
        return Encoding::latin1;
    if (name == "windows-1252" || name == "cp1252") return Encoding::cp1252;
    return Encoding::utf8;
}

// A text in UTF-16 or UTF-32, which the parser tells by its byte-order mark or the zero bytes
// of its first characters.
bool wide_text(std::string_view text) {
    const std::string_view head = text.substr(0, 4);
    return head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE") ||
           head.find('\0') != std::string_view::npos;
}

// A document that names no encoding is UTF-8 when it is well-formed UTF-8 throughout (or starts
// with its byte-order mark), else Windows-1252, as every outside file: a database saved by an
// editor in the system's code page keeps its umlauts.
Encoding document_encoding(const char* data, size_t size) {
    if (const std::optional<Encoding> named = declared_encoding(data, size)) return *named;
    const std::string_view text(data, size);
    return wide_text(text) || rumo::file_text_is_utf8(text) ? Encoding::utf8 : Encoding::cp1252;
}

// The declaration names the document's encoding; one is added when the document had none.
void set_declaration(pugi::xml_document& xml, Encoding encoding) {
    pugi::xml_node decl = xml.first_child();
    if (decl.type() != pugi::node_declaration) {
        decl = xml.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
    }
    pugi::xml_attribute enc = decl.attribute("encoding");
    if (!enc) enc = decl.append_attribute("encoding");
    enc.set_value(encoding_name(encoding));
}

// One code point of UTF-8 text from position i (advanced past it); -1 for a malformed byte.
long next_code_point(std::string_view text, size_t& i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int len = b < 0x80           ? 1
                    : (b >> 5) == 0x6  ? 2
                    : (b >> 4) == 0xE  ? 3
                    : (b >> 3) == 0x1E ? 4
                                       : 0;
    if (len == 0 || i + static_cast<size_t>(len) > text.size()) {
        ++i;
        return -1;
    }
    long c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<size_t>(len);
    return c;
}

// The UTF-8 text of a saved tree in a single-byte encoding; characters the encoding lacks become
// character references, so nothing is lost.
std::string to_single_byte(std::string_view text, Encoding encoding) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        const long c = next_code_point(text, i);
        if (c < 0) {
            out += '?';
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        std::string byte;
        if (encoding == Encoding::latin1) {
            if (c <= 0xFF) byte = std::string(1, static_cast<char>(c));
        } else {
            byte = rumo::utf8_to_cp1252(text.substr(start, i - start), '\0');
            if (byte == std::string(1, '\0')) byte.clear();
        }
        out += byte.empty() ? "&#" + std::to_string(c) + ";" : byte;
    }
    return out;
}

class StringWriter final : public pugi::xml_writer {
  public:
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
    std::string text;
};

// Through an AtomicFile: a new temporary file of its own beside the target, flushed and renamed
// over it. The reason of a failure is kept for kvdom_save_reason.
bool save_atomically(const fs::path& path, const std::string& text) {
    if (path.empty()) {
        t_save_reason = "kein Dateiname";
        return false;
    }
    rumo::AtomicFile file(path);
    if (file.write(text) && file.commit()) {
        t_save_reason.clear();
        return true;
    }
    t_save_reason = file.reason();
    return false;
}

int parse_into(std::unique_ptr<Document> doc, const char* data, size_t size,
               const std::string& where) {
    doc->encoding = document_encoding(data, size);
    pugi::xml_parse_result result;
    if (doc->encoding == Encoding::cp1252) {
        // pugixml knows no Windows-1252: the bytes are turned into UTF-8 first.
        const std::string utf8 = rumo::cp1252_to_utf8(std::string_view(data, size));
        result = doc->xml.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
    } else {
        result = doc->xml.load_buffer(
            data, size, kParseOptions,
            doc->encoding == Encoding::latin1 ? pugi::encoding_latin1 : pugi::encoding_auto);
    }
    if (!result) {
        t_last_error =
            where + ": " + result.description() + position_text(data, size, result.offset);
        return 0;
    }
    if (!doc->xml.document_element()) {
        t_last_error = where + ": kein Wurzelelement";
        return 0;
    }
    t_last_error.clear();
    return add_doc(std::move(doc));
}

}  // namespace

int KVDOM_OpenDoc(const char* path) {
    if (!path || !*path) {
        t_last_error = "kein Dateiname";
        return 0;
    }
    const fs::path file(path);
    std::string bytes, why;
    switch (rumo::read_plain_file(file, rumo::KVDOM_MAX_FILE_SIZE, bytes, why)) {
        case rumo::PlainRead::ok:
            break;
        case rumo::PlainRead::too_large:
            t_last_error = std::string(path) + ": Datei zu groß";
            return 0;
        case rumo::PlainRead::special:
            t_last_error = std::string(path) + ": " + why;
            return 0;
        case rumo::PlainRead::missing:
        case rumo::PlainRead::failed:
            t_last_error = std::string(path) + ": Datei nicht lesbar";
            return 0;
    }
    auto doc = std::make_unique<Document>();
    doc->path = file;
    return parse_into(std::move(doc), bytes.data(), bytes.size(), path);
}

int KVDOM_CreateDoc(const char* path) {
    if (!path) return 0;
    auto doc = std::make_unique<Document>();
    doc->path = path;
    set_declaration(doc->xml, doc->encoding);
    doc->xml.append_child("root");
    return add_doc(std::move(doc));
}

int KVDOM_SaveDoc(int handle) {
    Document* doc = find_doc(handle);
    if (!doc) {
        t_save_reason = "kein offenes Dokument";
        return 0;
    }
    set_declaration(doc->xml, doc->encoding);
    StringWriter writer;
    doc->xml.save(writer, "  ", kSaveOptions, pugi::encoding_utf8);
    if (doc->encoding != Encoding::utf8) writer.text = to_single_byte(writer.text, doc->encoding);
    return save_atomically(doc->path, writer.text) ? 1 : 0;
}

void KVDOM_CloseDoc(int handle) {
    DocumentTable& t = table();
    std::unique_ptr<Document> gone;
    std::lock_guard lock(t.mutex);
    auto it = t.docs.find(handle);
    if (it == t.docs.end()) return;
    gone = std::move(it->second);
    t.docs.erase(it);
}

KvdomElement KVDOM_GetRootElement(int handle) {
    Document* doc = find_doc(handle);
    return doc ? handle_of(doc->xml.document_element()) : nullptr;
}

KvdomElement KVDOM_FindFirstChild(KvdomElement element, const char* name) {
    if (!element) return nullptr;
    for (pugi::xml_node n = node_of(element).first_child(); n; n = n.next_sibling())
        if (matches(n, name)) return handle_of(n);
    return nullptr;
}

KvdomElement KVDOM_FindNextChild(KvdomElement element, const char* name) {
    if (!element) return nullptr;
    for (pugi::xml_node n = node_of(element).next_sibling(); n; n = n.next_sibling())
        if (matches(n, name)) return handle_of(n);
    return nullptr;
}

KvdomElement KVDOM_FindFirstChildWithAttr(KvdomElement element, const char* attribute,
                                          const char* text) {
    if (!element || !attribute || !text) return nullptr;
    for (pugi::xml_node n = node_of(element).first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        const pugi::xml_attribute a = n.attribute(attribute);
        if (a && std::strcmp(a.value(), text) == 0) return handle_of(n);
    }
    return nullptr;
}

KvdomElement KVDOM_GetParentElement(KvdomElement element) {
    if (!element) return nullptr;
    return handle_of(node_of(element).parent());
}

KvdomElement KVDOM_AddChildElement(KvdomElement element, const char* name) {
    if (!element || !is_xml_name(name)) return nullptr;
    return handle_of(node_of(element).append_child(name));
}

int KVDOM_DeleteElement(KvdomElement element) {
    if (!element) return 0;
    pugi::xml_node node = node_of(element);
    pugi::xml_node parent = node.parent();
    return parent && parent.remove_child(node) ? 1 : 0;
}

int KVDOM_SetString(KvdomElement element, const char* attribute, const char* text) {
    if (!element || !is_xml_name(attribute)) return 0;
    pugi::xml_node node = node_of(element);
    pugi::xml_attribute a = node.attribute(attribute);
    if (!a) a = node.append_attribute(attribute);
    // XML 1.0 cannot carry control characters other than tab, line feed and carriage return.
    std::string clean;
    for (const char* p = text ? text : ""; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') clean += *p;
    }
    return a.set_value(clean.c_str()) ? 1 : 0;
}

int KVDOM_SetInt(KvdomElement element, const char* attribute, int value) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, value);
    *res.ptr = '\0';
    return KVDOM_SetString(element, attribute, buf);
}

int KVDOM_SetDouble(KvdomElement element, const char* attribute, double value) {
    if (!std::isfinite(value)) return 0;
    return KVDOM_SetString(element, attribute, rumo::kvdom_format_double(value).c_str());
}

int KVDOM_GetInt(KvdomElement element, const char* attribute) {
    int v = 0;
    return rumo::kvdom_read_int(element, attribute, v) == rumo::KvdomValue::number ? v : 0;
}

double KVDOM_GetDouble(KvdomElement element, const char* attribute) {
    double v = 0.0;
    return rumo::kvdom_read_double(element, attribute, v) == rumo::KvdomValue::number ? v : 0.0;
}

std::string KVDOM_GetString(KvdomElement element, const char* attribute) {
    if (!element || !attribute) return {};
    return node_of(element).attribute(attribute).value();
}

namespace rumo {

bool kvdom_has_attribute(KvdomElement element, const char* attribute) {
    return element && attribute && node_of(element).attribute(attribute);
}

std::string kvdom_element_name(KvdomElement element) {
    return element ? node_of(element).name() : std::string();
}

KvdomValue kvdom_read_double(KvdomElement element, const char* attribute, double& out) {
    out = 0.0;
    if (!kvdom_has_attribute(element, attribute)) return KvdomValue::missing;
    double v = 0.0;
    if (!kvdom_parse_double(node_of(element).attribute(attribute).value(), v))
        return KvdomValue::broken;
    out = v;
    return KvdomValue::number;
}

KvdomValue kvdom_read_int(KvdomElement element, const char* attribute, int& out) {
    out = 0;
    if (!kvdom_has_attribute(element, attribute)) return KvdomValue::missing;
    int v = 0;
    if (!kvdom_parse_int(node_of(element).attribute(attribute).value(), v))
        return KvdomValue::broken;
    out = v;
    return KvdomValue::number;
}

int kvdom_open_buffer(const void* data, std::size_t size, const char* path) {
    if (!data && size > 0) return 0;
    if (size > KVDOM_MAX_FILE_SIZE) {
        t_last_error = "Dokument zu groß";
        return 0;
    }
    auto doc = std::make_unique<Document>();
    doc->path = path ? path : "";
    return parse_into(std::move(doc), static_cast<const char*>(data), size,
                      path && *path ? path : "Dokument");
}

std::string kvdom_last_error() {
    return t_last_error;
}

std::string kvdom_save_reason() {
    return t_save_reason;
}

std::string kvdom_format_double(double value) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

bool kvdom_parse_double(std::string_view text, double& out) {
    text = trim(text);
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    double v = 0.0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool kvdom_parse_int(std::string_view text, int& out) {
    text = trim(text);
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    int v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}

}  // namespace rumo
