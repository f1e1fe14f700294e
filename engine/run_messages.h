// The user texts of the calculation: German source texts translated with the calculation's keys
// ("Brix Eingabe", "rumo_i", "rumo_run") and shown as typed messages or status texts.
#pragma once

#include <string>
#include <string_view>

namespace rumo {

std::string run_text(std::string_view german);

// Shows the translated text with msg_out; kind 'X' ends the worker (does not return).
void run_message(int kind, std::string_view german);

// The same for a text with one or two "%i" conversions. A translation whose conversions differ
// from the source's is not used.
void run_message_ints(int kind, std::string_view german_format, int a, int b = 0);

// The same for a text with one or two "%i" conversions followed by one "%s" that names a field.
void run_message_field(int kind, std::string_view german_format, int a, int b,
                       std::string_view field);

// Warns that member `member` cannot be computed, with the translated cause.
void run_member_failure(int member, std::string_view german_cause);

// The translated step text on the status line; a pending cancel request ends the worker here.
void run_status_step(std::string_view german);

// Progress `step` of `total`; a pending cancel request ends the worker here.
void run_progress(long long step, long long total);

}  // namespace rumo
