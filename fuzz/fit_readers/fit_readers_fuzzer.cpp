// kelvra-fit's readers on arbitrary text: a JSON client file, or a batch CSV
// (header, then rows). The first byte picks the reader and whether a client
// that reads cleanly is also fitted (on the shipped data). Only InputError
// may leave the readers and the fitting.
#include <tarvik/tarvik.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "batch_rows.h"
#include "client_json.h"
#include "fitting.h"
#include "input_error.h"

namespace {

void fit(const kelvra_client::Client& client) {
    try {
        (void)kelvra_client::fit_client(client);
    } catch (const kelvra_client::InputError&) {
        // a value the library rejected, reported as kelvra-fit reports it
    }
}

void read_json(const std::string& text, bool fitted) {
    try {
        const kelvra_client::Client client = kelvra_client::client_from_json_text(text, "fuzz");
        if (fitted) fit(client);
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
            const kelvra_client::Client client = kelvra_client::client_from_row(header, fields, ++row);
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
    } else {
        read_json(text, fitted);
    }
    return 0;
}
