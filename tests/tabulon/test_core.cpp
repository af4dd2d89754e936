// What every part of the spreadsheet library shares: persistent objects and components, and the
// date-times with the document clock.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <optional>
#include <string>

#include "tabulon/core/datetime.h"
#include "tabulon/core/persistent.h"
#include "tests/common/environment.h"

using testsupport::TScopedEnv;

namespace {

class TNamed : public TPersistent {
 public:
  const char* ClassName() const override { return "TNamed"; }
};

// Accepts its own class only, as every model class does.
class TTarget : public TPersistent {
 public:
  const char* ClassName() const override { return "TTarget"; }
  void Assign(const TPersistent* Source) override {
    if (!dynamic_cast<const TTarget*>(Source)) TPersistent::Assign(Source);
  }
};

}  // namespace

TEST(Persistent, AssignErrorNamesBothClasses) {
  TTarget target;
  TNamed other;
  try {
    target.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a nil to a TTarget.");
  }
  try {
    target.Assign(&other);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TNamed to a TTarget.");
  }
  TTarget same;
  EXPECT_NO_THROW(target.Assign(&same));
}

TEST(Component, OwnerDestroysChildrenAndChildLeavesOwner) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* a = new TComponent(owner.get());
  auto* b = new TComponent(owner.get());
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(owner->Components(2), nullptr);
  delete a;  // a child destroyed early unregisters itself
  EXPECT_EQ(owner->ComponentCount(), 1);
  owner.reset();  // destroys b; ASan reports a leak or double free if this is wrong
}

TEST(DateTime, EncodeDecodeRoundTrip) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(2012, 2, 2), 40941.0);
  const TDateTimeParts p = DecodeDateTime(40941.6875549421);
  EXPECT_EQ(p.Year, 2012);
  EXPECT_EQ(p.Month, 2);
  EXPECT_EQ(p.Day, 2);
  EXPECT_EQ(p.Hour, 16);
  EXPECT_EQ(p.Minute, 30);
  EXPECT_EQ(p.Second, 4);
  EXPECT_EQ(p.MilliSecond, 747);
  const TDateTimeParts end = DecodeDateTime(1.0 - 1e-10);  // rounds up to the next midnight
  EXPECT_EQ(end.Day, 31);
  EXPECT_EQ(end.Hour, 0);
  const double now = Now();
  EXPECT_GT(now, EncodeDate(2020, 1, 1));
  EXPECT_EQ(DecodeDateTime(1e300).Year, 1899) << "out of range gives the epoch";
}

TEST(DateTime, EpochSecondsAreDigitsOnlyWithinTheDecodableRange) {
  const struct {
    const char* Text;
    std::optional<int64_t> Seconds;
  } cases[] = {
      {"0", 0},
      {"1718440200", 1718440200},
      {"0001718440200", 1718440200},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5\n", std::nullopt},
      {"1.5", std::nullopt},
      {"1e9", std::nullopt},
      {"0x10", std::nullopt},
      {"99999999999999999999", std::nullopt},  // beyond int64_t
      {"9223372036854775807", std::nullopt},   // fits int64_t, but no date decodes from it
      {"100000000000000", std::nullopt},       // some 3 million years on
  };
  for (const auto& c : cases) EXPECT_EQ(ParseEpochSeconds(c.Text), c.Seconds) << '"' << c.Text << '"';
}

// The time saves write: SOURCE_DATE_EPOCH in UTC whatever the local zone, the clock otherwise.
TEST(DateTime, DocumentTimeFollowsAValidSourceDateEpoch) {
  std::optional<TScopedEnv> zone;
  zone.emplace("TZ", "JST-9");  // nine hours east of UTC, without daylight time
  tzset();
  const double second = 1.0 / 86400;
  const struct {
    const char* Name;
    std::optional<std::string> Value;
    std::optional<TDateTime> Fixed;  // none: the clock
  } cases[] = {
      {"unset", std::nullopt, std::nullopt},
      {"1970", "0", EncodeDate(1970, 1, 1)},
      {"2024", "1718440200", EncodeDate(2024, 6, 15) + EncodeTime(8, 30, 0, 0)},
      {"empty", "", std::nullopt},
      {"letters", "abc", std::nullopt},
      {"negative", "-5", std::nullopt},
      {"overflow", "99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    TScopedEnv epoch("SOURCE_DATE_EPOCH", c.Value);
    const TDateTime before = Now();
    const TDateTime got = DocumentTime();
    const TDateTime after = Now();
    if (c.Fixed) {
      EXPECT_NEAR(got, *c.Fixed, 1e-3 * second) << c.Name;
    } else {
      EXPECT_GE(got, before) << c.Name;
      EXPECT_LE(got, after) << c.Name;
    }
  }
  zone.reset();
  tzset();
}

