// kelvra-fit: prescribes for a client file, or for a CSV of clients.
#include <unistd.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "batch.h"
#include "client_json.h"
#include "data_location.h"
#include "fitting.h"
#include "input_error.h"
#include "output.h"
#include "splogram.h"

namespace {

using namespace kelvra_fit;
using namespace kelvra_client;

int fail(const std::string& file, const std::string& message) {
    std::cerr << "kelvra-fit: " << (file.empty() ? "" : file + ": ") << message << '\n';
    return 2;
}

bool read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string stem(const std::string& path) {
#if defined(_WIN32)
    const auto slash = path.find_last_of("/\\");  // either separator
#else
    const auto slash = path.find_last_of('/');
#endif
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int fit_one(const std::string& path, const std::string& output, const std::string& plot) {
    std::string text;
    if (!read_file(path, text)) return fail(path, "cannot read the file");
    Client client;
    try {
        client = client_from_json_text(text, stem(path));
    } catch (const InputError& e) {
        return fail(path, e.what());
    }
    Fit fit;
    try {
        fit = fit_client(client);
    } catch (const InputError& e) {
        return fail(path, e.what());
    }
    if (output == "json") {
        std::cout << fit_to_json(fit).dump(2) << '\n';
    } else if (output == "csv") {
        write_csv_header(std::cout);
        write_csv_rows(std::cout, fit);
    } else {
        write_table(std::cout, fit);
    }
    if (!plot.empty() && !write_file(plot, client_splogram_svg(client, fit)))
        return fail(plot, "cannot write the plot");
    return 0;
}

int batch(const std::string& input, const std::string& output, unsigned threads,
          const std::string& on_error, bool all) {
    std::ifstream in(input, std::ios::binary);
    if (!in) return fail(input, "cannot read the file");
    in.seekg(0, std::ios::end);
    BatchOptions options;
    options.input_bytes = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    options.threads = threads;
    options.skip_bad_rows = on_error == "skip";
    options.all_quantities = all;
    options.progress = isatty(STDERR_FILENO) != 0;
    const std::string partial = output + ".partial";
    std::ofstream out(partial, std::ios::binary);
    if (!out) return fail(output, "cannot write the file");
    BatchSummary summary;
    try {
        summary = run_batch(in, out, std::cerr, options);
    } catch (const InputError& e) {
        out.close();
        std::remove(partial.c_str());
        return fail(input, e.what());
    }
    out.close();
    if (summary.stopped) {
        std::remove(partial.c_str());
        return fail(input, summary.stop_message + " (use --on-error skip to leave bad rows out)");
    }
    if (!out || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        return fail(output, "cannot write the file");
    }
    std::cerr << "kelvra-fit: " << summary.fitted << " clients fitted, " << summary.skipped
              << " rows skipped\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // The same bytes as on every other system: "\n" ends a line, never "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    CLI::App app{
        "kelvra-fit: prescribes hearing-aid fitting targets for a client file "
        "(docs/client-format.md) or, with `batch`, for a CSV of clients "
        "(docs/batch-format.md)."};
    app.set_version_flag("--version", std::string("kelvra-fit 1.0.0"));
    // Options are only ever "--name": on Windows too, "/path" is a path.
    app.allow_windows_style_options(false);
    std::string data_folder;
    app.add_option("--data", data_folder,
                   "Folder holding kelvra.dat (default: the data installed with kelvra-fit)")
        ->check(CLI::ExistingDirectory);

    std::string client_file, output = "table", plot;
    app.add_option("client", client_file, "Client description (JSON)");
    app.add_option("--output", output,
                   "Output: table (default), json (every report), csv (tidy long table)")
        ->check(CLI::IsMember({"table", "json", "csv"}));
    app.add_option("--plot", plot, "Also write the SPLogram to this SVG file");

    CLI::App* batch_cmd = app.add_subcommand("batch", "Fit one client per CSV row");
    std::string batch_input, batch_output;
    unsigned threads = 0;
    std::string on_error = "stop";
    bool all = false;
    batch_cmd->add_option("input", batch_input, "Input CSV (docs/batch-format.md)")->required();
    batch_cmd
        ->add_option("-o,--output", batch_output,
                     "Output CSV: client,quantity,frequency,level,unit")
        ->required();
    batch_cmd->add_option("--threads", threads, "Worker threads (default: one per core)");
    batch_cmd
        ->add_option("--on-error", on_error,
                     "stop: exit 2 at the first bad row (default); skip: report and leave it out")
        ->check(CLI::IsMember({"stop", "skip"}));
    batch_cmd->add_flag("--all", all, "Write every report, not just the main quantities");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    if (!batch_cmd->parsed() && client_file.empty()) {
        std::cerr << app.help();
        return 2;
    }

    try {
        load_data(data_folder.empty() ? default_data_folder() : data_folder);
    } catch (const InputError& e) {
        return fail("", e.what());
    }
    if (batch_cmd->parsed()) return batch(batch_input, batch_output, threads, on_error, all);
    return fit_one(client_file, output, plot);
}
