#pragma once
// The session options of this installation, built from the deployment settings: the protocol
// library itself knows nothing of deployment.
#include "sotp/session_client.h"

namespace service {

// The deployment's values: the built-in addresses, then the ten numbered host names of its domain.
sotp::SessionOptions SessionOptionsFromDeployment();

}  // namespace service
