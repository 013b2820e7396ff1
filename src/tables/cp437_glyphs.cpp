// The 256-entry code page 437 glyph table, one byte a line.
#include "tables/cp437_glyphs.h"

namespace {

// Indexed by the code page 437 byte. The source file is UTF-8, so each literal holds the UTF-8
// bytes of its glyph; the one invisible glyph is written as escapes.
const char* const GLYPHS[256] = {
    " ",         // 0x00 null, shown as a blank
    "☺",         // 0x01 white smiling face (U+263A)
    "☻",         // 0x02 black smiling face (U+263B)
    "♥",         // 0x03 black heart suit (U+2665)
    "♦",         // 0x04 black diamond suit (U+2666)
    "♣",         // 0x05 black club suit (U+2663)
    "♠",         // 0x06 black spade suit (U+2660)
    "•",         // 0x07 bullet (U+2022)
    "◘",         // 0x08 inverse bullet (U+25D8)
    "○",         // 0x09 white circle (U+25CB)
    "◙",         // 0x0A inverse white circle (U+25D9)
    "♂",         // 0x0B male sign (U+2642)
    "♀",         // 0x0C female sign (U+2640)
    "♪",         // 0x0D eighth note (U+266A)
    "♫",         // 0x0E beamed eighth notes (U+266B)
    "☼",         // 0x0F white sun with rays (U+263C)
    "►",         // 0x10 black right-pointing pointer (U+25BA)
    "◄",         // 0x11 black left-pointing pointer (U+25C4)
    "↕",         // 0x12 up down arrow (U+2195)
    "‼",         // 0x13 double exclamation mark (U+203C)
    "¶",         // 0x14 pilcrow sign (U+00B6)
    "§",         // 0x15 section sign (U+00A7)
    "▬",         // 0x16 black rectangle (U+25AC)
    "↨",         // 0x17 up down arrow with base (U+21A8)
    "↑",         // 0x18 upwards arrow (U+2191)
    "↓",         // 0x19 downwards arrow (U+2193)
    "→",         // 0x1A rightwards arrow (U+2192)
    "←",         // 0x1B leftwards arrow (U+2190)
    "∟",         // 0x1C right angle (U+221F)
    "↔",         // 0x1D left right arrow (U+2194)
    "▲",         // 0x1E black up-pointing triangle (U+25B2)
    "▼",         // 0x1F black down-pointing triangle (U+25BC)
    " ",         // 0x20 space
    "!",         // 0x21 exclamation mark
    "\"",        // 0x22 quotation mark
    "#",         // 0x23 number sign
    "$",         // 0x24 dollar sign
    "%",         // 0x25 percent sign
    "&",         // 0x26 ampersand
    "'",         // 0x27 apostrophe
    "(",         // 0x28 left parenthesis
    ")",         // 0x29 right parenthesis
    "*",         // 0x2A asterisk
    "+",         // 0x2B plus sign
    ",",         // 0x2C comma
    "-",         // 0x2D hyphen-minus
    ".",         // 0x2E full stop
    "/",         // 0x2F solidus
    "0",         // 0x30 digit zero
    "1",         // 0x31 digit one
    "2",         // 0x32 digit two
    "3",         // 0x33 digit three
    "4",         // 0x34 digit four
    "5",         // 0x35 digit five
    "6",         // 0x36 digit six
    "7",         // 0x37 digit seven
    "8",         // 0x38 digit eight
    "9",         // 0x39 digit nine
    ":",         // 0x3A colon
    ";",         // 0x3B semicolon
    "<",         // 0x3C less-than sign
    "=",         // 0x3D equals sign
    ">",         // 0x3E greater-than sign
    "?",         // 0x3F question mark
    "@",         // 0x40 commercial at
    "A",         // 0x41 latin capital letter a
    "B",         // 0x42 latin capital letter b
    "C",         // 0x43 latin capital letter c
    "D",         // 0x44 latin capital letter d
    "E",         // 0x45 latin capital letter e
    "F",         // 0x46 latin capital letter f
    "G",         // 0x47 latin capital letter g
    "H",         // 0x48 latin capital letter h
    "I",         // 0x49 latin capital letter i
    "J",         // 0x4A latin capital letter j
    "K",         // 0x4B latin capital letter k
    "L",         // 0x4C latin capital letter l
    "M",         // 0x4D latin capital letter m
    "N",         // 0x4E latin capital letter n
    "O",         // 0x4F latin capital letter o
    "P",         // 0x50 latin capital letter p
    "Q",         // 0x51 latin capital letter q
    "R",         // 0x52 latin capital letter r
    "S",         // 0x53 latin capital letter s
    "T",         // 0x54 latin capital letter t
    "U",         // 0x55 latin capital letter u
    "V",         // 0x56 latin capital letter v
    "W",         // 0x57 latin capital letter w
    "X",         // 0x58 latin capital letter x
    "Y",         // 0x59 latin capital letter y
    "Z",         // 0x5A latin capital letter z
    "[",         // 0x5B left square bracket
    "\\",        // 0x5C reverse solidus
    "]",         // 0x5D right square bracket
    "^",         // 0x5E circumflex accent
    "_",         // 0x5F low line
    "`",         // 0x60 grave accent
    "a",         // 0x61 latin small letter a
    "b",         // 0x62 latin small letter b
    "c",         // 0x63 latin small letter c
    "d",         // 0x64 latin small letter d
    "e",         // 0x65 latin small letter e
    "f",         // 0x66 latin small letter f
    "g",         // 0x67 latin small letter g
    "h",         // 0x68 latin small letter h
    "i",         // 0x69 latin small letter i
    "j",         // 0x6A latin small letter j
    "k",         // 0x6B latin small letter k
    "l",         // 0x6C latin small letter l
    "m",         // 0x6D latin small letter m
    "n",         // 0x6E latin small letter n
    "o",         // 0x6F latin small letter o
    "p",         // 0x70 latin small letter p
    "q",         // 0x71 latin small letter q
    "r",         // 0x72 latin small letter r
    "s",         // 0x73 latin small letter s
    "t",         // 0x74 latin small letter t
    "u",         // 0x75 latin small letter u
    "v",         // 0x76 latin small letter v
    "w",         // 0x77 latin small letter w
    "x",         // 0x78 latin small letter x
    "y",         // 0x79 latin small letter y
    "z",         // 0x7A latin small letter z
    "{",         // 0x7B left curly bracket
    "|",         // 0x7C vertical line
    "}",         // 0x7D right curly bracket
    "~",         // 0x7E tilde
    "⌂",         // 0x7F house (U+2302)
    "Ç",         // 0x80 latin capital letter c with cedilla (U+00C7)
    "ü",         // 0x81 latin small letter u with diaeresis (U+00FC)
    "é",         // 0x82 latin small letter e with acute (U+00E9)
    "â",         // 0x83 latin small letter a with circumflex (U+00E2)
    "ä",         // 0x84 latin small letter a with diaeresis (U+00E4)
    "à",         // 0x85 latin small letter a with grave (U+00E0)
    "å",         // 0x86 latin small letter a with ring above (U+00E5)
    "ç",         // 0x87 latin small letter c with cedilla (U+00E7)
    "ê",         // 0x88 latin small letter e with circumflex (U+00EA)
    "ë",         // 0x89 latin small letter e with diaeresis (U+00EB)
    "è",         // 0x8A latin small letter e with grave (U+00E8)
    "ï",         // 0x8B latin small letter i with diaeresis (U+00EF)
    "î",         // 0x8C latin small letter i with circumflex (U+00EE)
    "ì",         // 0x8D latin small letter i with grave (U+00EC)
    "Ä",         // 0x8E latin capital letter a with diaeresis (U+00C4)
    "Å",         // 0x8F latin capital letter a with ring above (U+00C5)
    "É",         // 0x90 latin capital letter e with acute (U+00C9)
    "æ",         // 0x91 latin small letter ae (U+00E6)
    "Æ",         // 0x92 latin capital letter ae (U+00C6)
    "ô",         // 0x93 latin small letter o with circumflex (U+00F4)
    "ö",         // 0x94 latin small letter o with diaeresis (U+00F6)
    "ò",         // 0x95 latin small letter o with grave (U+00F2)
    "û",         // 0x96 latin small letter u with circumflex (U+00FB)
    "ù",         // 0x97 latin small letter u with grave (U+00F9)
    "ÿ",         // 0x98 latin small letter y with diaeresis (U+00FF)
    "Ö",         // 0x99 latin capital letter o with diaeresis (U+00D6)
    "Ü",         // 0x9A latin capital letter u with diaeresis (U+00DC)
    "¢",         // 0x9B cent sign (U+00A2)
    "£",         // 0x9C pound sign (U+00A3)
    "¥",         // 0x9D yen sign (U+00A5)
    "₧",         // 0x9E peseta sign (U+20A7)
    "ƒ",         // 0x9F latin small letter f with hook (U+0192)
    "á",         // 0xA0 latin small letter a with acute (U+00E1)
    "í",         // 0xA1 latin small letter i with acute (U+00ED)
    "ó",         // 0xA2 latin small letter o with acute (U+00F3)
    "ú",         // 0xA3 latin small letter u with acute (U+00FA)
    "ñ",         // 0xA4 latin small letter n with tilde (U+00F1)
    "Ñ",         // 0xA5 latin capital letter n with tilde (U+00D1)
    "ª",         // 0xA6 feminine ordinal indicator (U+00AA)
    "º",         // 0xA7 masculine ordinal indicator (U+00BA)
    "¿",         // 0xA8 inverted question mark (U+00BF)
    "⌐",         // 0xA9 reversed not sign (U+2310)
    "¬",         // 0xAA not sign (U+00AC)
    "½",         // 0xAB vulgar fraction one half (U+00BD)
    "¼",         // 0xAC vulgar fraction one quarter (U+00BC)
    "¡",         // 0xAD inverted exclamation mark (U+00A1)
    "«",         // 0xAE left-pointing double angle quotation mark (U+00AB)
    "»",         // 0xAF right-pointing double angle quotation mark (U+00BB)
    "░",         // 0xB0 light shade (U+2591)
    "▒",         // 0xB1 medium shade (U+2592)
    "▓",         // 0xB2 dark shade (U+2593)
    "│",         // 0xB3 box drawings light vertical (U+2502)
    "┤",         // 0xB4 box drawings light vertical and left (U+2524)
    "╡",         // 0xB5 box drawings vertical single and left double (U+2561)
    "╢",         // 0xB6 box drawings vertical double and left single (U+2562)
    "╖",         // 0xB7 box drawings down double and left single (U+2556)
    "╕",         // 0xB8 box drawings down single and left double (U+2555)
    "╣",         // 0xB9 box drawings double vertical and left (U+2563)
    "║",         // 0xBA box drawings double vertical (U+2551)
    "╗",         // 0xBB box drawings double down and left (U+2557)
    "╝",         // 0xBC box drawings double up and left (U+255D)
    "╜",         // 0xBD box drawings up double and left single (U+255C)
    "╛",         // 0xBE box drawings up single and left double (U+255B)
    "┐",         // 0xBF box drawings light down and left (U+2510)
    "└",         // 0xC0 box drawings light up and right (U+2514)
    "┴",         // 0xC1 box drawings light up and horizontal (U+2534)
    "┬",         // 0xC2 box drawings light down and horizontal (U+252C)
    "├",         // 0xC3 box drawings light vertical and right (U+251C)
    "─",         // 0xC4 box drawings light horizontal (U+2500)
    "┼",         // 0xC5 box drawings light vertical and horizontal (U+253C)
    "╞",         // 0xC6 box drawings vertical single and right double (U+255E)
    "╟",         // 0xC7 box drawings vertical double and right single (U+255F)
    "╚",         // 0xC8 box drawings double up and right (U+255A)
    "╔",         // 0xC9 box drawings double down and right (U+2554)
    "╩",         // 0xCA box drawings double up and horizontal (U+2569)
    "╦",         // 0xCB box drawings double down and horizontal (U+2566)
    "╠",         // 0xCC box drawings double vertical and right (U+2560)
    "═",         // 0xCD box drawings double horizontal (U+2550)
    "╬",         // 0xCE box drawings double vertical and horizontal (U+256C)
    "╧",         // 0xCF box drawings up single and horizontal double (U+2567)
    "╨",         // 0xD0 box drawings up double and horizontal single (U+2568)
    "╤",         // 0xD1 box drawings down single and horizontal double (U+2564)
    "╥",         // 0xD2 box drawings down double and horizontal single (U+2565)
    "╙",         // 0xD3 box drawings up double and right single (U+2559)
    "╘",         // 0xD4 box drawings up single and right double (U+2558)
    "╒",         // 0xD5 box drawings down single and right double (U+2552)
    "╓",         // 0xD6 box drawings down double and right single (U+2553)
    "╫",         // 0xD7 box drawings vertical double and horizontal single (U+256B)
    "╪",         // 0xD8 box drawings vertical single and horizontal double (U+256A)
    "┘",         // 0xD9 box drawings light up and left (U+2518)
    "┌",         // 0xDA box drawings light down and right (U+250C)
    "█",         // 0xDB full block (U+2588)
    "▄",         // 0xDC lower half block (U+2584)
    "▌",         // 0xDD left half block (U+258C)
    "▐",         // 0xDE right half block (U+2590)
    "▀",         // 0xDF upper half block (U+2580)
    "α",         // 0xE0 greek small letter alpha (U+03B1)
    "ß",         // 0xE1 latin small letter sharp s (U+00DF)
    "Γ",         // 0xE2 greek capital letter gamma (U+0393)
    "π",         // 0xE3 greek small letter pi (U+03C0)
    "Σ",         // 0xE4 greek capital letter sigma (U+03A3)
    "σ",         // 0xE5 greek small letter sigma (U+03C3)
    "µ",         // 0xE6 micro sign (U+00B5)
    "τ",         // 0xE7 greek small letter tau (U+03C4)
    "Φ",         // 0xE8 greek capital letter phi (U+03A6)
    "Θ",         // 0xE9 greek capital letter theta (U+0398)
    "Ω",         // 0xEA greek capital letter omega (U+03A9)
    "δ",         // 0xEB greek small letter delta (U+03B4)
    "∞",         // 0xEC infinity (U+221E)
    "φ",         // 0xED greek small letter phi (U+03C6)
    "ε",         // 0xEE greek small letter epsilon (U+03B5)
    "∩",         // 0xEF intersection (U+2229)
    "≡",         // 0xF0 identical to (U+2261)
    "±",         // 0xF1 plus-minus sign (U+00B1)
    "≥",         // 0xF2 greater-than or equal to (U+2265)
    "≤",         // 0xF3 less-than or equal to (U+2264)
    "⌠",         // 0xF4 top half integral (U+2320)
    "⌡",         // 0xF5 bottom half integral (U+2321)
    "÷",         // 0xF6 division sign (U+00F7)
    "≈",         // 0xF7 almost equal to (U+2248)
    "°",         // 0xF8 degree sign (U+00B0)
    "∙",         // 0xF9 bullet operator (U+2219)
    "·",         // 0xFA middle dot (U+00B7)
    "√",         // 0xFB square root (U+221A)
    "ⁿ",         // 0xFC superscript latin small letter n (U+207F)
    "²",         // 0xFD superscript two (U+00B2)
    "■",         // 0xFE black square (U+25A0)
    "\xC2\xA0",  // 0xFF no-break space (U+00A0)
};

}  // namespace

const char* CP437_GLYPH(uint8_t byte) {
  return GLYPHS[byte];
}

char16_t CP437_UTF16(uint8_t byte) {
  const auto* utf8 = reinterpret_cast<const unsigned char*>(GLYPHS[byte]);
  if (utf8[0] < 0x80) return utf8[0];
  if (utf8[0] < 0xE0) return static_cast<char16_t>(((utf8[0] & 0x1F) << 6) | (utf8[1] & 0x3F));
  return static_cast<char16_t>(((utf8[0] & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) |
                               (utf8[2] & 0x3F));
}
