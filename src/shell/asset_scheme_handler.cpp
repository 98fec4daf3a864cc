// The local-file protocol as the shell's scheme handler: the request's URI, method and Range
// header go to serve_asset_request with the configuration's asset scope and the folders of
// results saved outside it.
#include "common/output_folders.hpp"
#include "shell/app_context.hpp"
#include "shell/asset_protocol.hpp"
#include "shell/permissions/path_variables.hpp"
#include "shell/uri_scheme.hpp"

#include <strings.h>

namespace tessaloom::shell {

SchemeHandler make_asset_protocol_handler(const AppContext& context) {
  return [patterns = context.config.security.asset_scope.patterns](const SchemeRequest& request) {
    AssetRequest asset{request.uri, request.method, std::nullopt};
    for (const auto& [name, value] : request.headers)
      if (strcasecmp(name.c_str(), "Range") == 0) asset.range = value;
    AssetResponse response = serve_asset_request(asset, patterns, &system_path_variable, &in_remembered_output_folder);
    return SchemeResponse{response.status, std::move(response.content_type),
                          std::move(response.body), std::move(response.headers)};
  };
}

}  // namespace tessaloom::shell
