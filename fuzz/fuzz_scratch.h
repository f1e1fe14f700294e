// The scratch folder of a fuzz target: a folder of its own under the system's temporary folder
// (TMPDIR, else /tmp), made on first use and removed when the target ends normally.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace rumo::fuzz {

inline const std::filesystem::path& scratch_folder() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::error_code ec;
            const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
            std::string tmpl = (tmp / "rumo-fuzz-XXXXXX").string();
            if (ec || !mkdtemp(tmpl.data())) {
                std::fprintf(stderr, "no scratch folder under the temporary folder %s\n",
                             tmp.c_str());
                std::abort();
            }
            path = tmpl;
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace rumo::fuzz
