#include "startup/config_store_access.h"

namespace startup {

StoreAccess ConfigStoreAccess() {
  return StoreAccess{&store::OpenConfigStore, &store::ImportLegacyLogin};
}

}  // namespace startup
