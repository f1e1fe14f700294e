// Runs the independent struct reader of the drawing tests' binary forms and collects its output.
#pragma once

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace rumo::test {

inline std::pair<std::string, int> run_python(const std::string& script, const std::string& args) {
    const std::string command = "python3 '" + script + "' " + args + " 2>&1";
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {out, -1};
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return {out, ::pclose(p)};
}

// A number as Python printed it, independent of the C library's locale.
inline double parse_number(const std::string& text) {
    double v = -12345.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

inline std::string slurp_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void spill_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace rumo::test
