// kelvra-fit: prescribes for a client file, or for a CSV of clients.
#include <tarvik/version.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <system_error>
#include <vector>

#include "batch.h"
#include "batch_output.h"
#include "client_json.h"
#include "data_location.h"
#include "fhir_input.h"
#include "file_input.h"
#include "file_output.h"
#include "fitting.h"
#include "input_error.h"
#include "output.h"
#include "posix_compat.h"
#include "session_json.h"
#include "session_output.h"
#include "splogram.h"
#include "text.h"

namespace {

using namespace kelvra_fit;
using namespace kelvra_client;

// Returns the exit code, so a caller can print and leave in one statement. An empty file name
// drops its prefix: fail("", "out of memory") prints "kelvra-fit: out of memory".
int fail(const std::string& file, const std::string& message) {
    std::cerr << "kelvra-fit: " << (file.empty() ? "" : visible_path(file) + ": ") << message
              << '\n';
    return 2;
}

// "standard output", with the file it goes to when that can be told.
std::string standard_output_name() {
#if defined(_WIN32)
    return "standard output";
#else
    // readlink() adds no terminating zero, so the string is built from the count it returns. Where
    // there is no /proc it returns -1, and the plain name is used.
    char target[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/fd/1", target, sizeof target - 1);
    if (n <= 0) return "standard output";
    return "standard output (" + std::string(target, static_cast<std::size_t>(n)) + ")";
#endif
}

// A session's fitting in `format`: each ear under its own heading or key.
void write_session(std::ostream& out, const SessionFit& fit, const std::string& format) {
    // An empty format, which means that no --format was given, ends in the last branch just as
    // "table" does.
    if (format == "json") {
        out << session_fit_to_json(fit).dump(2) << '\n';
    } else if (format == "csv") {
        std::string rows = ear_csv_header();
        append_session_csv_rows(rows, fit);
        out << rows;
    } else {
        write_session_table(out, fit);
    }
}

// Writes the fitting in `format` to standard output, or to `output` when one
// is named (through a temporary file renamed onto it, as a batch does).
// With `fhir`, the thresholds come from its health record and the rest from
// the client file at `path` or, when there is none, from its options.
int fit_one(const std::string& path, const std::string& format, const std::string& output,
            const std::string& plot, const Fhir_Options* fhir) {
    ClientFile client;          // one ear, or a session of both
    std::string source = path;  // the file errors of the fitting name
    if (fhir != nullptr) {
        Fhir_Failure failure;
        auto read = fhir_client_file(*fhir, path, failure);
        if (!read) return fail(failure.file, failure.message);
        client = std::move(*read);
        // With no client file there is no path to name, so later errors and the warnings name the
        // health record.
        if (path.empty()) source = fhir->file;
    } else {
        std::string text;
        const std::string problem =
            read_whole_file(path, text, kMaxClientFileBytes, "a client file");
        if (!problem.empty()) return fail(path, problem);
        try {
            client = client_file_from_json_text(text, file_stem(path));
        } catch (const InputError& e) {
            return fail(path, e.what());
        }
    }
    // Only one of the two is filled. client.session tells which, here and below, and has to be
    // tested before either pointer-like member of client is dereferenced.
    Fit fit;
    SessionFit session;
    try {
        if (client.session)
            session = fit_session(*client.session);
        else
            fit = fit_client(*client.client);
    } catch (const InputError& e) {
        return fail(source, e.what());
    }
    // Tested before an output is opened, so a client without targets fails without touching the
    // file named by -o.
    const std::string no_targets =
        client.session ? no_targets_reason(session) : no_targets_reason(fit);
    if (!no_targets.empty()) return fail(source, no_targets);
    // Legal but unusual input: said on standard error, and listed in the JSON.
    const auto warn = [&source](const std::string& ear, const std::vector<std::string>& warnings) {
        for (const std::string& w : warnings)
            std::cerr << "kelvra-fit: " << visible_path(source) << ": " << ear << "warning: " << w
                      << '\n';
    };
    if (client.session) {
        for (const auto& e : session.ears)
            warn(std::string(ear_word(e.ear)) + " ear: ", e.fit.warnings);
    } else {
        warn("", fit.warnings);
    }
    try {
        // Declared before out, so that out is destroyed first: its destructor may still drain the
        // buffer into the descriptor that file provides. Without an output name it stays null, and
        // the stream writes to standard output.
        std::unique_ptr<Batch_Output> file;
        if (!output.empty()) file = std::make_unique<Batch_Output>(output, source);
        Fd_Stream out(file ? file->fd() : STDOUT_FILENO);
        if (client.session) {
            write_session(out, session, format);
        } else if (format == "json") {
            out << fit_to_json(fit).dump(2) << '\n';
        } else if (format == "csv") {
            write_csv_header(out);
            write_csv_rows(out, fit);
        } else {
            write_table(out, fit);
        }
        // finish() must come before commit(), as the last of the text may still be in the stream's
        // buffer. On an error the function returns without the commit.
        if (const int error = out.finish()) {
            if (file) return fail(output, "cannot write the file (" + error_text(error) + ")");
            return fail(standard_output_name(), "cannot write (" + error_text(error) + ")");
        }
        if (file) file->commit();
    } catch (const InputError& e) {
        return fail("", e.what());
    }
    // Comes last: when the plot cannot be written, the fitting is already out and the exit code is
    // still 2. The plot goes straight to its own name, with no temporary file between.
    if (!plot.empty()) {
        const std::string svg = client.session ? session_splogram_svg(*client.session, session)
                                               : client_splogram_svg(*client.client, fit);
        if (const int error = write_whole_file(plot, svg))
            return fail(plot, "cannot write the plot (" + error_text(error) + ")");
    }
    return 0;
}

// The files a single fit writes: neither one of its inputs (by any name,
// links included), nor both one file, and the plot named as the SVG it is.
// 0 when they can be written, else the failure's exit code.
int check_outputs(const std::string& output, const std::string& plot,
                  const std::vector<std::string>& inputs) {
    const std::pair<const char*, const std::string*> outputs[] = {{"-o", &output},
                                                                  {"--plot", &plot}};
    // An empty output was not asked for, and an empty input is a client file or record that was
    // not given; neither is compared.
    for (const auto& o : outputs) {
        if (o.second->empty()) continue;
        for (const std::string& in : inputs)
            if (!in.empty() && same_file(*o.second, in))
                return fail(*o.second, "is the input file; name another output (" +
                                           std::string(o.first) + ")");
    }
    if (!output.empty() && !plot.empty()) {
        // Compares names alone, for which neither file has to exist: "out/../fit.svg" and
        // "fit.svg" give the same path. The error_code form of absolute() reports a failure there
        // instead of throwing it.
        const auto where = [](const std::string& name) {
            std::error_code ec;
            return std::filesystem::absolute(std::filesystem::u8path(name), ec).lexically_normal();
        };
        if (same_file(output, plot) || where(output) == where(plot))
            return fail(plot, "-o and --plot name the same file; name two files");
    }
    if (!plot.empty()) {
#if defined(_WIN32)
        const char* separators = "/\\";
#else
        const char* separators = "/";
#endif
        const std::size_t base = plot.find_last_of(separators) + 1;  // 0 without one
        const std::size_t dot = plot.rfind('.');
        // A dot counts only inside the file name and not as its first character. In "out.d/plot"
        // base is 6 and dot is 3; in ".plot" both are 0. Neither has an extension, so both pass.
        if (dot != std::string::npos && dot > base) {
            std::string extension = plot.substr(dot + 1);
            // "plot.SVG" passes too. The cast to unsigned char is needed because tolower() is
            // undefined for negative values other than EOF.
            for (char& ch : extension)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (extension != "svg")
                return fail(plot, "--plot writes an SVG image: name the file .svg (a ." +
                                      plot.substr(dot + 1) + " file would hold SVG)");
        }
    }
    return 0;
}

// Streams the input through run_batch into a Batch_Output and commits it only at the end. Each
// failure returns before the commit, so a new check on the result belongs above it as well.
int batch(const std::string& input, const std::string& output, unsigned threads,
          const std::string& on_error, bool all, const std::string& layout) {
    struct stat st {};
    // Some systems open a directory as a stream and fail only when it is read. If stat() itself
    // fails, the open below reports the trouble.
    if (::stat(input.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(input, "is a directory, not a batch file");
    std::ifstream in(input, std::ios::binary);
    if (!in) return fail(input, "cannot read the file (" + error_text(errno) + ")");
    BatchOptions options;
    // The size found by stat() above. The max keeps a negative value from turning into a huge
    // unsigned one.
    options.input_bytes = static_cast<std::size_t>(std::max<off_t>(0, st.st_size));
    options.threads = threads;
    options.skip_bad_rows = on_error == "skip";
    options.all_quantities = all;
    options.layout = layout == "wide" ? Layout::WIDE : Layout::TIDY;
    options.progress = isatty(STDERR_FILENO) != 0;
    BatchSummary summary;
    try {
        Batch_Output file(output, input);
        Fd_Stream out(file.fd());
        // The inner try puts the input's name before errors of the run; those of Batch_Output
        // reach the outer one and are shown as they are.
        try {
            summary = run_batch(in, out, std::cerr, options);
        } catch (const InputError& e) {
            return fail(input, e.what());
        }
        // Comes before the look at the summary, since a read that broke off could pass for a
        // shorter input. Reaching the end of the file does not set bad(). EIO is given because
        // errno may have changed since the read.
        if (in.bad()) return fail(input, "cannot read the file (" + error_text(EIO) + ")");
        if (summary.stopped)
            return fail(input,
                        summary.stop_message +
                            (summary.fatal ? "" : " (use --on-error skip to leave bad rows out)"));
        // A batch that fitted nobody is a failure, so no output without clients is committed.
        if (summary.fitted == 0)
            return fail(input, summary.skipped == 0 ? "no client rows after the header"
                                                    : "no client fitted: every row was skipped");
        if (const int error = out.finish())
            return fail(output, "cannot write the file (" + error_text(error) + ")");
        file.commit();
    } catch (const InputError& e) {
        return fail("", e.what());
    }
    std::cerr << "kelvra-fit: " << summary.fitted
              << (summary.fitted == 1 ? " client fitted, " : " clients fitted, ") << summary.skipped
              << (summary.skipped == 1 ? " row skipped\n" : " rows skipped\n");
    return 0;
}

// The formats of a single fit; a batch writes CSV.
const std::vector<std::string> kFormats = {"table", "json", "csv"};

bool is_format(const std::string& word) {
    return std::find(kFormats.begin(), kFormats.end(), word) != kFormats.end();
}

// Declares the options, parses them, refuses combinations that make no sense, checks the output
// names, loads the data, and then hands over to batch or fit_one. The result is the exit code. The
// order matters: the checks read what the parse filled in, and both kinds of fit come after
// load_data.
int run(int argc, char** argv) {
    CLI::App app{
        "kelvra-fit: prescribes hearing-aid fitting targets for a client file "
        "(client-format.md) or, with `batch`, for a CSV of clients (batch-format.md); "
        "both are installed with the documentation (share/doc/kelvra) and in `man kelvra-fit`."};
    app.set_version_flag("-V,--version", std::string("kelvra-fit " KELVRA_VERSION_STRING));
    // Options are only ever "--name": on Windows too, "/path" is a path.
    app.allow_windows_style_options(false);
    std::string data_folder;
    app.add_option("--data", data_folder,
                   "Folder holding kelvra.dat (default: the data installed with kelvra-fit)")
        ->check(CLI::ExistingDirectory);

    std::string client_file, format, output, plot;
    // Not marked required, because a batch and --audiogram-fhir do without it; the case where
    // nothing names a client is caught after the parse.
    app.add_option("client", client_file, "Client description (JSON)");
    // Left empty when not given, which is how the old spelling of --output is recognised below.
    // fit_one writes a table for it.
    app.add_option("--format", format,
                   "table (default), json (every report), csv (tidy long table)")
        ->check(CLI::IsMember(kFormats));
    auto* output_option =
        app.add_option("-o,--output", output,
                       "Write to FILE instead of standard output (`--output table|json|csv`, the "
                       "old spelling of --format, is still read as a format)");
    auto* plot_option = app.add_option("--plot", plot, "Also write the SPLogram to this SVG file");

    Fhir_Options fhir;
    app.add_option("--audiogram-fhir", fhir.file,
                   "Take the thresholds from this FHIR document (fhir.md): with a client file for "
                   "the rest, or with --age-months and the hearing-aid options below");
    app.add_option("--ear", fhir.ear, "With --audiogram-fhir: fit this ear only")
        ->check(CLI::IsMember({"left", "right"}));
    // A plain number for the parser to fill. It is copied into the optional in fhir only if the
    // option was given, so this 0 is never taken for an age.
    unsigned age_months = 0;
    auto* age_option = app.add_option("--age-months", age_months,
                                      "With --audiogram-fhir and no client file: age in months")
                           ->check(CLI::Range(1u, 65535u));
    // The words for transducer, style, circuit and vent are not checked by the parser: add_options
    // looks them up, and its errors name the option.
    app.add_option("--transducer", fhir.transducer,
                   "With --audiogram-fhir and no client file: the audiometer's transducer "
                   "(default insert-foamtip)");
    app.add_option("--style", fhir.style, "With --audiogram-fhir and no client file: aid style");
    app.add_option("--circuit", fhir.circuit,
                   "With --audiogram-fhir and no client file: linear or compression");
    int channels = 0;
    auto* channels_option =
        app.add_option("--channels", channels,
                       "With --audiogram-fhir and no client file: channel count")
            ->check(CLI::Range(1, 17));
    app.add_option("--vent", fhir.vent, "With --audiogram-fhir and no client file: vent");

    CLI::App* batch_cmd = app.add_subcommand("batch", "Fit one client per CSV row");
    // Kept apart from the output and format of a single fit, as -o exists both with and without
    // the subcommand. The checks below choose between them by `single`.
    std::string batch_input, batch_output, batch_format = "csv";
    unsigned threads = 0;
    std::string on_error = "stop";
    bool all = false;
    batch_cmd->add_option("input", batch_input, "Input CSV (batch-format.md)")->required();
    batch_cmd
        ->add_option("-o,--output", batch_output,
                     "Output CSV: client,quantity,frequency,level,unit (see --layout)")
        ->required();
    batch_cmd->add_option("--format", batch_format, "csv (the only format of a batch)")
        ->check(CLI::IsMember({"csv"}));
    batch_cmd
        ->add_option("--threads", threads, "Worker threads, at most 1024 (default: one per core)")
        ->check(CLI::Range(0u, 1024u));
    batch_cmd
        ->add_option("--on-error", on_error,
                     "stop: exit 2 at the first bad row (default); skip: report and leave it out")
        ->check(CLI::IsMember({"stop", "skip"}));
    batch_cmd->add_flag("--all", all, "Write every report, not just the main quantities");
    std::string layout = "tidy";
    batch_cmd
        ->add_option("--layout", layout,
                     "tidy: one row per level (default); wide: one row per client, quantity and "
                     "signal, client,quantity,signal,unit,value and a column per frequency")
        ->check(CLI::IsMember({"tidy", "wide"}));

    // The requests for help and version are themselves ParseErrors in CLI11, so they must be
    // caught first; exit() prints their text and gives 0. For a real error exit() prints the
    // message, and its own code is replaced by 2, the code of the other failures.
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
    // An option converts to true when it was on the command line, whatever its value.
    if (*age_option) fhir.age_months = age_months;
    if (*channels_option) fhir.channels = channels;
    const bool fhir_given = !fhir.file.empty();
    // These options have an effect only with a health record, so without one they are refused
    // rather than ignored.
    if (!fhir_given && (!fhir.ear.empty() || fhir.age_months || fhir.channels ||
                        !fhir.style.empty() || !fhir.circuit.empty() || !fhir.vent.empty() ||
                        fhir.transducer != Fhir_Options{}.transducer)) {
        std::cerr << "kelvra-fit: --ear, --age-months, --transducer, --style, --circuit, "
                     "--channels and --vent go with --audiogram-fhir\n";
        return 2;
    }
    if (batch_cmd->parsed() && fhir_given) {
        std::cerr << "kelvra-fit: --audiogram-fhir fits one client; a batch reads its "
                     "thresholds from its rows\n";
        return 2;
    }
    if (!batch_cmd->parsed() && client_file.empty() && !fhir_given) {
        std::cerr << app.help();
        return 2;
    }
    // `--output json` once named the format of a single fit; scripts that
    // say so keep working (a file named "json" is written as ./json).
    const bool single = !batch_cmd->parsed();
    // Only without --format: `--output json --format csv` writes CSV to a file named "json".
    // "./json" is not one of the format words, so it stays a file name.
    if (single && format.empty() && is_format(output)) {
        std::cerr << "kelvra-fit: note: --output " << output << " is read as --format " << output
                  << "; --output now names the file to write\n";
        format = output;
        // Cleared so that the fitting goes to standard output. The test for an empty name is the
        // other branch and does not see this.
        output.clear();
    } else if ((single && *output_option && output.empty()) || (!single && batch_output.empty())) {
        return fail("-o", "an empty file name; name the file to write");
    }
    if (single && *plot_option && plot.empty())
        return fail("--plot", "an empty file name; name the SVG file to write");
    // "-" is standard output by habit: as a file name it would be a file
    // named "-" beside the caller, the output nowhere they look.
    if ((single ? output : batch_output) == "-")
        return fail("-o", single ? "\"-\" names no file (leave -o out to write to standard "
                                   "output); name the file to write"
                                 : "\"-\" names no file (a batch writes a file); name it");
    if (single && plot == "-")
        return fail("--plot", "\"-\" names no file; name the SVG file to write");
    if (single) {
        if (const int bad = check_outputs(output, plot, {client_file, fhir.file})) return bad;
    }

    // Loaded after the checks above, so a mistake they find is told even where the data file is
    // missing. The two calls differ in their hint, as the folder was either the default or the
    // user's choice.
    try {
        if (data_folder.empty())
            load_data(default_data_folder(), "(use --data DIR to name its folder)");
        else
            load_data(data_folder, "(the folder --data names holds no kelvra.dat)");
    } catch (const InputError& e) {
        return fail("", e.what());
    }
    if (batch_cmd->parsed())
        return batch(batch_input, batch_output, threads, on_error, all, layout);
    // A null pointer tells fit_one that the thresholds come from the client file.
    return fit_one(client_file, format, output, plot, fhir_given ? &fhir : nullptr);
}

}  // namespace

// Whatever the machine runs out of ends in one line and exit code 2; files
// half written are removed on the way out by their owners.
int main(int argc, char** argv) {
#if defined(_WIN32)
    // The same bytes as on every other system: "\n" ends a line, never "\r\n",
    // in the output and in the messages.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    // Catching here also makes the cleanup certain: an exception that nobody catches may end the
    // program without running the destructors on its way. The two special cases come first because
    // both derive from std::exception, whose handler would otherwise take them.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail("", "out of memory");
    } catch (const std::system_error& e) {
        return fail("", std::string("the system refused: ") + e.what());
    } catch (const std::exception& e) {
        return fail("", std::string("internal error: ") + e.what());
    }
}
