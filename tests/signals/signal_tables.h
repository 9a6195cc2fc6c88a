// Speech-spectrum fixtures: every LTASS table holds distinct levels, so a
// result shows which table it came from and by how much it was shifted.
#ifndef KELVRA_TESTS_SIGNALS_SIGNAL_TABLES_H
#define KELVRA_TESTS_SIGNALS_SIGNAL_TABLES_H

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "levels/level_list.h"
#include "support/data_file.h"
#include "support/level_pairs.h"

namespace kelvra_test {

inline const std::vector<std::string>& speech_names() {
    static const std::vector<std::string> names = {"Soft",      "Conversation", "Raised",
                                                   "Own_Voice", "Loud",         "Shout"};
    return names;
}

// Levels of "LTASS_<group>_<name>": 250, 500, 750 and 1000 Hz.
inline Pairs ltass_levels(const std::string& group, const std::string& name) {
    double base = group == "Adult" ? 100.0 : 0.0;
    for (std::size_t k = 0; k < speech_names().size(); ++k) {
        if (speech_names()[k] == name) base += 10.0 * static_cast<double>(k) + 1.0;
    }
    return {{250, base}, {500, base + 1.0}, {750, base + 2.0}, {1000, base + 3.0}};
}

inline Pairs shifted(Pairs levels, double shift) {
    for (auto& p : levels) p.second += shift;
    return levels;
}

// Open-ear sound-field table: no values at 250 and 750 Hz.
inline Pairs sft0_levels() { return {{500, 2.0}, {1000, 3.5}}; }

inline std::vector<Table> signal_tables() {
    std::vector<Table> tables;
    for (const char* group : {"Child", "Adult"}) {
        for (const std::string& name : speech_names()) {
            tables.push_back(
                {std::string("LTASS_") + group + "_" + name, ltass_levels(group, name)});
        }
    }
    tables.push_back({"Tarvik5_Matrix_SFt0", sft0_levels()});
    return tables;
}

// Power sum leaving out 750, 1500 and 3000 Hz.
inline double power_sum(const Pairs& levels) {
    double sum = 0.0;
    for (const auto& p : levels) {
        if (p.first == 750 || p.first == 1500 || p.first == 3000) continue;
        sum += std::pow(10.0, p.second / 10.0);
    }
    return 10.0 * std::log10(sum);
}

}  // namespace kelvra_test

#endif
