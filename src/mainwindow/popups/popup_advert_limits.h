#pragma once
// The bounds of popup adverts, whatever the web host answers: each advert's size within the
// screen's work area and above a readable minimum, and how many adverts are shown per answer and
// per hour. Pure rules (no Qt), so that tests state them with small numbers.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/clock.h"

namespace popups {

inline constexpr int kMinAdvertWidth = 120;
inline constexpr int kMinAdvertHeight = 80;
inline constexpr size_t kMaxAdvertsPerAnswer = 3;
inline constexpr size_t kMaxAdvertsPerHour = 10;
inline constexpr uint32_t kAdvertHourMs = 60 * 60 * 1000;

struct AdvertSize {
  int width = 0;
  int height = 0;
  bool operator==(const AdvertSize&) const = default;
};

// The client size an advert gets: 0 (the layout's own size) stays 0; any other side is clamped
// between the minimum and the work area's side (the minimum wins on a work area smaller than it).
AdvertSize ClampAdvertSize(AdvertSize asked, int work_area_width, int work_area_height);

// How many adverts may be shown, per answer and within any hour.
class AdvertQuota {
 public:
  explicit AdvertQuota(const platform::Clock& clock, size_t per_answer = kMaxAdvertsPerAnswer,
                       size_t per_hour = kMaxAdvertsPerHour)
      : clock_(clock), per_answer_(per_answer), per_hour_(per_hour) {}

  // How many of an answer's `offered` adverts are shown now (the first ones); they are counted.
  size_t Take(size_t offered);

 private:
  const platform::Clock& clock_;
  size_t per_answer_;
  size_t per_hour_;
  std::deque<uint32_t> shown_ticks_;  // at most per_hour_, the oldest first
};

}  // namespace popups
