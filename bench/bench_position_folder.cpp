// The position commands in a folder full of other positions: "Löschen" of the open dialog up to
// its question (answered Nein), with 2,000 positions beside that another process holds by their
// live locks, and the list of what "Speichern unter..." writes for a position of 2,000
// companions. Both look at the folder's names; how often they read it shows here.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "frame/position_names.h"
#include "frame/position_start.h"
#include "platform/host/host.h"
#include "platform/host/position_lock.h"
#include "platform/host/sinks.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCompanions = 2000;
constexpr int kHeld = 2000;

// The files of one run, removed when the program ends.
struct RunFolder {
    fs::path path =
        fs::temp_directory_path() / ("rumo_bench_position_folder_" + std::to_string(::getpid()));
    RunFolder() { fs::create_directories(path); }
    ~RunFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& run_folder() {
    static const RunFolder dir;
    return dir.path;
}

// Every question is answered Nein; what the boxes say is counted, not shown.
struct Nein : rumo::MessageSink {
    int shown = 0;
    int show(rumo::BoxKind, std::string_view, std::string_view) override {
        ++shown;
        return 0;
    }
    void beep() override {}
};

// "<prefix>NNNN<suffix>" for n = 0..count-1.
void make_files(const fs::path& dir, const char* prefix, const char* suffix, int count) {
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s%04d%s", prefix, i, suffix);
        std::ofstream(dir / name) << name;
    }
}

// Another program that holds the positions "L0000" ... of `dir` by their locks until it is
// ended, as new positions (a live lock, no model file yet) are held.
class Holder {
  public:
    explicit Holder(const fs::path& dir) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(go_) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<rumo::PositionLock> locks(kHeld);
            char name[32];
            for (int i = 0; i < kHeld; ++i) {
                std::snprintf(name, sizeof name, "L%04d.rmo", i);
                if (locks[i].acquire(dir / name, "rumo") != rumo::PositionLock::Result::taken)
                    ::_exit(1);
            }
            char c = 'h';
            if (::write(ready[1], &c, 1) != 1) ::_exit(1);
            if (::read(go_[0], &c, 1) < 0) ::_exit(1);
            ::_exit(0);
        }
        char c = 0;
        if (::read(ready[0], &c, 1) != 1 || c != 'h') std::abort();
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~Holder() {
        const char c = 'g';
        if (::write(go_[1], &c, 1) != 1) ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

  private:
    pid_t pid_ = -1;
    int go_[2] = {-1, -1};
};

// "Löschen" of "A" (its model file and kCompanions companions) up to the question, answered
// Nein: nothing is deleted, and every round asks again.
void BM_DeleteQuestion(benchmark::State& state) {
    const fs::path dir = run_folder() / "delete";
    fs::create_directories(dir);
    rumo::host_set_config_dir(run_folder() / "config");
    std::ofstream(dir / "A.rmo") << "A";
    make_files(dir, "A~c", ".kvx", kCompanions);
    const Holder holder(dir);
    Nein boxes;
    rumo::set_message_sink(&boxes);
    for (auto _ : state) {
        boxes.shown = 0;
        benchmark::DoNotOptimize(rumo::file_delete_position(dir.string(), "A"));
        if (boxes.shown != 1) state.SkipWithError("not exactly the question was shown");
    }
    rumo::set_message_sink(nullptr);
    if (!fs::exists(dir / "A~c0000.kvx")) state.SkipWithError("a file was deleted");
}
BENCHMARK(BM_DeleteQuestion)->Unit(benchmark::kMillisecond);

// What "Speichern unter..." of P (kCompanions companions) as Q writes, beside kCompanions
// files of another position.
void BM_SaveAsFiles(benchmark::State& state) {
    const fs::path dir = run_folder() / "save_as";
    fs::create_directories(dir);
    std::ofstream(dir / "P.rmo") << "P";
    make_files(dir, "P~c", ".kvx", kCompanions);
    make_files(dir, "R~c", ".kvx", kCompanions);
    for (auto _ : state) {
        const rumo::SaveAsFiles files = rumo::save_as_files(dir / "P", dir / "Q.rmo", true);
        if (files.copies.size() != kCompanions) state.SkipWithError("not every companion copied");
        benchmark::DoNotOptimize(files.written.data());
    }
}
BENCHMARK(BM_SaveAsFiles)->Unit(benchmark::kMillisecond);

}  // namespace
