// Template and companion-file names of the hand-overs; see handover_files.h.
#include "handover/handover_files.h"

#include <unistd.h>

#include "frame/position_names.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "platform/xml/kvdom.h"

namespace rumo {

namespace fs = std::filesystem;

namespace {

std::string file_format(const char* text) {
    return LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file", text);
}

std::string cannot_write(const fs::path& file, const std::string& reason) {
    return format_c(file_format("Die Datei %s kann nicht geschrieben werden: %s.").c_str(),
                    file.c_str(), reason.c_str());
}

}  // namespace

std::filesystem::path handover_template_folder() {
    if (const auto dir = host_get("gets/vorlagendir"); dir && !dir->empty()) return *dir;
    if (const auto common = host_get("gets/common"); common && !common->empty())
        return std::filesystem::path(*common) / "vorlagen";
    return {};
}

std::filesystem::path handover_template(std::string_view name) {
    return handover_template_folder() / std::filesystem::path(std::string(name));
}

std::filesystem::path handover_file(std::string_view suffix) {
    const std::filesystem::path position = host_current_position();
    if (position.empty()) return {};
    return std::filesystem::path(position_base(position).string() + std::string(suffix));
}

PlainRead handover_read_template(const std::filesystem::path& from, std::string& bytes,
                                 std::string& why) {
    std::string reason;
    const PlainRead read = read_plain_file(from, KVDOM_MAX_FILE_SIZE, bytes, reason);
    if (read == PlainRead::ok) {
        why.clear();
        return read;
    }
    why = format_c(file_format("Die Vorlage %s kann nicht gelesen werden.").c_str(), from.c_str());
    if (read != PlainRead::missing) why += "\n" + reason;
    return read;
}

bool handover_copy_template(const std::filesystem::path& from, const std::filesystem::path& target,
                            std::string* why) {
    // Read first, so that no pipe or device in the template's place is ever copied from.
    std::string bytes, reason;
    if (handover_read_template(from, bytes, reason) != PlainRead::ok) {
        if (why) *why = reason;
        return false;
    }
    // Written from the bytes read, so that a failed write (a full disk, a file-size limit) gives
    // the system's reason.
    make_owner_writable(target);
    AtomicFile out(target);
    if (out.write(bytes) && out.commit()) return true;
    if (why) *why = handover_write_failure(target, out.reason());
    return false;
}

std::string handover_write_failure(const std::filesystem::path& file, const std::string& reason) {
    std::error_code ec;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // The first folder on the way that is missing or is something else.
    fs::path at;
    for (const fs::path& part : folder) {
        at /= part;
        const fs::file_status st = fs::status(at, ec);
        if (st.type() == fs::file_type::not_found)
            return cannot_write(file,
                                format_c(file_format("der Ordner %s fehlt").c_str(), at.c_str()));
        if (st.type() == fs::file_type::none || st.type() == fs::file_type::unknown) break;
        if (st.type() != fs::file_type::directory)
            return cannot_write(
                file, format_c(file_format("%s ist kein Ordner, sondern eine Datei").c_str(),
                               at.c_str()));
    }
    const fs::file_status st = fs::status(file, ec);
    if (st.type() == fs::file_type::directory)
        return cannot_write(file, file_format("unter diesem Namen steht ein Ordner"));
    if (st.type() == fs::file_type::regular &&
        (st.permissions() & (fs::perms::owner_write | fs::perms::group_write |
                             fs::perms::others_write)) == fs::perms::none)
        return cannot_write(file, file_format("sie ist schreibgeschützt"));
    if (::access(folder.c_str(), W_OK) != 0)
        return cannot_write(
            file,
            format_c(file_format("der Ordner %s ist schreibgeschützt").c_str(), folder.c_str()));
    // Nothing on the way explains it: the writer's reason (a full disk, a file-size limit), else
    // ask the file system by trying.
    if (!reason.empty()) return cannot_write(file, reason);
    AtomicFile probe(file);
    if (!probe.ok() && !probe.error().empty()) return probe.error();
    return cannot_write(file, file_format("beim Schreiben ist ein Fehler aufgetreten"));
}

}  // namespace rumo
