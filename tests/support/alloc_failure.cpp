#include "support/alloc_failure.h"
