// Converting documents with LibreOffice and reading PDF words back; see office_render.h.
#include "tests/support/office_render.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/office_read_back.h"

extern char** environ;

namespace rumo::test {

namespace fs = std::filesystem;

namespace {

fs::path find_program(const char* name) {
    const char* path = std::getenv("PATH");
    std::string_view rest(path ? path : "");
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

// Runs a program with its output into `log`; false when it could not start, failed, or ran past
// `limit_seconds` (it is stopped then).
bool run_program(std::vector<std::string> args, const fs::path& log, int limit_seconds) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return false;
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

double attribute(const std::string& tag, const char* name) {
    const std::string key = std::string(name) + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return 0.0;
    return std::strtod(tag.c_str() + at + key.size(), nullptr);
}

}  // namespace

fs::path find_pdftotext() {
    return find_program("pdftotext");
}

std::vector<PdfWord> pdf_words(const fs::path& pdf, const fs::path& work) {
    const fs::path tool = find_pdftotext();
    if (tool.empty()) return {};
    const fs::path html = work / (pdf.stem().string() + "-words.html");
    if (!run_program({tool.string(), "-bbox", pdf.string(), html.string()}, work / "pdftotext.log",
                     120))
        return {};
    std::ifstream in(html, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<PdfWord> words;
    int page = 0;
    for (size_t at = 0; (at = text.find('<', at)) != std::string::npos;) {
        if (text.compare(at, 5, "<page") == 0) {
            ++page;
        } else if (text.compare(at, 5, "<word") == 0) {
            const size_t close = text.find('>', at);
            const size_t end = text.find("</word>", close);
            if (close == std::string::npos || end == std::string::npos) break;
            const std::string tag = text.substr(at, close - at);
            PdfWord w;
            w.page = page;
            w.x0 = attribute(tag, "xMin");
            w.y0 = attribute(tag, "yMin");
            w.x1 = attribute(tag, "xMax");
            w.y1 = attribute(tag, "yMax");
            w.text = office_text_of(text.substr(close + 1, end - close - 1));
            words.push_back(std::move(w));
            at = end;
        }
        ++at;
    }
    return words;
}

std::vector<std::vector<PdfWord>> pdf_lines(const std::vector<PdfWord>& words) {
    std::vector<std::vector<PdfWord>> lines;
    std::vector<PdfWord> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord& a, const PdfWord& b) {
        return a.page != b.page ? a.page < b.page : a.y0 < b.y0;
    });
    for (const PdfWord& w : sorted) {
        bool joined = false;
        if (!lines.empty() && lines.back().front().page == w.page) {
            double top = 1e300, bottom = -1e300;
            for (const PdfWord& o : lines.back()) {
                top = std::min(top, o.y0);
                bottom = std::max(bottom, o.y1);
            }
            const double overlap = std::min(bottom, w.y1) - std::max(top, w.y0);
            joined = overlap > 0.5 * (w.y1 - w.y0);
        }
        if (joined)
            lines.back().push_back(w);
        else
            lines.push_back({w});
    }
    for (auto& line : lines)
        std::sort(line.begin(), line.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.x0 < b.x0; });
    return lines;
}

std::string line_text(const std::vector<PdfWord>& line) {
    std::string out;
    for (const PdfWord& w : line) {
        if (!out.empty()) out += ' ';
        out += w.text;
    }
    return out;
}

}  // namespace rumo::test
