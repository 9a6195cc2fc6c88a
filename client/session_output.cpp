/*
 * Writes a fitted session as a table, JSON or CSV by running the one-ear writers of output.h for
 * each ear and adding which ear it is. The table gets a heading per ear and the JSON a key per
 * ear. For CSV, the finished one-ear text is taken and insert_ear puts an ear column after the
 * client column, in header and rows alike, so both must go through it to stay aligned.
 */
#include "session_output.h"

#include <algorithm>
#include <sstream>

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
        // Capitalises the ASCII word from ear_word: 'r' becomes 'R'.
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

namespace {

// `rows` of one client with `ear` after the client field of each.
void insert_ear(std::string& out, const std::string& rows, std::size_t client,
                const std::string& ear) {
    const std::string field = csv_field(ear) + ",";
    // Only a guess at the row count to save reallocations; a wrong guess doesn't change the text.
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

}  // namespace

std::string ear_csv_header(bool wide) {
    std::ostringstream header;
    if (wide)
        write_wide_csv_header(header);
    else
        write_csv_header(header);
    std::string out;
    // The header is treated as one row whose client field is "client,", 7 characters, giving
    // "client,ear,...".
    insert_ear(out, header.str(), std::string("client,").size(), "ear");
    return out;
}

void append_ear_csv_rows(std::string& out, const Fit& fit, const std::string& ear, bool wide) {
    std::string rows;
    if (wide)
        append_wide_csv_rows(rows, fit);
    else
        append_csv_rows(rows, fit);
    // Every row starts with the same client field: the ear goes after it.
    insert_ear(out, rows, csv_field(fit.id).size() + 1, ear);
}

void append_session_csv_rows(std::string& out, const SessionFit& fit) {
    for (const EarFit& f : fit.ears) append_ear_csv_rows(out, f.fit, ear_word(f.ear));
}

}  // namespace kelvra_client
