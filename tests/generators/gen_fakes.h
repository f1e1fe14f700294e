// A stand-in for the services of the generators: the questions answered from a script, the
// system record kept in the program's store, a fresh model made by model_init, and everything
// asked for recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generators/gen_framework.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

// Names the rows of a table test after their `name`.
struct GenRowName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

class FakeGenServices final : public GenServices {
  public:
    FakeGenServices() : GenServices(state) {}

    ImportState state;
    // Answer of dialog 171; the flag word it was shown with is kept.
    int generate_answer = IMPORT_REPLACE_ALL;
    std::vector<int> generate_flags;
    // Dialog 170: the choice may be changed; false cancels.
    std::function<bool(InsertChoice&)> insert_answer = [](InsertChoice&) { return true; };
    std::vector<InsertChoice> insert_shown;
    bool ask_answer = true;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    int undo_pushes = 0;
    int whole_system = 0;
    int refreshes = 0;
    std::vector<std::vector<double>> combi_calls;

    int ask_generate_mode(int flags) override {
        generate_flags.push_back(flags);
        return generate_answer;
    }
    bool ask_insert(InsertChoice& choice) override {
        insert_shown.push_back(choice);
        return insert_answer(choice);
    }
    bool ask(const std::string& question) override {
        questions.push_back(question);
        return ask_answer;
    }
    void message(const std::string& text) override { messages.push_back(text); }
    bool push_undo() override {
        ++undo_pushes;
        return true;
    }
    bool new_model(int system_type) override {
        model_init(system_type);
        return true;
    }
    SystemRecord header() override {
        SystemRecord sys;
        dbm_get(CHAP_RUMO, 1, &sys);
        return sys;
    }
    void set_header(const SystemRecord& sys) override { dbm_put(CHAP_RUMO, 1, &sys); }
    void show_whole_system() override { ++whole_system; }
    int combi_generate(int code, int verification, int protocol, int plus, int minus, int duration,
                       int replace, int letter, double h, double gamma_g) override {
        combi_calls.push_back({double(code), double(verification), double(protocol), double(plus),
                               double(minus), double(duration), double(replace), double(letter), h,
                               gamma_g});
        return GenServices::combi_generate(code, verification, protocol, plus, minus, duration,
                                           replace, letter, h, gamma_g);
    }
    void sections_update() override {}
    void app_refresh() override { ++refreshes; }
};

// Every record of the program's store with its chapter and number, byte for byte, for
// before-and-after comparisons.
inline std::string gen_store_bytes() {
    std::string bytes;
    const RecordStore& store = dbm_store();
    for (int ic = 1; ic <= store.chapter_count(); ++ic) {
        const DbmChapter* c = store.chapter(ic);
        if (!c) continue;
        for (int nr = 1; nr <= c->mrec; ++nr) {
            const std::byte* r = store.record(ic, nr);
            if (!r) continue;
            bytes += std::to_string(ic) + ":" + std::to_string(nr) + ":";
            bytes.append(reinterpret_cast<const char*>(r), static_cast<size_t>(c->lrec));
        }
    }
    return bytes;
}

}  // namespace rumo
