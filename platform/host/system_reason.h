// The reasons the system gives for a failed file operation, in German for the user's messages.
#pragma once

#include <string>
#include <system_error>

namespace rumo {

// The German text of an errno value ("Datei oder Verzeichnis nicht gefunden" for ENOENT); for a
// value without one, the number with the system's own text.
std::string system_reason(int error);
// The same for an error code of the standard library; codes of other categories keep their text.
std::string system_reason(const std::error_code& error);

}  // namespace rumo
