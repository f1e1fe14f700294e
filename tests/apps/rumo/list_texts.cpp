// list_texts <path.rmo>: prints the texts of the output settings record (LIST 1) of a model file,
// one a line in their bytes as the file holds them: the document title, the numeric and the
// graphic document's names. Exit code 1 when the file cannot be read or has no such record.
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

void print_field(const char* field, size_t size) {
    std::fwrite(field, 1, strnlen(field, size), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path.rmo>\n", argv[0]);
        return 2;
    }
    RTFX_InitHost();
    rumo::ListRecord list;
    if (model_read(argv[1]) != 1 || dbm_get(rumo::CHAP_LIST, 1, &list) <= 0) {
        std::fprintf(stderr, "no output settings in %s\n", argv[1]);
        return 1;
    }
    print_field(list.title, sizeof list.title);
    print_field(list.doc_numeric, sizeof list.doc_numeric);
    print_field(list.doc_graphic, sizeof list.doc_graphic);
    return 0;
}
