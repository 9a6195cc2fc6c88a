#include "client.h"

namespace kelvra_client {

std::vector<Signal> default_signals() {
    return {{Signal::SPEECH_EFFORT, 52, 52, "soft speech"},
            {Signal::SPEECH_EFFORT, 60, 60, "average speech"},
            {Signal::SPEECH_EFFORT, 74, 74, "loud speech"}};
}

}  // namespace kelvra_client
