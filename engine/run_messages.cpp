// User texts of the calculation through the translation and the store's message output.
#include "engine/run_messages.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/translate/translate.h"
#include "store/messages.h"

namespace rumo {

namespace {
constexpr std::string_view kGroup = "Brix Eingabe";
constexpr std::string_view kFile = "rumo_i";
constexpr std::string_view kModule = "rumo_run";
}  // namespace

std::string run_text(std::string_view german) {
    return LOC_Translate(kGroup, kFile, kModule, german);
}

void run_message(int kind, std::string_view german) {
    const std::string text = run_text(german);
    msg_out(kind, text.c_str());
}

namespace {

// Fills the "%i" conversions of a translated format (checked against the source's, which takes at
// most two ints).
std::string format_ints(const std::string& format, int a, int b) {
    char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format.c_str(), a, b);
#pragma GCC diagnostic pop
    return text;
}

}  // namespace

void run_message_ints(int kind, std::string_view german_format, int a, int b) {
    const std::string text =
        format_ints(LOC_TranslateFormat(kGroup, kFile, kModule, german_format), a, b);
    msg_out(kind, text.c_str());
}

void run_message_field(int kind, std::string_view german_format, int a, int b,
                       std::string_view field) {
    // The field goes in before the numbers, so that only "%i" conversions are left for them.
    std::string format = LOC_TranslateFormat(kGroup, kFile, kModule, german_format);
    if (const size_t at = format.find("%s"); at != std::string::npos)
        format.replace(at, 2, std::string(field));
    const std::string text = format_ints(format, a, b);
    msg_out(kind, text.c_str());
}

void run_member_failure(int member, std::string_view german_cause) {
    const std::string text = format_ints(
        LOC_TranslateFormat(kGroup, kFile, kModule, "Stab %i kann nicht berechnet werden!"), member,
        0);
    const std::string message = text + "\n" + run_text(german_cause);
    msg_out('w', message.c_str());
}

void run_status_step(std::string_view german) {
    const std::string text = run_text(german);
    status_out(STATUS_TEXT_CANCELABLE, 0, 0, text.c_str());
}

void run_progress(long long step, long long total) {
    status_out(STATUS_PROGRESS_CANCELABLE, static_cast<std::intptr_t>(step),
               static_cast<std::intptr_t>(total));
}

}  // namespace rumo
