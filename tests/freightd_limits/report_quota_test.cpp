#include "http/report_quota.h"

#include <gtest/gtest.h>

#include <string>

namespace {

freightd::ReportLimits SmallLimits() {
  freightd::ReportLimits limits;
  limits.uploads_per_address_per_day = 3;
  limits.bytes_per_address_per_day = 1000;
  limits.max_addresses_tracked = 2;
  return limits;
}

TEST(ReportQuota, CountAndBytesPerAddressAndDay) {
  freightd::ReportQuota quota(SmallLimits());
  const int64_t day = 20'000;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(quota.TryCharge("10.0.0.1", 1, 100, day)) << i;
  EXPECT_FALSE(quota.TryCharge("10.0.0.1", 1, 0, day));    // the fourth upload
  EXPECT_TRUE(quota.TryCharge("10.0.0.2", 1, 1000, day));  // another address has its own
  EXPECT_FALSE(quota.TryCharge("10.0.0.2", 0, 1, day));    // its bytes are used up
  // The next day starts afresh.
  EXPECT_TRUE(quota.TryCharge("10.0.0.1", 1, 100, day + 1));
}

TEST(ReportQuota, BytesLearnedLateCountAgainstTheNextUpload) {
  freightd::ReportQuota quota(SmallLimits());
  ASSERT_TRUE(quota.TryCharge("10.0.0.1", 1, 0, 7));  // announced no length
  quota.ChargeAfter("10.0.0.1", 950, 7);
  EXPECT_FALSE(quota.TryCharge("10.0.0.1", 1, 100, 7));
  EXPECT_TRUE(quota.TryCharge("10.0.0.1", 1, 50, 7));
  EXPECT_FALSE(quota.TryCharge("10.0.0.1", 1, -1, 7));  // nonsense is refused, not credited
}

TEST(ReportQuota, TheTableOfAddressesIsBounded) {
  freightd::ReportQuota quota(SmallLimits());
  EXPECT_TRUE(quota.TryCharge("10.0.0.1", 1, 1, 7));
  EXPECT_TRUE(quota.TryCharge("10.0.0.2", 1, 1, 7));
  EXPECT_FALSE(quota.TryCharge("10.0.0.3", 1, 1, 7));  // table full: a new address waits a day
  EXPECT_TRUE(quota.TryCharge("10.0.0.1", 1, 1, 7));   // known ones go on
  EXPECT_TRUE(quota.TryCharge("10.0.0.3", 1, 1, 8));
  // A refused first upload leaves no entry behind.
  EXPECT_FALSE(quota.TryCharge("10.0.0.4", 1, 5000, 8));
  EXPECT_TRUE(quota.TryCharge("10.0.0.5", 1, 1, 8));
}

}  // namespace
