/*
 * Fills the session options from the current deployment settings: the server list built from
 * servers and domain, a fallback server, the excluded prefix, both ports and the transport key.
 */
#include "service/session_options.h"

#include "deployment/settings.h"
#include "sotp/server_selection.h"

namespace service {

sotp::SessionOptions SessionOptionsFromDeployment() {
  const deployment::Settings& s = deployment::Current();
  sotp::SessionOptions o;
  o.servers = sotp::BuildServerList(s.servers, s.domain);
  o.fallback_server = sotp::FallbackServer(s.servers);
  o.excluded_prefix = s.excluded_prefix;
  o.port = s.port;
  o.echo_port = s.echo_port;
  o.transport_key = s.transport_key;
  return o;
}

}  // namespace service
