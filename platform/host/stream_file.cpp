#include "platform/host/stream_file.h"

#include <sys/types.h>

#include "platform/host/atomic_file.h"

namespace rumo {

namespace {

ssize_t write_through(void* cookie, const char* data, size_t size) {
    return static_cast<AtomicFile*>(cookie)->write(data, size) ? static_cast<ssize_t>(size) : -1;
}

}  // namespace

StreamFile::StreamFile() = default;

StreamFile::~StreamFile() {
    give_up();
}

void StreamFile::give_up() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    file_.reset();
}

bool StreamFile::open(const std::filesystem::path& target) {
    give_up();
    error_.clear();
    auto file = std::make_unique<AtomicFile>(target);
    if (!file->ok()) {
        error_ = file->error();
        return false;
    }
    cookie_io_functions_t io{};
    io.write = write_through;
    stream_ = ::fopencookie(file.get(), "w", io);
    if (!stream_) {
        error_ = "Die Datei " + target.string() + " kann nicht angelegt werden";
        return false;
    }
    file_ = std::move(file);
    return true;
}

bool StreamFile::close() {
    if (!stream_) return true;
    const bool flushed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    const bool committed = flushed && file_->commit();
    if (!committed) {
        error_ = file_->error();
        if (error_.empty())
            error_ = "Die Datei " + file_->target().string() + " kann nicht geschrieben werden";
    }
    file_.reset();
    return committed;
}

bool StreamFile::reopen(const char* target) {
    const bool closed = close();
    const std::string closing = error_;
    if (target == nullptr || *target == '\0') return closed;
    if (!open(target)) return false;
    if (!closed) error_ = closing;
    return closed;
}

}  // namespace rumo
