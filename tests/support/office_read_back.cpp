// Reading documents back through LibreOffice; see office_read_back.h.
#include "tests/support/office_read_back.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; posix_spawn gets it so that soffice runs in the
// test's own environment.
extern char** environ;

namespace rumo::test {

namespace fs = std::filesystem;

namespace {

// Writes one code point as one to four bytes: the lead byte carries the length and the top bits,
// the others six bits apiece. U+2264 (≤) becomes E2 89 A4.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The reader shows text of the Symbol font as private-use characters U+F0xx; these are the signs
// the Symbol font's code chart puts at those places.
char32_t symbol_sign(unsigned code) {
    static const std::map<unsigned, char32_t> chart = {
        {0x20, U' '}, {0x61, U'α'}, {0x62, U'β'}, {0x64, U'δ'}, {0x65, U'ε'}, {0x66, U'φ'},
        {0x67, U'γ'}, {0x6A, U'ϕ'}, {0x70, U'π'}, {0x71, U'θ'}, {0x73, U'σ'}, {0x53, U'Σ'},
        {0x74, U'τ'}, {0x78, U'ξ'}, {0x79, U'ψ'}, {0xDE, U'⇒'}, {0xD6, U'√'}, {0xB9, U'≠'},
        {0xA3, U'≤'}, {0xA5, U'∞'}, {0xB3, U'≥'},
    };
    auto it = chart.find(code);
    // A sign missing from the chart shows up as '?' in the text, so a test comparing it fails
    // visibly.
    return it == chart.end() ? U'?' : it->second;
}

}  // namespace

// Plain text of an XHTML fragment: tags left out, entities and Symbol characters decoded, blanks
// of every kind folded into one.
std::string office_text_of(std::string_view html) {
    // First pass: tags go and entities become UTF-8 in `raw`. Symbol characters stay private-use
    // until the second pass, so those written as entities and those written directly are treated
    // alike: "&#xF062;" is stored as U+F062 and later becomes β.
    std::string raw;
    for (size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            const size_t end = html.find('>', i);
            // A tag that is not closed ends the text.
            if (end == std::string_view::npos) break;
            i = end;
            continue;
        }
        if (html[i] == '&') {
            const size_t end = html.find(';', i);
            const std::string_view ent = html.substr(i + 1, end - i - 1);
            // Stays '?' for a named entity not listed below. The "#x" test must come before "#",
            // since stoul would throw on the leading x.
            char32_t cp = U'?';
            if (ent == "amp")
                cp = U'&';
            else if (ent == "lt")
                cp = U'<';
            else if (ent == "gt")
                cp = U'>';
            else if (ent == "quot")
                cp = U'"';
            else if (ent == "apos")
                cp = U'\'';
            else if (ent == "nbsp")
                cp = U' ';
            else if (ent.starts_with("#x"))
                cp = static_cast<char32_t>(std::stoul(std::string(ent.substr(2)), nullptr, 16));
            else if (ent.starts_with("#"))
                cp = static_cast<char32_t>(std::stoul(std::string(ent.substr(1))));
            append_utf8(raw, cp);
            i = end;
            continue;
        }
        raw += html[i];
    }
    // Decode UTF-8 to fold blanks and map Symbol characters.
    std::string out;
    // Starting as if a blank had just been written drops the leading blanks.
    bool blank = true;
    for (size_t i = 0; i < raw.size();) {
        const auto b = static_cast<unsigned char>(raw[i]);
        // The lead byte gives the length of the sequence; the next line masks its length bits off,
        // and the loop adds six bits per following byte, stopping at the end of `raw`.
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < len && i + k < raw.size(); ++k) cp = (cp << 6) | (raw[i + k] & 0x3F);
        i += len;
        if (cp >= 0xF000 && cp <= 0xF0FF) cp = symbol_sign(cp - 0xF000);
        // Covers the no-break space and the typographic spaces U+2000 to U+200B, the last of which
        // has no width.
        const bool is_blank = cp == U' ' || cp == U'\n' || cp == U'\t' || cp == 0xA0 ||
                              (cp >= 0x2000 && cp <= 0x200B);
        if (is_blank) {
            if (!blank) out += ' ';
            blank = true;
            continue;
        }
        append_utf8(out, cp);
        blank = false;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Walks the body in turns: the text up to the next table goes to `lines`, then the table to
// `tables`, until no table is left. Table text therefore does not appear in `lines`. Without a
// body just `html` is filled.
ReadBack office_parse(const std::string& html) {
    ReadBack r;
    r.html = html;
    size_t body = html.find("<body");
    if (body == std::string::npos) return r;
    size_t i = body;
    while (i < html.size()) {
        const size_t table = html.find("<table", i);
        const std::string_view before(html.data() + i,
                                      (table == std::string::npos ? html.size() : table) - i);
        // paragraphs and headings between tables
        for (size_t p = 0; p < before.size();) {
            const size_t open = before.find('<', p);
            if (open == std::string_view::npos) break;
            // A heading needs a digit from 1 to 6 after the h, so "<hr" is not taken for one.
            const bool block = before.substr(open, 2) == "<p" ||
                               (before.substr(open, 2) == "<h" && open + 2 < before.size() &&
                                before[open + 2] >= '1' && before[open + 2] <= '6');
            if (!block) {
                // Moves just past this bracket, so paragraphs nested in a div or similar are still
                // found.
                p = open + 1;
                continue;
            }
            const std::string tag = before.substr(open, 2) == "<p"
                                        ? "</p>"
                                        : "</h" + std::string(1, before[open + 2]) + ">";
            const size_t close = before.find(tag, open);
            if (close == std::string_view::npos) break;
            // The piece still begins with its opening tag, which office_text_of drops: "<h2>Loads"
            // gives "Loads". Paragraphs without text are left out.
            const std::string t = office_text_of(before.substr(open, close - open));
            if (!t.empty()) r.lines.push_back(t);
            p = close + tag.size();
        }
        if (table == std::string::npos) break;
        const size_t end = html.find("</table>", table);
        const std::string_view t(html.data() + table, end - table);
        OfficeTable rows;
        std::vector<int> spans;
        for (size_t tr = t.find("<tr"); tr != std::string_view::npos; tr = t.find("<tr", tr + 3)) {
            const size_t tr_end = t.find("</tr>", tr);
            const std::string_view row = t.substr(tr, tr_end - tr);
            std::vector<std::string> cells;
            for (size_t td = row.find("<td"); td != std::string_view::npos;
                 td = row.find("<td", td + 3)) {
                const size_t td_end = row.find("</td>", td);
                const std::string_view cell = row.substr(td, td_end - td);
                const std::string_view head = cell.substr(0, cell.find('>'));
                // atoi stops at the closing quote, so `rowspan="3"` gives 3. Cells without the
                // attribute add nothing, so `spans` lists the spans in reading order and its
                // indexes don't match the cells'.
                if (const size_t rs = head.find("rowspan=\""); rs != std::string_view::npos)
                    spans.push_back(std::atoi(std::string(head.substr(rs + 9)).c_str()));
                // Counts cells that hold a picture, not the pictures themselves.
                if (cell.find("<img") != std::string_view::npos) ++r.images;
                cells.push_back(office_text_of(cell));
            }
            rows.push_back(cells);
        }
        // Pushed together, so a table and its row spans share an index.
        r.tables.push_back(rows);
        r.rowspans.push_back(spans);
        // 8 is the length of "</table>".
        i = end + 8;
    }
    return r;
}

// A file that can't be opened gives an empty string.
std::string slurp_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Searches PATH in order, as a shell does, and returns an empty path when nothing fits. An empty
// entry leaves the bare name, which means the current directory.
fs::path find_soffice() {
    const char* path = std::getenv("PATH");
    std::string_view rest(path ? path : "");
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / "soffice";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

namespace {

// Appends, because soffice writes its own output to the same file.
void append_to_log(const fs::path& work, const std::string& line) {
    std::ofstream(work / "soffice.log", std::ios::app) << "\n" << line << "\n";
}

}  // namespace

// Runs one soffice process over the documents and waits up to `seconds` for it. True means it
// exited with 0; whether the output files exist is not checked. On false the reason is in
// soffice.log under `work`.
bool office_convert(const fs::path& work, const std::vector<fs::path>& documents,
                    const fs::path& out, const std::string& filter, int seconds) {
    std::error_code ec;
    fs::create_directories(work, ec);
    // Empties the log, so that it tells of this run alone.
    std::ofstream(work / "soffice.log", std::ios::trunc);
    const fs::path soffice = find_soffice();
    if (soffice.empty()) {
        append_to_log(work, "soffice (Debian libreoffice-writer-nogui) is not on PATH");
        return false;
    }
    std::vector<std::string> args = {
        soffice.string(), "-env:UserInstallation=file://" + (work / "profile").string(),
        "--headless",     "--norestore",
        "--convert-to",   filter,
        "--outdir",       out.string()};
    for (const fs::path& d : documents) args.push_back(d.string());
    // These pointers lead into the strings of `args`, so `args` must be complete before and stay
    // unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (work / "soffice.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the open above: stderr is made a copy of the stdout already sent to the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A process group of its own: soffice starts further processes, which a time-out must end too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // 0 makes the child's pid its group's number as well, which kill(-pid) relies on below.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    // The error comes back as the result, not through errno.
    const int rc = posix_spawn(&pid, soffice.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        append_to_log(work, "soffice could not be started: " + std::string(std::strerror(rc)));
        return false;
    }
    int status = 0;
    // The steady clock keeps the time-out right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // WNOHANG returns 0 while soffice runs, so the loop can watch the deadline, looking every
        // 50 ms. An interrupted call is simply tried again.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            append_to_log(work, "soffice was lost: " + std::string(std::strerror(errno)));
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            // Collects the killed child, so no zombie stays behind in the test program.
            waitpid(pid, &status, 0);
            append_to_log(work, "soffice did not finish the conversion within " +
                                    std::to_string(seconds) + " s and was stopped");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The exit code may be read just for a normal end; after a signal WTERMSIG applies instead.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        append_to_log(work,
                      WIFEXITED(status)
                          ? "soffice ended with " + std::to_string(WEXITSTATUS(status))
                          : "soffice was ended by signal " + std::to_string(WTERMSIG(status)));
        return false;
    }
    return true;
}

bool office_convert_to_html(const fs::path& work, const std::vector<fs::path>& documents,
                            const fs::path& out) {
    // Extension, export filter and its option, parted by colons as --convert-to expects. The time
    // limit is the declared default.
    return office_convert(work, documents, out, "html:XHTML Writer File:UTF8");
}

std::string office_log(const fs::path& work) {
    return slurp_file(work / "soffice.log");
}

// `name` is the document's name without its extension, as soffice names its output. If that file
// is missing, the result is empty.
ReadBack office_read(const fs::path& out, const std::string& name) {
    return office_parse(slurp_file(out / (name + ".html")));
}

}  // namespace rumo::test
