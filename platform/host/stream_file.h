// A file written as a stream of lines (a solver's protocol, a design trace) with the care of a
// saved file: the lines go to a new temporary file made beside the target through an AtomicFile,
// so that a link, pipe or folder under the target's name is never written into, and the file
// replaces the target when it is closed.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace rumo {

class AtomicFile;

class StreamFile {
  public:
    StreamFile();
    ~StreamFile();  // an open file is given up: the target stays as it was
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    // Gives up a file still open and starts one for `target`; false when it cannot be made
    // (error() says why).
    bool open(const std::filesystem::path& target);
    // The stream to write into; nullptr while none is open.
    std::FILE* stream() const { return stream_; }
    // Writes out and replaces the target; false when anything failed since open (the target then
    // stays as it was, error() says why). True when none was open.
    bool close();
    // Closes the file open (replacing its target), then starts one for `target` unless it is null
    // or empty; false when either failed, error() then saying why (the opening's failure first).
    bool reopen(const char* target);
    // What went wrong last, in German with the file and the reason; empty when nothing did.
    const std::string& error() const { return error_; }

  private:
    void give_up();

    std::unique_ptr<AtomicFile> file_;
    std::FILE* stream_ = nullptr;
    std::string error_;
};

}  // namespace rumo
