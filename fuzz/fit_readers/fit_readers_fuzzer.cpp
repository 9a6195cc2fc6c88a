// kelvra-fit's readers on arbitrary text: a JSON client file (one ear or a
// session of both), or a batch CSV
// (header, then rows). The first byte picks the reader and whether a client
// that reads cleanly is also fitted (on the shipped data) and written through
// every output (table, JSON, CSV, SVG); a CSV that is fitted also goes
// through the batch runner, as kelvra-fit batch runs it. Only InputError may
// leave the readers, the fitting and the writers.
#include <tarvik/tarvik.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "batch.h"
#include "batch_rows.h"
#include "client_json.h"
#include "fitting.h"
#include "input_error.h"
#include "output.h"
#include "session_json.h"
#include "session_output.h"
#include "splogram.h"

namespace {

void fit(const kelvra_client::Client& client) {
    kelvra_client::Fit fit;
    try {
        fit = kelvra_client::fit_client(client);
    } catch (const kelvra_client::InputError&) {
        return;  // a value the library rejected, reported as kelvra-fit reports it
    }
    (void)kelvra_client::no_targets_reason(fit);
    std::ostringstream out;
    kelvra_client::write_table(out, fit);
    out << kelvra_client::fit_to_json(fit).dump(2);  // throws on text that is not UTF-8
    kelvra_client::write_csv_header(out);
    kelvra_client::write_csv_rows(out, fit);
    out << kelvra_client::client_splogram_svg(client, fit);
}

// The whole text as a batch, on two workers, with bad rows skipped.
void batch(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out, errors;
    kelvra_fit::BatchOptions options;
    options.threads = 2;
    options.skip_bad_rows = true;
    try {
        (void)kelvra_fit::run_batch(in, out, errors, options);
    } catch (const kelvra_client::InputError&) {
    }
}

// Both ears of a session file, through the session's outputs.
void fit(const kelvra_client::Session& session) {
    kelvra_client::SessionFit fit;
    try {
        fit = kelvra_client::fit_session(session);
    } catch (const kelvra_client::InputError&) {
        return;
    }
    (void)kelvra_client::no_targets_reason(fit);
    std::ostringstream out;
    kelvra_client::write_session_table(out, fit);
    out << kelvra_client::session_fit_to_json(fit).dump(2);
    std::string rows = kelvra_client::ear_csv_header();
    kelvra_client::append_session_csv_rows(rows, fit);
    out << rows << kelvra_client::session_splogram_svg(session, fit);
}

void read_json(const std::string& text, bool fitted) {
    try {
        const kelvra_client::ClientFile file =
            kelvra_client::client_file_from_json_text(text, "fuzz");
        if (fitted && file.client) fit(*file.client);
        if (fitted && file.session) fit(*file.session);
    } catch (const kelvra_client::InputError&) {
    }
}

void read_csv(const std::string& text, bool fitted) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) return;
    kelvra_client::BatchHeader header;
    try {
        header = kelvra_client::parse_batch_header(line);
    } catch (const kelvra_client::InputError&) {
        return;
    }
    std::size_t row = 1;
    while (std::getline(in, line)) {
        try {
            const std::vector<std::string> fields = kelvra_client::split_csv_line(line);
            const kelvra_client::Client client =
                kelvra_client::client_from_row(header, fields, ++row);
            if (fitted) fit(client);
        } catch (const kelvra_client::InputError&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!Tarvik::Kelvra::set_tarvik_path(KELVRA_BINARY_DIR "/share/kelvra")) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool fitted = (data[0] & 6) == 6;  // a quarter of the inputs
    if (data[0] & 1) {
        read_csv(text, fitted);
        if (fitted) batch(text);
    } else {
        read_json(text, fitted);
    }
    return 0;
}
