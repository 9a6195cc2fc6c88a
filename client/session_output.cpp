#include "session_output.h"

#include <algorithm>

#include "output.h"

namespace kelvra_client {

void write_session_table(std::ostream& out, const SessionFit& fit) {
    std::string ears;
    for (const EarFit& f : fit.ears)
        ears += (ears.empty() ? "" : " and ") + std::string(ear_word(f.ear));
    out << "Session " << fit.id << ": " << ears << (fit.ears.size() == 2 ? " ears" : " ear") << ", "
        << (fit.binaural ? "binaural" : "monaural") << " fitting\n";
    for (const EarFit& f : fit.ears) {
        std::string heading = ear_word(f.ear);
        heading[0] = static_cast<char>(heading[0] - 'a' + 'A');
        heading += " ear";
        out << '\n' << heading << '\n' << std::string(heading.size(), '=') << '\n';
        write_table(out, f.fit);
    }
}

nlohmann::json session_fit_to_json(const SessionFit& fit) {
    nlohmann::json ears = nlohmann::json::object();
    for (const EarFit& f : fit.ears) ears[ear_word(f.ear)] = fit_to_json(f.fit);
    return {{"id", fit.id}, {"binaural", fit.binaural}, {"ears", ears}};
}

const char* ear_csv_header() { return "client,ear,quantity,frequency,level,unit\n"; }

void write_ear_csv_header(std::ostream& out) { out << ear_csv_header(); }

void append_ear_csv_rows(std::string& out, const Fit& fit, const std::string& ear) {
    std::string rows;
    append_csv_rows(rows, fit);
    // Every row starts with the same client field: the ear goes after it.
    const std::size_t client = csv_field(fit.id).size() + 1;
    const std::string field = csv_field(ear) + ",";
    out.reserve(out.size() + rows.size() + rows.size() / 24 * field.size());
    std::size_t begin = 0;
    while (begin < rows.size()) {
        // The row ends at the first newline outside quotes (a label may hold one).
        std::size_t end = begin + client;
        bool quoted = false;
        while (end < rows.size() && (quoted || rows[end] != '\n')) quoted ^= rows[end++] == '"';
        end = std::min(end + 1, rows.size());
        out.append(rows, begin, client);
        out += field;
        out.append(rows, begin + client, end - begin - client);
        begin = end;
    }
}

void append_session_csv_rows(std::string& out, const SessionFit& fit) {
    for (const EarFit& f : fit.ears) append_ear_csv_rows(out, f.fit, ear_word(f.ear));
}

}  // namespace kelvra_client
