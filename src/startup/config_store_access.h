#pragma once
#include "startup/startup.h"

namespace startup {

// The configuration store of the process (store::OpenConfigStore, store::ImportLegacyLogin).
StoreAccess ConfigStoreAccess();

}  // namespace startup
