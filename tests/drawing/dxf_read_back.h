// Reads an exported DXF file back with ezdxf (an independent reader, through the system python)
// and splits what it prints into values, texts and lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace rumo::test {

// Runs the reader script on a DXF file, keeping error output for the failure message, then sorts
// the key=value lines it prints. Four repeatable keys gather in vectors in print order; other keys
// go to a map, where a later value replaces an earlier one. A compound value can then be cut apart
// with Fields.
struct ExportReadBack {
    std::map<std::string, std::string> values;
    std::vector<std::string> texts, lines, styles, dimStyles;
};

inline ExportReadBack ReadExportedDxf(const std::string& path) {
    std::string out;
    FILE* p =
        ::popen(("/usr/bin/python3 '" RUMO_DXF_READ_BACK "' '" + path + "' 2>&1").c_str(), "r");
    // Stays -1 when popen fails, so the check below reports it.
    int status = -1;
    if (p) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        status = ::pclose(p);
    }
    EXPECT_EQ(status, 0) << out;
    ExportReadBack r;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "text")
            r.texts.push_back(value);
        else if (key == "line")
            r.lines.push_back(value);
        else if (key == "style")
            r.styles.push_back(value);
        else if (key == "dimstyle")
            r.dimStyles.push_back(value);
        else
            r.values[key] = value;
    }
    return r;
}

// Inner empty fields are kept, a trailing one is dropped: "a||b|" gives a, an empty string and b.
inline std::vector<std::string> Fields(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string f; std::getline(in, f, '|');) out.push_back(f);
    return out;
}

}  // namespace rumo::test
