// The popup-advert answer is outside input: any body parses or is refused, and whatever sizes and
// counts it asks for end within the bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mainwindow/popups/popup_advert_document.h"
#include "mainwindow/popups/popup_advert_limits.h"

namespace {

// A clock frozen at one moment, with sleeps that return at once, so the quota's answer depends
// only on the count it is given and never on real time.
class StillClock : public platform::Clock {
 public:
  uint32_t TickMs() const override { return 1000; }
  int64_t UnixSeconds() const override { return 0; }
  bool SleepFor(std::chrono::milliseconds, const std::atomic<bool>&) override { return true; }
  void Interrupt() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto adverts = popups::ParsePopupAdverts(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!adverts) return 0;
  // Sizes are clamped to a 1920 by 1040 area; a clamped width or height of zero passes, and any
  // other must lie between the advert minimum and the area's side.
  constexpr int kAreaWidth = 1920, kAreaHeight = 1040;
  for (const popups::PopupAdvert& advert : *adverts) {
    const popups::AdvertSize shown =
        popups::ClampAdvertSize({advert.width, advert.height}, kAreaWidth, kAreaHeight);
    if (shown.width != 0 && (shown.width < popups::kMinAdvertWidth || shown.width > kAreaWidth)) std::abort();
    if (shown.height != 0 && (shown.height < popups::kMinAdvertHeight || shown.height > kAreaHeight))
      std::abort();
  }
  StillClock clock;
  popups::AdvertQuota quota(clock);
  // Asked for every advert at once, the quota may grant no more than kMaxAdvertsPerAnswer.
  if (quota.Take(adverts->size()) > popups::kMaxAdvertsPerAnswer) std::abort();
  return 0;
}
