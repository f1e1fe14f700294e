// The sorted cache of measured text widths.
#include "platform/cad/text_width_cache.h"

#include "platform/text/c_format.h"

namespace rumo {

std::vector<TextWidthEntry> g_textWidthCache;

std::string TextWidthCacheKey(const std::string& text, double height, const std::string& style) {
    return text + format_c("|%lg|", height) + style;
}

bool TextWidthCacheFind(const std::string& key, size_t& index) {
    size_t lo = 0, hi = g_textWidthCache.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        // std::string compares bytes as unsigned char, so umlauts sort after ASCII.
        const int c = g_textWidthCache[mid].key.compare(key);
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return false;
}

double TextWidthCacheLookup(const std::string& text, double height, const std::string& style) {
    size_t i = 0;
    if (TextWidthCacheFind(TextWidthCacheKey(text, height, style), i))
        return g_textWidthCache[i].width;
    return -1.0;
}

void TextWidthCacheInsert(const std::string& text, double height, const std::string& style,
                          double width) {
    std::string key = TextWidthCacheKey(text, height, style);
    size_t i = 0;
    if (TextWidthCacheFind(key, i)) return;
    g_textWidthCache.insert(g_textWidthCache.begin() + static_cast<std::ptrdiff_t>(i),
                            {std::move(key), width});
}

}  // namespace rumo
