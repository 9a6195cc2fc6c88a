/*
 * Maps report names to units and units to labels. report_unit looks the name up in the report
 * catalogue and, where the entry depends on the verification format, lets format_unit decide;
 * report_unit_label turns the result into text through unit_label, which also fills the list in
 * unit_labels.
 */
#include "units.h"

#include <tarvik/kelvra.h>

#include <cstring>
#include <stdexcept>

#include "fitting.h"

namespace kelvra_client {

const char* unit_label(Unit unit) {
    switch (unit) {
        case Unit::DB:
            return "dB";
        case Unit::DB_HL:
            return "dB HL";
        case Unit::DB_SPL:
            return "dB SPL";
        case Unit::DB_SPL_SOUND_FIELD:
            return "dB SPL (sound field)";
        case Unit::DB_SPL_COUPLER:
            return "dB SPL (2cc coupler)";
        case Unit::RATIO:
            return "ratio";
        case Unit::SII:
            return "SII";
        case Unit::BANDS:
            return "bands";
        case Unit::OF_FORMAT:
            break;
    }
    return "";
}

const std::vector<std::string>& unit_labels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        // Relies on OF_FORMAT being the last value of Unit; the index of a label is its unit's
        // numeric value, so entry 5 is "ratio".
        for (int u = 0; u < static_cast<int>(Unit::OF_FORMAT); ++u)
            out.emplace_back(unit_label(static_cast<Unit>(u)));
        return out;
    }();
    return labels;
}

Unit format_unit(int format) {
    switch (format) {
        case Tarvik::FORMAT_REAL_EAR_SPL:
            return Unit::DB_SPL;
        case Tarvik::FORMAT_COUPLER_SPL:
            return Unit::DB_SPL_COUPLER;
        default:
            return Unit::DB;  // real-ear aided and insertion gain, coupler gain
    }
}

Unit report_unit(const std::string& name, int format) {
    for (const ReportInfo& r : report_catalogue()) {
        if (std::strcmp(r.name, name.c_str()) != 0) continue;
        // OF_FORMAT is resolved here, so callers get a unit with a label: such a report in
        // FORMAT_COUPLER_SPL gives "dB SPL (2cc coupler)".
        return r.unit == Unit::OF_FORMAT ? format_unit(format) : r.unit;
    }
    throw std::out_of_range("no report named \"" + name + "\"");
}

const char* report_unit_label(const std::string& name, int format) {
    return unit_label(report_unit(name, format));
}

}  // namespace kelvra_client
