// The reference tables at five frequencies, for end-to-end fittings.
#ifndef KELVRA_TESTS_FITTING_SMALL_TABLES_H
#define KELVRA_TESTS_FITTING_SMALL_TABLES_H

#include <vector>

#include "support/data_file.h"

namespace kelvra_test {

const std::vector<Table>& small_tables();

}  // namespace kelvra_test

#endif
