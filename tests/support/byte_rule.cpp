// The whole-file byte rule, one byte at a time.
#include "support/byte_rule.h"

std::string KEPT_BYTES(const std::string& input, int* pending_code) {
  std::string kept;
  int pending = 0;
  for (std::size_t at = 0; at < input.size(); ++at) {
    const auto byte = static_cast<unsigned char>(input[at]);
    if (byte == 0x03) {
      // Only a 0x03 in the lead position counts: "\x03\x03" ends with pending 0, because the
      // second is skipped as the first one's code character.
      if (at + 1 == input.size()) pending = 1;
      // With the loop's own step this moves two bytes on; after a final 0x03 it just ends the
      // loop.
      ++at;  // the code character, whatever it is
    } else if (byte == '\n' || byte >= 0x10) {
      kept += static_cast<char>(byte);
    }
  }
  if (pending_code != nullptr) *pending_code = pending;
  return kept;
}

std::string WITH_CR_LF(const std::string& text) {
  std::string stored;
  for (char byte : text) {
    if (byte == '\n') stored += '\r';
    stored += byte;
  }
  return stored;
}

std::string STRIP_MODEL(const std::string& input) {
  return WITH_CR_LF(KEPT_BYTES(input));
}
