// The city selection as the search windows open it.
#include "mainwindow/advanced_search/search_dialog.h"

namespace advsearch {

ChooseCities DefaultChooseCities() {
  return {};
}

}  // namespace advsearch
