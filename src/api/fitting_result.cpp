// Building, completing and releasing the record of one targets request.
#include "api/fitting_result.h"

#include "hearing_aid/fitting_config.h"
#include "levels/cutoff_list.h"
#include "prescription/target_record.h"
#include "signals/signal_record.h"
#include "transforms/typed_record.h"

namespace kelvra {

void fitting_result_free(Fitting_Result* result) {
    if (result == nullptr) return;
    signal_record_free(result->signal);
    fitting_config_free(result->config);
    unit_level_list_free(result->assessment_threshold_spl);
    unit_level_list_free(result->assessment_ucl_spl);
    target_record_free(result->target);
    cutoff_list_free(result->channels);
    typed_record_destroy(result->recd);
    typed_record_destroy(result->reug);
    level_list_free(result->tereo);
    mem_delete(result);
}

}  // namespace kelvra
