/*
 * Checks at compile time that each kRecordFields entry sits at its enumerator's index, and turns a
 * record's stored integer into its shown value.
 */
#include "flightlog/recordfields.h"

#include "flightlog/flydisplay.h"

namespace {

constexpr bool FieldsInEnumOrder() {
  for (size_t i = 0; i < kRecordFields.size(); ++i)
    if (static_cast<size_t>(kRecordFields[i].Field) != i) return false;
  return true;
}
// RecordFieldInfo indexes the table by enumerator, so a reordered entry would fail the build here.
static_assert(FieldsInEnumOrder(), "each field stands at the index of its enumerator");

}  // namespace

double ShownValue(const TFlyOSDRecord& Record, const TRecordFieldInfo& Field) {
  // A divisor of 1 skips ShownQuotient and converts the integer directly.
  return Field.Divisor == 1 ? static_cast<double>(Field.Raw(Record)) : ShownQuotient(Field.Raw(Record), Field.Divisor);
}
