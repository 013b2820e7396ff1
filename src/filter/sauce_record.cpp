// The SAUCE record: its fixed layout, the date as CCYYMMDD and the little-endian numbers.
#include "filter/sauce_record.h"

#include <cstring>

namespace {

constexpr unsigned char END_OF_FILE = 0x1A;
constexpr std::size_t RECORD_SIZE = 128;
// Bits of TFlags: letter spacing, as the 9-pixel cells of the DOS text screen. The non-blink
// bit (0) stays clear: the attribute's top bit makes text blink, as on that screen.
constexpr unsigned char NINE_PIXEL_LETTERS = 0x04;

unsigned char* PUT_NUMBER(unsigned char* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *out++ = static_cast<unsigned char>(value >> (8 * i));
  return out;
}

unsigned char* PUT_DIGITS(unsigned char* out, int value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<unsigned char>('0' + value % 10);
    value /= 10;
  }
  return out + digits;
}

std::uint64_t AT_MOST(std::uint64_t value, std::uint64_t most) {
  return value < most ? value : most;
}

}  // namespace

SAUCE_DATE SAUCE_DATE_OF(std::int64_t seconds) {
  // Days since 1970-01-01 to the civil date, through eras of 400 years (146097 days) that start
  // on 1 March, so that the leap day is the last of its year.
  std::int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const int month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

unsigned char* PUT_SAUCE(const SAUCE_FIELDS& fields, unsigned char* out) {
  *out++ = END_OF_FILE;
  unsigned char* const record = out;
  std::memset(record, ' ', 5 + 2 + SAUCE_TITLE_SIZE + 20 + 20);
  std::memcpy(record, "SAUCE00", 7);
  const std::size_t title_length =
      fields.title_length < SAUCE_TITLE_SIZE ? fields.title_length : SAUCE_TITLE_SIZE;
  for (std::size_t i = 0; i < title_length; ++i) {
    const auto byte = static_cast<unsigned char>(fields.title[i]);
    // A reader may print the title on a terminal: no control byte goes into it.
    record[7 + i] = byte < 0x20 || byte == 0x7F ? ' ' : byte;
  }
  out = record + 82;
  // A year past 9999 does not fit the field: it is kept to 9999.
  const int year = fields.date.year < 0 ? 0 : fields.date.year > 9999 ? 9999 : fields.date.year;
  out = PUT_DIGITS(out, year, 4);
  out = PUT_DIGITS(out, fields.date.month, 2);
  out = PUT_DIGITS(out, fields.date.day, 2);
  out = PUT_NUMBER(out, AT_MOST(fields.text_length, 0xFFFFFFFFu), 4);
  *out++ = 1;  // DataType: character
  *out++ = 1;  // FileType: ANSi
  out = PUT_NUMBER(out, 80, 2);
  out = PUT_NUMBER(out, AT_MOST(fields.lines, 0xFFFFu), 2);
  out = PUT_NUMBER(out, 0, 2);
  out = PUT_NUMBER(out, 0, 2);
  *out++ = 0;  // no comments
  *out++ = NINE_PIXEL_LETTERS;
  constexpr char FONT[] = "IBM VGA";
  std::memset(out, 0, 22);
  std::memcpy(out, FONT, sizeof FONT - 1);
  return record + RECORD_SIZE;
}

std::size_t SAUCE_TITLE_LENGTH(const char* name) {
  const char* const dot = std::strrchr(name, '.');
  return dot != nullptr && dot != name ? static_cast<std::size_t>(dot - name) : std::strlen(name);
}
