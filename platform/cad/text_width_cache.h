// Text widths measured once per program run: the cache keyed by "text|height|style" (the height
// printed with "%lg"), sorted in byte order, searched by halving.
#pragma once

#include <string>
#include <vector>

namespace rumo {

struct TextWidthEntry {
    std::string key;
    double width = 0;
};

extern std::vector<TextWidthEntry> g_textWidthCache;

std::string TextWidthCacheKey(const std::string& text, double height, const std::string& style);
// The index of `key` (true), or where it has to be inserted to keep the order (false).
bool TextWidthCacheFind(const std::string& key, size_t& index);
// The stored width, or -1.0 when the key is not stored.
double TextWidthCacheLookup(const std::string& text, double height, const std::string& style);
// Stores the width unless the key is stored already.
void TextWidthCacheInsert(const std::string& text, double height, const std::string& style,
                          double width);

}  // namespace rumo
