// Large blocks of memory that are filled at once (the records of a chapter, a file being read).
//
// Filling fresh memory costs a page fault per 4 KB page, and on virtual machines each of them is
// far dearer than copying the page: a 50 MB model spent most of its loading time there. Where the
// system has transparent huge pages for those who ask, a large block asks for them, so that 2 MB
// come with one fault.
#pragma once

#include <cstddef>

namespace rumo {

// Blocks at least this large are worth asking for huge pages.
inline constexpr size_t kLargeBlockBytes = size_t{4} << 20;

// Asks the system to back the whole 2 MB pages inside [data, data + size) with huge pages. Only
// advice: nothing changes where the system has none, and small blocks are left alone.
void prefer_huge_pages(void* data, size_t size);

}  // namespace rumo
