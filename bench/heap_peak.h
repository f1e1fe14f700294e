// Peak heap use of a benchmark program. Linking heap_peak.cpp replaces the global operator new
// and delete so that every allocation of the program is counted.
#pragma once

namespace rumo::bench {

// Bytes allocated and not yet freed.
long long heap_in_use();

// Starts a new peak at what is in use now and returns that amount; heap_peak_since() then gives
// the largest amount allocated above it.
long long heap_peak_start();
long long heap_peak_since(long long start);

}  // namespace rumo::bench
