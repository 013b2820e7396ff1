// The corpus generator: a fixed pseudo-random sequence drives word lengths, letters, colour codes,
// stray control bytes and line ends.
#include "corpus.h"

#include <cstdint>
#include <cstring>

namespace {

// A small pseudo-random sequence (splitmix64) with a fixed start.
struct RANDOM {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint64_t next() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from `low` to `high`, both included.
  int between(int low, int high) {
    return low + static_cast<int>(next() % static_cast<uint64_t>(high - low + 1));
  }
};

// The code characters a board uses most: digits and the letters of its colour table.
constexpr char CODE_CHARACTERS[] = "0123456789ABCDEFabcdef";

// Stray control bytes: TAB most often, then NUL, BEL, BS, VT, FF, SO, SI and a lone CR.
constexpr unsigned char STRAY_BYTES[] = {0x09, 0x09, 0x09, 0x00, 0x07, 0x08,
                                         0x0B, 0x0C, 0x0E, 0x0F, 0x0D};

// Appends one line of words about 70 bytes long. `until_code` carries the distance to the next
// colour code from line to line, so codes fall anywhere in a line, at its end too.
void ADD_LINE(RANDOM& random, std::vector<unsigned char>& out, int& until_code) {
  const int length = random.between(55, 85);
  for (int written = 0; written < length;) {
    const int word = random.between(2, 9);
    for (int letter = 0; letter < word; ++letter) {
      if (--until_code <= 0) {
        out.push_back(0x03);
        out.push_back(static_cast<unsigned char>(
            CODE_CHARACTERS[random.between(0, sizeof CODE_CHARACTERS - 2)]));
        until_code = random.between(6, 18);
      }
      if (random.between(0, 499) == 0) {
        out.push_back(STRAY_BYTES[random.between(0, sizeof STRAY_BYTES - 1)]);
      }
      const int pick = random.between(0, 25);
      const bool capital = letter == 0 && pick < 3;
      out.push_back(static_cast<unsigned char>((capital ? 'A' : 'a') + pick));
    }
    out.push_back(' ');
    written += word + 1;
  }
  if (random.between(0, 1) == 0) out.push_back('\r');
  out.push_back('\n');
}

}  // namespace

const char* INPUT_NAME(INPUT_KIND kind) {
  switch (kind) {
    case INPUT_KIND::CORPUS:
      return "corpus";
    case INPUT_KIND::ALL_01:
      return "all01";
    case INPUT_KIND::ALL_03:
      return "all03";
  }
  return "?";
}

bool INPUT_KIND_NAMED(const char* name, INPUT_KIND& kind) {
  for (INPUT_KIND each : {INPUT_KIND::CORPUS, INPUT_KIND::ALL_01, INPUT_KIND::ALL_03}) {
    if (std::strcmp(name, INPUT_NAME(each)) == 0) {
      kind = each;
      return true;
    }
  }
  return false;
}

std::vector<unsigned char> MAKE_INPUT(INPUT_KIND kind, std::size_t size) {
  if (kind == INPUT_KIND::ALL_01) return std::vector<unsigned char>(size, 0x01);
  if (kind == INPUT_KIND::ALL_03) return std::vector<unsigned char>(size, 0x03);
  std::vector<unsigned char> out;
  out.reserve(size + 256);
  RANDOM random;
  int until_code = random.between(6, 18);
  while (out.size() < size) ADD_LINE(random, out, until_code);
  out.resize(size);
  return out;
}
