/*
 * Builds the start-up's StoreAccess from two lambdas that run the configuration store's open and
 * legacy-login import on store::ConfigDB(), which is fetched again on each call.
 */
#include "startup/config_store_access.h"

namespace startup {

StoreAccess ConfigStoreAccess() {
  return StoreAccess{[](const std::filesystem::path& data_folder, const store::ShowMessage& show) {
                       return store::OpenConfigStore(store::ConfigDB(), data_folder, show);
                     },
                     [](const std::filesystem::path& program_folder) {
                       store::ImportLegacyLogin(store::ConfigDB(), program_folder);
                     }};
}

}  // namespace startup
