// Merging another position's model file (or one that another program wrote) into the current
// model: the source is read whole first, with the store's conversion of older layouts and its
// checks, so a source that cannot be read is reported before anything is asked or changed. Then
// every record number goes through the number map of the insertion, couplings and members are
// marked new and named with the prefix, the source's sections come along from its section
// database, its groups are made again, and with loads its loads and load cases follow.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "generators/gen_framework.h"
#include "store/record_store.h"

namespace rumo {

// A source position read into a store of its own.
struct PositionSource {
    std::string path;
    std::unique_ptr<RecordStore> store;
    // Objects per chapter for the limits of an insertion.
    ObjectCounts counts() const;
};

// Reads the model file at `path`; nullptr after the failure was reported through `services`. A
// file that did not read completely (records cut off by its end, chapters skipped or refused) is
// named with what it lost, and nullptr is returned unless the user agrees to import what was read.
// A source whose input values lie past the input limits (store/value_limits.h) is refused with
// each such value named.
std::unique_ptr<PositionSource> imp_read_source(GenServices& services, const std::string& path);

// The input values of `source` past the input limits, one line each ("Knoten 5, x: 1e+300"),
// at most 20 and "..."; empty when all fit.
std::vector<std::string> imp_values_beyond_limits(const RecordStore& source);

// Merges the source into the model prepared by imp_ask_mode (with_loads 1: loads and load cases
// too). Section definitions the position's database holds under the same name with other content
// stay; the source's come in under the prefixed name (reported). Ends the insertion and refreshes.
// Returns the handle of the position's section database.
int imp_merge_source(GenServices& services, const PositionSource& source, int with_loads);

// Both steps: read, then merge; -1 when the source cannot be read (the maps of an add are ended,
// nothing merged).
int imp_read_model(GenServices& services, const std::string& path, int with_loads);

}  // namespace rumo
