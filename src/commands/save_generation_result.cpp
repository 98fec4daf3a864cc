#include "commands/save_generation_result.hpp"

namespace tessaloom {

Result<SaveGenerationResponse> save_generation_result(const SaveGenerationRequest&) {
  return Failure{"Saving generations is not available in this build"};
}

}  // namespace tessaloom
