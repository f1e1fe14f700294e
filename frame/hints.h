// The numbered hints (texts 40400 + n) with their "don't show again" bits; shown by
// frame/ui/hint_dialog.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rumo {

// The fields of hint text 40400 + n, split at '@'.
struct HintFields {
    std::string text;
    bool offer_box = false;             // second field begins with "1"
    std::optional<std::string> first;   // caption of the first button
    std::optional<std::string> second;  // the second button is shown only with a caption
};
HintFields hint_fields(const std::string& resource);

// The hint's stored text, empty when there is no such hint.
std::string hint_resource(int n);

// Whether hint n is suppressed by the mask. Bits beyond 31 are never set.
bool hint_suppressed(int32_t mask, int n);
// Hint n's bit flipped: each click of the box changes the mask at once.
int32_t hint_mask_toggled(int32_t mask, int n);
// The mask a showing of hint n leaves, from the mask `before` it and the clicked mask `now`: the
// clicks count, except that a question (a hint with two buttons) that the first button did not
// end keeps its bit from before, so a declined question is not turned into a lasting yes.
int32_t hint_mask_after(int32_t before, int32_t now, int n, bool question, int result);

}  // namespace rumo
