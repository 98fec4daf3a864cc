#include "commands/save_output_commands.hpp"

namespace tessaloom {
namespace {
const Failure kNotBuilt{"Saving outputs is not available in this build"};
}

Result<SaveOutputResponse> save_output_to_disk(const SaveOutputRequest&) { return kNotBuilt; }
Result<SaveOutputResponse> download_and_save_output(const DownloadAndSaveRequest&) { return kNotBuilt; }

}  // namespace tessaloom
