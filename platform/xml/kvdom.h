// XML documents as element trees with named attributes: the material database, the support
// reaction export and the exchange files of the design programs are read and written through
// these calls.
//
// A document handle is an int, valid when greater than 0; handles are never reused within a run.
// An element handle is an opaque pointer, null for none. It stays valid until its document is
// closed or the element (or one above it) is deleted. Every call given a null element or an
// unknown document does nothing and returns null, 0, 0.0 or the empty text, so the result of a
// find can be passed straight on.
//
// Texts in and out are UTF-8; callers convert record names (Windows-1252) themselves. A document
// whose declaration names no encoding is read as UTF-8 when it is well-formed UTF-8 throughout or
// starts with the UTF-8 byte-order mark (or is UTF-16 or UTF-32), else as Windows-1252. A
// document is saved in the encoding it was read in (UTF-8, ISO-8859-1 or windows-1252; characters
// that encoding lacks become character references), one its declaration named that we do not
// write as UTF-8, and the declaration says which. Numbers
// are written and read in the "C" form whatever the locale. Documents are read without any
// network access: document type declarations are dropped and no entity other than the five
// predefined ones and character references is ever expanded. Saving goes through a
// rumo::AtomicFile: a new temporary file of its own beside the target, flushed and renamed over
// the target, so a failed save leaves the last good file in place; a write-protected target is
// not replaced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct KvdomElementTag;
using KvdomElement = KvdomElementTag*;

// The parsed file at `path`; 0 when it cannot be read or is not well-formed XML (the reason is
// kept for rumo::kvdom_last_error).
int KVDOM_OpenDoc(const char* path);
// A new UTF-8 document for `path` holding only a root element "root"; nothing is written until
// saved.
int KVDOM_CreateDoc(const char* path);
// Writes the tree to the path the document was opened or created with. 1 when written, 0 not
// (rumo::kvdom_save_reason says why).
int KVDOM_SaveDoc(int doc);
void KVDOM_CloseDoc(int doc);

KvdomElement KVDOM_GetRootElement(int doc);
// `name` null or empty matches any element.
KvdomElement KVDOM_FindFirstChild(KvdomElement element, const char* name);
// The next sibling element after `element` with that name, null after the last.
KvdomElement KVDOM_FindNextChild(KvdomElement element, const char* name);
KvdomElement KVDOM_FindFirstChildWithAttr(KvdomElement element, const char* attribute,
                                          const char* text);
// Null for the root element.
KvdomElement KVDOM_GetParentElement(KvdomElement element);
// A new empty child appended after the existing children; null for a name that is no XML name.
KvdomElement KVDOM_AddChildElement(KvdomElement element, const char* name);
// Removes the element with everything below it. 1 when removed, 0 for null.
int KVDOM_DeleteElement(KvdomElement element);

// Create the attribute or replace its value. 1 when set; 0 for a null element or attribute name,
// and for a double that is not finite (the attribute is then left as it was).
int KVDOM_SetInt(KvdomElement element, const char* attribute, int value);
int KVDOM_SetDouble(KvdomElement element, const char* attribute, double value);
int KVDOM_SetString(KvdomElement element, const char* attribute, const char* text);

// The attribute's value; 0, 0.0 or the empty text when it is missing or not a number.
int KVDOM_GetInt(KvdomElement element, const char* attribute);
double KVDOM_GetDouble(KvdomElement element, const char* attribute);
std::string KVDOM_GetString(KvdomElement element, const char* attribute);

namespace rumo {

// What a numeric attribute holds, for readers that must tell a missing value from a broken one.
enum class KvdomValue { missing, number, broken };

KvdomValue kvdom_read_double(KvdomElement element, const char* attribute, double& out);
KvdomValue kvdom_read_int(KvdomElement element, const char* attribute, int& out);
// Whether the element carries the attribute at all.
bool kvdom_has_attribute(KvdomElement element, const char* attribute);
std::string kvdom_element_name(KvdomElement element);

// A document parsed from bytes in memory, saved (if ever) to `path`; 0 when not well-formed.
int kvdom_open_buffer(const void* data, std::size_t size, const char* path = "");

// Why the last open of this thread failed ("" after a success): the path and the parser's
// reason with line and column.
std::string kvdom_last_error();

// Why the last KVDOM_SaveDoc of this thread failed, without the file: the system's reason ("Datei
// zu groß", "Ist ein Verzeichnis"); "" after a success.
std::string kvdom_save_reason();

// The number forms used for attributes: shortest text that reads back to the same double;
// decimal point, optional sign and exponent, surrounding blanks allowed, nothing else.
std::string kvdom_format_double(double value);
bool kvdom_parse_double(std::string_view text, double& out);
bool kvdom_parse_int(std::string_view text, int& out);

// Documents larger than this are refused by the readers.
constexpr std::size_t KVDOM_MAX_FILE_SIZE = 64u << 20;

}  // namespace rumo
