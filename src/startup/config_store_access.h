#pragma once
#include "startup/startup.h"

namespace startup {

// The configuration store of the process: store::OpenConfigStore and store::ImportLegacyLogin on
// store::ConfigDB(), the connection the application then hands to its windows.
StoreAccess ConfigStoreAccess();

}  // namespace startup
