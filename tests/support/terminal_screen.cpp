// The libvterm wrapper that the end-to-end tests read the screen through.
#include "support/terminal_screen.h"

#include <vterm.h>

namespace {

// ANSI colour index (0-7) to the CGA colour number it stands for.
constexpr int CGA_FROM_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Indices 8 to 15 are the bright colours: 9 maps like 1 to 4, and with bit 3 set gives 12. Colours
// outside the 16, or not given by index, become `fallback`.
int TO_CGA(const VTermColor& colour, int fallback) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
  const int index = colour.indexed.idx;
  if (index < 8) return CGA_FROM_ANSI[index];
  if (index < 16) return CGA_FROM_ANSI[index - 8] | 8;
  return fallback;
}

int ON_PROPERTY(VTermProp property, VTermValue* value, void* user) {
  // `user` is the address of the owning object's cursor_visible_, as registered by
  // watch_properties.
  if (property == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(user) = value->boolean != 0;
  return 1;
}

const VTermScreenCallbacks PROPERTY_CALLBACKS = [] {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = ON_PROPERTY;
  return callbacks;
}();

}  // namespace

TERMINAL_SCREEN::TERMINAL_SCREEN(int columns, int rows)
    : vt_(vterm_new(rows, columns)), columns_(columns), rows_(rows) {
  vterm_set_utf8(vt_, 1);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  // Registered ahead of the reset, so that property changes the reset reports already reach
  // cursor_visible_.
  watch_properties();
  vterm_screen_reset(screen, 1);
}

TERMINAL_SCREEN::TERMINAL_SCREEN(TERMINAL_SCREEN&& other) noexcept
    : vt_(other.vt_),
      columns_(other.columns_),
      rows_(other.rows_),
      cursor_visible_(other.cursor_visible_) {
  // The emulator has one owner; the null keeps the other destructor from freeing it.
  other.vt_ = nullptr;
  // The callback still points at the other object's cursor_visible_, which would dangle once that
  // object is gone.
  watch_properties();
}

void TERMINAL_SCREEN::watch_properties() {
  // libvterm keeps both pointers rather than copies, so the callback table is static and the flag
  // must live as long as the emulator.
  vterm_screen_set_callbacks(vterm_obtain_screen(vt_), &PROPERTY_CALLBACKS, &cursor_visible_);
}

TERMINAL_SCREEN::~TERMINAL_SCREEN() {
  if (vt_ != nullptr) vterm_free(vt_);
}

void TERMINAL_SCREEN::feed(const std::string& bytes) {
  // The parser keeps its state between calls, so an escape sequence may be split across two feeds.
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void TERMINAL_SCREEN::resize(int columns, int rows) {
  vterm_set_size(vt_, rows, columns);
  // Text reads are cut at columns_, so it must follow the emulator's real width.
  columns_ = columns;
  rows_ = rows;
}

SHOWN_CELL TERMINAL_SCREEN::cell(int column, int row) const {
  VTermScreenCell raw{};
  // libvterm counts from 0 and takes the row first: column 80, row 25 becomes {24, 79}.
  VTermPos pos{row - 1, column - 1};
  vterm_screen_get_cell(vterm_obtain_screen(vt_), pos, &raw);
  SHOWN_CELL shown{};
  shown.glyph = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  // A terminal's default colours count as the console's start-up attribute, grey on black.
  shown.foreground = TO_CGA(raw.fg, 7);
  // The mask keeps bit 3 out, which attribute() would shift into the blink bit: bright red, 12,
  // becomes 4.
  shown.background = TO_CGA(raw.bg, 0) & 7;
  shown.blink = raw.attrs.blink != 0;
  shown.erased = raw.chars[0] == 0;
  // One side without a palette index is enough to set this.
  shown.default_colour = !VTERM_COLOR_IS_INDEXED(&raw.fg) || !VTERM_COLOR_IS_INDEXED(&raw.bg);
  return shown;
}

std::string TERMINAL_SCREEN::text_at(int column, int row, int length) const {
  // `length` counts cells, not bytes: a glyph beyond ASCII takes several bytes in the result.
  return SHOWN_TEXT_AT(*this, columns_, column, row, length);
}

std::string TERMINAL_SCREEN::row_text(int row) const {
  // Erased cells read as blanks, so they are trimmed like written ones.
  return SHOWN_ROW_TEXT(*this, columns_, row);
}

int TERMINAL_SCREEN::cursor_column() const {
  VTermPos pos{};
  // The position comes from the state layer, 0-based, hence the 1 added below.
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int TERMINAL_SCREEN::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}
