// Texts lent to a native module in pages of their own that become inaccessible when the text expires,
// so that a module that keeps a text's address past its time and reads it later faults at that read
// instead of reading whatever lies there by then. The pages are a ring in address space reserved once:
// each text goes after the last, so an expired address stays inaccessible until the ring comes round.
#pragma once

#include <cstddef>
#include <string>

namespace zol::host {

class LentTextPages {
public:
  LentTextPages();
  ~LentTextPages();
  LentTextPages(const LentTextPages&) = delete;
  LentTextPages& operator=(const LentTextPages&) = delete;

  // The text, NUL-terminated and read-only, until expire() or the next lend(); null when it is longer
  // than a quarter of the ring or the pages cannot be had, for the caller to lend it otherwise.
  const char* lend(const std::string& text);
  // The text lent last becomes inaccessible.
  void expire();

  static constexpr size_t ringSize = size_t{16} << 20;

private:
  char* ring_ = nullptr;  // null when the address space could not be reserved
  size_t pageSize_ = 4096;
  size_t next_ = 0;  // offset in the ring of the next text
  char* lent_ = nullptr;
  size_t lentSize_ = 0;
};

}  // namespace zol::host
